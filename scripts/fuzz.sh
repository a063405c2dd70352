#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for the given number of seconds (default 60),
# starting from its seeds in fuzz/corpus/<name>/ (fuzz/<name>_fuzz.cpp). Finds are written to
# build-fuzz/finds/<target>/ and make the script fail.
#   scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DTARN_FUZZ=ON -DTARN_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in "$top"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
status=0
for t in "${targets[@]}"; do
    work="$build/corpus/$t"
    finds="$build/finds/$t"
    mkdir -p "$work" "$finds"
    seeds=()
    # Seeds of fuzz/<name>_fuzz.cpp are in fuzz/corpus/<name>/.
    [ -d "$top/fuzz/corpus/${t%_fuzz}" ] && seeds+=("$top/fuzz/corpus/${t%_fuzz}")
    echo "== $t (${seconds}s)"
    # The scratch directory a target may use for its files.
    # The scratch directory a target may use for its files: in memory where
    # the machine has it, so that the writes' fsync calls cost nothing.
    scratch=$(mktemp -d /dev/shm/tarn-fuzz-XXXXXX 2>/dev/null || mktemp -d /tmp/tarn-fuzz-XXXXXX)
    if ! (cd "$scratch" && ASAN_OPTIONS=detect_leaks=1 "$build/$t" -max_total_time="$seconds" \
            -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$finds/" \
            "$work" "${seeds[@]}" 2>&1 | tail -n 12); then
        status=1
    fi
    rm -rf "$scratch"
    if compgen -G "$finds/*" >/dev/null; then
        echo "!! $t found inputs in $finds"
        status=1
    fi
done
exit $status
