#!/usr/bin/env bash
# corvelle-moon's frame on a virtual screen of the size given, with Mesa's software OpenGL
# and the data folder of the native tree: linux_frame_bench.sh [WIDTHxHEIGHT [FRAMES]]
# Needs `scripts/build native` first.
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
size=${1:-1024x768} frames=${2:-300}
export CORVELLE_DATA_DIR=$root/build/native/share/corvelle
[[ -f $CORVELLE_DATA_DIR/moon_2048x1024.bmp ]] || { echo "no data in $CORVELLE_DATA_DIR: run scripts/build native" >&2; exit 2; }
# shellcheck source=cmake/xvfb.sh
source "$root/cmake/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb "$size" 24 || exit 2
"$root/build/native/bin/linux_frame_bench" "$frames"
