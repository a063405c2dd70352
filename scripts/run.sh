#!/usr/bin/env bash
# Installs what is missing, builds tarn-mgr, makes a fresh sample board in a
# scratch directory and starts tarn-mgr on it. Arguments go to tarn-mgr.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DTARN_TESTS=OFF
cmake --build "$top/build"
board=$(mktemp -d "${TMPDIR:-/tmp}/tarn-board.XXXXXX")
if [ -x "$top/scripts/make-sample-board.sh" ]; then
    "$top/scripts/make-sample-board.sh" "$board" >/dev/null
    # shellcheck disable=SC1091
    . "$board/board.env"
fi
echo "sample board in $board"
cd "$board"
exec "$top/build/tarn-mgr" "$@"
