#!/usr/bin/env bash
# Makes the sample TARN board in DIR, a new or empty directory:
#
#     scripts/make-sample-board.sh DIR
#     cd DIR && . ./board.env && tarn-mgr
#
# board.env maps drive D: (the download and import directories) to DIR/drive_d.
# An existing board, or any directory that is not empty, is refused: nothing
# is ever written over it.
set -eu
if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
dir=$1
if [ -e "$dir" ] && [ ! -d "$dir" ]; then
    echo "$0: $dir exists and is not a directory" >&2
    exit 1
fi
if [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
    echo "$0: $dir is not empty; the sample board goes into a new or empty directory" >&2
    exit 1
fi
mkdir -p "$dir"
here=$(cd "$(dirname "$0")" && pwd)
if ! python3 "$here/sample_board.py" "$dir"; then
    # Everything in the directory is ours: it was empty when we started.
    find "$dir" -mindepth 1 -delete 2>/dev/null || true
    echo "$0: could not make the sample board" >&2
    exit 1
fi
