#!/usr/bin/env bash
# The saver's frame under Wine/llvmpipe on a virtual screen of the size given, with the Moon
# texture from the native tree: scene_frame_bench.sh [WIDTHxHEIGHT [FRAMES | facets]]
# Needs `scripts/build win` and `scripts/build native` first. Each screen size gets a Wine
# prefix of its own under build/win: Wine keeps a prefix's first screen size.
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
size=${1:-1024x768} frames=${2:-300}
texture=$root/build/native/resources/moon_2048x1024.bmp
[[ -f $texture ]] || { echo "no $texture: run scripts/build native" >&2; exit 2; }
prefix=$root/build/win/wineprefix-bench-$size
run=("$root/cmake/wine-run" --prefix "$prefix" --screen "$size" 24)
export CORVELLE_WINESERVER_PERSIST=0
"${run[@]}" reg add 'HKCU\Software\Brindlecote\Corvelle\Setting' /v textures00 /t REG_SZ \
  /d "Z:${texture//\//\\}" /f >/dev/null
"${run[@]}" "$root/build/win/bin/scene_frame_bench.exe" "$frames"
