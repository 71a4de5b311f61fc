#!/usr/bin/env bash
# Draws the saver's icon (saver.ico): a lit Moon, a crescent of shadow on its left, on a
# transparent ground, at 16, 32 and 48 pixels. Needs ImageMagick; run from anywhere.
set -euo pipefail
here=$(cd -- "$(dirname -- "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT

# Drawn once at 192 pixels and scaled down, so the small sizes stay smooth.
convert -size 192x192 xc:none \
  -fill '#d9d4c7' -draw 'circle 96,96 96,10' \
  -fill '#b9b3a4' -draw 'circle 120,70 120,52' -draw 'circle 70,124 70,112' \
  -draw 'circle 128,132 128,122' \
  "$tmp/lit.png"
# The shadow: the disc minus a disc shifted right, darkened.
convert -size 192x192 xc:none -fill white -draw 'circle 96,96 96,10' \
  -fill black -draw 'circle 140,96 140,6' -alpha copy -channel A -evaluate multiply 0.78 \
  +channel -fill '#101828' -colorize 100 "$tmp/shade.png"
convert "$tmp/lit.png" "$tmp/shade.png" -compose over -composite "$tmp/moon.png"
for s in 16 32 48; do
  convert "$tmp/moon.png" -filter Lanczos -resize ${s}x${s} "$tmp/moon_$s.png"
done
convert "$tmp/moon_16.png" "$tmp/moon_32.png" "$tmp/moon_48.png" "$here/saver.ico"
