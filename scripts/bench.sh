#!/usr/bin/env bash
# Builds the benchmarks (Release, -DTARN_BENCH=ON, in build-bench/), runs
# them all (or those named) from a scratch directory on the disk, and
# prints one table of the "BENCH ..." lines they print: task, size,
# tarn-mgr's time, the yardstick and its time, the ratio, the goal of the
# ratio and tarn-mgr's peak memory, with MISSED where a goal is not met.
# A benchmark that prints no BENCH lines is shown as it ran.
#   scripts/bench.sh [benchmark ...]      e.g. scripts/bench.sh download_bench
#
# A BENCH line is "BENCH key=value ...": task, size, tarn_ms, yard, yard_ms,
# ratio and peak_mib, and optionally
#   goal=<g>            the ratio must be at most g
#   goal_<field>=<g>    the field's value must be at most g (goal_peak_mib=
#                       for a memory goal, goal_stats_per_file= ...)
#   failed=1            the job or its yardstick failed
# A line without goal= takes the goal the table Goals below gives for its
# task (task@size first, then task). Derived rows compare two rows of the
# same run and size (Derived below), e.g. tagged in expanded memory
# against tagged in ordinary memory.
#
# The scratch directory is made under $TARN_BENCH_DIR (default: the build
# directory), so that the writes meet a real disk, never tmpfs.
# TARN_BENCH_JOBS sets the build's parallel jobs (default 3).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DTARN_BENCH=ON -DTARN_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${TARN_BENCH_JOBS:-3}" >&2

# The speed goals, by task (or task@size) for the lines that do
# not carry their own.
read -r -d '' Goals <<'EOF' || true
startup_version 1.5
startup_help 1.5
listing_load_ordinary@10000 3
listing_load_ordinary 2
listing_load_expanded@10000 3
listing_load_expanded 2
tagged_ordinary@10000 3
tagged_ordinary 2
tagged_expanded@10000 3
tagged_expanded 2
menu_load_ordinary@10000 3
menu_load_ordinary 2
menu_load_expanded@10000 3
menu_load_expanded 2
editor_load_ordinary@10000 3
editor_load_ordinary 2
editor_load_expanded@10000 3
editor_load_expanded 2
download@10000 2
list_zip 1.0
list_7z 1.0
list_cab 1.0
list_tar_xz 1.0
reconcile 0.7
reconcile_menu 0.7
callers_view_1 2
users_load 2
message_load 2
readline 2
readline_listing 2
EOF

# Rows made from two rows of the run with the same size: name, the row
# measured, the row it is measured against, the goal of the ratio.
read -r -d '' Derived <<'EOF' || true
tagged_expanded_vs_ordinary tagged_expanded tagged_ordinary 1.1
menu_load_expanded_vs_ordinary menu_load_expanded menu_load_ordinary -
EOF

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
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo '?')," \
        "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
    awk -v goals="$Goals" -v derived="$Derived" '
        function field(key,   i, kv) {
            for (i = 2; i <= NF; ++i) {
                split($i, kv, "=")
                if (kv[1] == key) return substr($i, length(key) + 2)
            }
            return "-"
        }
        # checked: the row has goals of other fields; note: those it misses.
        function show(task, size, tarn, yard, yardMs, ratio, goal, peak, checked, note,   mark) {
            mark = ""
            if (goal != "-" && ratio != "-" && ratio + 0 > goal + 0) mark = "MISSED"
            if (note != "") mark = (mark == "" ? "MISSED" : mark) " " note
            if ((goal != "-" || checked) && mark == "") mark = "ok"
            printf fmt, task, size, tarn, yard, yardMs, ratio, goal, peak, mark
            if (mark ~ /^MISSED/) ++missed
            if (goal != "-" || checked) ++goalRows
        }
        BEGIN {
            n = split(goals, goalLine, "\n")
            for (i = 1; i <= n; ++i) if (split(goalLine[i], kv, " ") == 2) goalOf[kv[1]] = kv[2]
            fmt = "%-32s %9s %11s %-18s %10s %7s %5s %9s  %s\n"
            printf fmt, "task", "size", "tarn-mgr ms", "yardstick", "yard ms", "ratio", "goal",
                   "peak MiB", ""
        }
        {
            task = field("task"); size = field("size")
            g = field("goal")
            if (g == "-" && (task "@" size) in goalOf) g = goalOf[task "@" size]
            else if (g == "-" && task in goalOf) g = goalOf[task]
            # Any other goal_<field>: the field must not pass it.
            note = ""
            checked = 0
            for (i = 2; i <= NF; ++i) {
                split($i, kv, "=")
                if (kv[1] ~ /^goal_/) {
                    checked = 1
                    f = substr(kv[1], 6)
                    v = field(f)
                    if (v == "-" || v + 0 > kv[2] + 0) note = note " " f "=" v ">" kv[2]
                }
            }
            if (field("failed") == "1") note = note " (a job failed)"
            sub(/^ /, "", note)
            show(task, size, field("tarn_ms"), field("yard"), field("yard_ms"), field("ratio"), g,
                 field("peak_mib"), checked, note)
            ms[task "@" size] = field("tarn_ms")
            sizes[size] = 1
        }
        END {
            n = split(derived, d, "\n")
            for (i = 1; i <= n; ++i) {
                if (split(d[i], kv, " ") != 4) continue
                for (size in sizes) {
                    a = kv[2] "@" size; b = kv[3] "@" size
                    if (!(a in ms) || !(b in ms) || ms[b] + 0 <= 0) continue
                    show(kv[1], size, ms[a], kv[3], ms[b], sprintf("%.2f", ms[a] / ms[b]), kv[4], "-", 0, "")
                }
            }
            printf "\n%d rows with a goal, %d missed\n", goalRows, missed
        }' "$lines"
fi
exit $status
