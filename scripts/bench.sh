#!/usr/bin/env bash
# Builds the benchmarks (Release, -DTARN_BENCH=ON, in build-bench/), runs
# them all (or those named) from a scratch directory on the disk, and
# prints one table of the "BENCH ..." lines they print: task, size,
# tarn-mgr's time, the yardstick and its time, the ratio and tarn-mgr's
# peak memory. A benchmark that prints no BENCH lines is shown as it ran.
#   scripts/bench.sh [benchmark ...]      e.g. scripts/bench.sh download_bench
# The scratch directory is made under $TARN_BENCH_DIR (default: the build
# directory), so that the writes meet a real disk, never tmpfs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DTARN_BENCH=ON -DTARN_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${TARN_BENCH_JOBS:-4}" >&2

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for src in "$top"/bench/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi

scratch=$(mktemp -d "${TARN_BENCH_DIR:-$build}/bench-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
lines="$scratch/bench-lines.txt"
: >"$lines"
status=0
for name in "${names[@]}"; do
    bin="$build/$name"
    if [ ! -x "$bin" ]; then
        echo "== $name: not built" >&2
        status=1
        continue
    fi
    run="$scratch/$name"
    mkdir -p "$run"
    echo "== $name" >&2
    out="$scratch/$name.out"
    if ! (cd "$run" && "$bin") >"$out" 2>&1; then
        echo "== $name failed" >&2
        status=1
    fi
    if grep -q '^BENCH ' "$out"; then
        grep '^BENCH ' "$out" >>"$lines"
        grep -v '^BENCH ' "$out" | sed "s/^/   $name: /" >&2 || true
    else
        echo "-- $name (no BENCH lines; its output as it ran):"
        cat "$out"
    fi
done

if [ -s "$lines" ]; then
    echo
    awk '
        function field(key,   i, kv) {
            for (i = 2; i <= NF; ++i) {
                split($i, kv, "=")
                if (kv[1] == key) return substr($i, length(key) + 2)
            }
            return "-"
        }
        BEGIN {
            fmt = "%-22s %10s %12s %-16s %12s %7s %9s\n"
            printf fmt, "task", "size", "tarn-mgr ms", "yardstick", "yard ms", "ratio", "peak MiB"
        }
        {
            printf fmt, field("task"), field("size"), field("tarn_ms"), field("yard"),
                   field("yard_ms"), field("ratio"), field("peak_mib")
        }' "$lines"
fi
exit $status
