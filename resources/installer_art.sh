#!/usr/bin/env bash
# Draws the installer's pictures from the Moon's near side (the left half of
# moon_2048x1024_source.pgm, a grey negative): setup_picture.bmp (the welcome dialog's 90 x 90 picture, 24 bits: the Moon over
# the saver's sky with a few stars), setup.ico (the program's icon: the Moon above a down
# arrow) and setup_progress.ico (the progress dialog's icon: the Moon beside a box), at 16,
# 32 and 48 pixels. Needs ImageMagick; run from anywhere.
set -euo pipefail
here=$(cd -- "$(dirname -- "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT

# The disc: the map made positive, cut round and darkened toward its edge.
convert "$here/moon_2048x1024_source.pgm" -crop 1024x1024+0+0 +repage -negate -resize 192x192 -auto-level -level 0%,75% \
  -fill '#f0e6d0' -colorize 20% "$tmp/face.png"
convert -size 192x192 radial-gradient:white-'#9a9a9a' "$tmp/limb.png"
convert -size 192x192 xc:black -fill white -draw 'circle 96,96 96,4' "$tmp/round.png"
convert "$tmp/face.png" "$tmp/limb.png" -compose multiply -composite \
  "$tmp/round.png" -alpha off -compose copy_opacity -composite "$tmp/moon.png"

convert -size 180x180 xc:'#050a1e' -fill '#e8ecff' \
  -draw 'point 20,30' -draw 'point 150,24' -draw 'point 34,150' -draw 'point 160,140' \
  -draw 'circle 140,160 141,161' -draw 'circle 24,88 25,89' -draw 'circle 166,80 167,81' \
  \( "$tmp/moon.png" -resize 140x140 \) -geometry +20+20 -compose over -composite \
  -filter Lanczos -resize 90x90 -type TrueColor -alpha off "BMP3:$here/setup_picture.bmp"

convert -size 192x192 xc:none \( "$tmp/moon.png" -resize 132x132 \) -geometry +30+0 -compose over -composite \
  -fill '#3b7dd8' -stroke '#1d3f70' -strokewidth 4 \
  -draw 'polygon 70,120 122,120 122,150 150,150 96,190 42,150 70,150' "$tmp/setup.png"
convert -size 192x192 xc:none \( "$tmp/moon.png" -resize 120x120 \) -geometry +0+0 -compose over -composite \
  -fill '#c89b5a' -stroke '#6b4a1c' -strokewidth 4 \
  -draw 'rectangle 70,100 186,186' -draw 'line 70,130 186,130' "$tmp/progress.png"
for icon in setup progress; do
  for s in 16 32 48; do convert "$tmp/$icon.png" -filter Lanczos -resize ${s}x${s} "$tmp/${icon}_$s.png"; done
done
convert "$tmp/setup_16.png" "$tmp/setup_32.png" "$tmp/setup_48.png" "$here/setup.ico"
convert "$tmp/progress_16.png" "$tmp/progress_32.png" "$tmp/progress_48.png" "$here/setup_progress.ico"
