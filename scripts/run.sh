#!/usr/bin/env bash
# Installs what is missing, builds tarn-mgr and starts it on a board:
#
#   scripts/run.sh [--board DIR] [tarn-mgr arguments]
#
# Without --board a fresh sample board is made in a scratch directory. With
# --board DIR a board already in DIR is used as it is, and a new or empty
# DIR gets a fresh sample board. When tarn-mgr ends the script says where
# the board is and how to start on it again, and ends with tarn-mgr's status.
# TARN_RUN_BINARY names a tarn-mgr already built: nothing is installed or
# built then.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)

board=""
args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --board)
        if [ $# -lt 2 ] || [ -z "$2" ]; then
            echo "run.sh: --board needs a directory" >&2
            exit 2
        fi
        board=$2
        shift 2
        ;;
    --board=*)
        board=${1#--board=}
        shift
        ;;
    *)
        args+=("$1")
        shift
        ;;
    esac
done

if [ -n "${TARN_RUN_BINARY:-}" ]; then
    bin=$TARN_RUN_BINARY
else
    "$top/scripts/install-deps.sh"
    cmake -S "$top" -B "$top/build" -G Ninja -DTARN_TESTS=OFF
    cmake --build "$top/build"
    bin=$top/build/tarn-mgr
fi

if [ -z "$board" ]; then
    board=$(mktemp -d "${TMPDIR:-/tmp}/tarn-board.XXXXXX")
fi
if [ -e "$board" ] && [ ! -d "$board" ]; then
    echo "run.sh: $board is not a directory" >&2
    exit 2
fi
if [ ! -d "$board" ] || [ -z "$(ls -A "$board")" ]; then
    "$top/scripts/make-sample-board.sh" "$board" >/dev/null
    echo "sample board made in $board"
else
    echo "board in $board"
fi
board=$(cd "$board" && pwd)
# The sample board keeps drive D: in DIR/drive_d (what its board.env says);
# the mapping is set here rather than by running a file from the board.
if [ -z "${TARN_DRIVE_D:-}" ] && [ -d "$board/drive_d" ]; then
    export TARN_DRIVE_D="$board/drive_d"
fi

status=0
(cd "$board" && exec "$bin" "${args[@]+"${args[@]}"}") || status=$?
echo "The board is in $board"
echo "Start on it again with: $top/scripts/run.sh --board $board"
exit "$status"
