#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, and runs every test
# (unit, scenario and end-to-end).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DTARN_SANITIZE=ON -DTARN_TESTS=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
