#!/usr/bin/env bash
# The saver on a large screen at two pixel densities, checked on screenshots:
# displays_e2e.sh SAVER WINE-RUN [ITS OPTIONS...], on a 2048x1536 virtual screen.
#   - the full-screen window covers the screen and draws the sky there at 96 and 192 DPI;
#   - at 192 DPI the panel is twice as tall as at 96 (1.8 to 2.2 times): its texts keep
#     their size on the desk on a screen of twice the pixel density.
set -uo pipefail

saver=$1
shift
wine_run=("$@")

# shellcheck disable=SC2034  # read by e2e_common.sh
e2e_screen=2048x1536
source "$(dirname -- "$0")/e2e_common.sh"

read -r width height < <(xwd -root -silent | convert xwd:- -format '%w %h\n' info:)

reg() { "${wine_run[@]}" reg "$@" >/dev/null 2>&1; }
key='HKCU\Software\Brindlecote\Corvelle\Setting'
reg delete 'HKCU\Software\Brindlecote' /f
reg add "$key" /f
# English, no stars, the panel shown, Moscow (so no request to set up the place).
reg add "$key" /v Language /t REG_BINARY /d 00000000 /f
reg add "$key" /v ShowStar /t REG_BINARY /d 00 /f
reg add "$key" /v ShowText /t REG_BINARY /d 01 /f
reg add "$key" /v Latitude /t REG_BINARY /d "$(perl -e 'print unpack("H*", pack("d<", 55.75))')" /f
reg add "$key" /v Longitude /t REG_BINARY /d "$(perl -e 'print unpack("H*", pack("d<", 37.62))')" /f

# shoot DPI: the saver's screen at that DPI in $tmp/dpi-DPI.png.
shoot() {
  reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f
  shoot_saver "$tmp/dpi-$1.png" "2,$((height / 2)) $((width - 3)),$((height / 4))" \
    "${wine_run[@]}" "$saver" /s
}

# The panel's height in pixels: its text colour, (0.8, 0.8, 1.0) at 0.7 over the sky, in
# the lower left quarter of the screen.
panel_height() {
  convert "$1" -crop "$((width / 2))x$((height / 2))+0+$((height / 2))" +repage \
    -fuzz 1% -fill black +opaque '#9091BB' -fill white -opaque '#9091BB' \
    -trim -format '%h' info: 2>/dev/null
}

for dpi in 96 192; do
  shoot "$dpi"
  corners=$(convert "$tmp/dpi-$dpi.png" -format \
    "%[pixel:p{0,0}] %[pixel:p{$((width - 1)),0}] %[pixel:p{0,$((height - 1))}] %[pixel:p{$((width - 1)),$((height - 1))}]" info:)
  if [[ $corners == "$sky $sky $sky $sky" ]]; then
    ok "$dpi DPI: the sky covers the ${width}x${height} screen"
  else
    fail "$dpi DPI: corners $corners"
  fi
done
reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f

h96=$(panel_height "$tmp/dpi-96.png") h192=$(panel_height "$tmp/dpi-192.png")
echo "panel height: ${h96:-?} px at 96 DPI, ${h192:-?} px at 192 DPI"
if [[ $h96 =~ ^[0-9]+$ && $h192 =~ ^[0-9]+$ ]] && ((h96 > 50)) &&
   awk -v a="$h96" -v b="$h192" 'BEGIN { r = b / a; exit !(r >= 1.8 && r <= 2.2) }'; then
  ok "the panel at 192 DPI is $(awk -v a="$h96" -v b="$h192" 'BEGIN { printf "%.2f", b / a }') times as tall as at 96"
else
  fail "panel heights ${h96:-none} at 96 DPI and ${h192:-none} at 192"
fi

finish
