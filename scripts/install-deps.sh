#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing (Debian).
set -eu
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v tmux >/dev/null || need+=(tmux)
command -v zip >/dev/null || need+=(zip)
command -v zipinfo >/dev/null || need+=(unzip) # the ZIP viewer's benchmark yardstick
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/include/ncursesw/curses.h ] || [ -e /usr/include/curses.h ] || need+=(libncurses-dev)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -e /usr/include/archive.h ] || need+=(libarchive-dev) # archives other than ZIP, FILE_ID.DIZ
command -v bsdtar >/dev/null || need+=(libarchive-tools) # yardstick and reference listing
command -v lha >/dev/null || need+=(jlha-utils)          # tests make real LZH archives
command -v 7z >/dev/null || need+=(p7zip-full)           # ... 7z archives
command -v gcab >/dev/null || need+=(gcab)               # ... CAB archives
command -v arj >/dev/null || need+=(arj)                 # ... ARJ archives, listed by arj v
command -v arc >/dev/null || need+=(arc)                 # ... ARC archives, listed by arc v
command -v nomarch >/dev/null || need+=(nomarch)         # reference listing of ARC
command -v lsar >/dev/null || need+=(unar)               # reference listing of ARJ, ARC, ZOO
command -v man >/dev/null || need+=(man-db)                # the package test reads its manual page
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)    # cpack -G DEB finds the libraries the program needs
command -v chromium >/dev/null || need+=(chromium)         # the published web pages opened headless
command -v tidy >/dev/null || need+=(tidy)                 # ... and checked for errors
locale -a 2>/dev/null | grep -qiE '^(C|en_US)\.utf-?8$' || need+=(locales)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages: ${need[*]} (run as root to install them)" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${need[@]}"
fi
