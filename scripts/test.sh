#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test (unit, scenario
# and end-to-end) twice: with the sanitizers in a debug build, and in an
# optimised build as sysops run it, where reads of memory that the debug
# build happens to hold zeroed show up.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
run() { # build directory, then cmake options
    local build=$1
    shift
    cmake -S "$top" -B "$build" -G Ninja -DTARN_TESTS=ON "$@"
    cmake --build "$build"
    (cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
}
run "$top/build-test" -DTARN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
run "$top/build-release" -DTARN_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release
