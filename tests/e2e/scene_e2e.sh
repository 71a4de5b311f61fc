#!/usr/bin/env bash
# What a person sees of the saver under Wine on a 1024x768 virtual screen, checked on
# screenshots: scene_e2e.sh SAVER WINE-RUN [ITS OPTIONS...]
#   - the untextured Moon's lit part matches the Moon's illuminated fraction at that
#     instant (clock set with faketime, zone with TZ) within 3 points, on the right side;
#   - stars follow "ShowStar", the panel follows "ShowText", "Language" 1 gives the
#     Russian panel, and with no settings at all the saver runs with its defaults.
set -uo pipefail

saver=$1
shift
wine_run=("$@")
source "$(dirname -- "$0")/e2e_common.sh"

key='HKCU\Software\Brindlecote\Corvelle\Setting'
reg() { "${wine_run[@]}" reg "$@" >/dev/null 2>&1; }
hex_double() { perl -e 'print unpack("H*", pack("d<", $ARGV[0]))' -- "$1"; }
# set_value NAME TYPE DATA: the value in the settings key, read back and written again if Wine
# dropped the write (seen once: the saver then ran without it and a check blamed the picture).
# Every retry is said, so that a fault of the machinery shows in the log before it grows.
set_value() {
  local try
  for ((try = 0; try < 3; try++)); do
    ((try > 0)) && echo "note: $1 missing when read back after write $try; writing it again"
    reg add "$key" /v "$1" /t "$2" /d "$3" /f
    reg query "$key" /v "$1" && return 0
  done
  fail "the settings value $1 could not be written"
}
set_binary() { set_value "$1" REG_BINARY "$2"; }

# This saver's processes (its Windows path on their command line), not those of other trees.
saver_pattern=$(printf '%s' "Z:${saver//\//\\}" | sed 's/[][\.*^$]/\\&/g')
# A saver of the previous shot still ending would read the key while it is rewritten (and
# writes "Language" back when it finds none): wait until it is gone, and say so.
wait_for_saver_end() {
  local i
  pgrep -f -- "$saver_pattern" >/dev/null || return 0
  echo "note: a saver of the previous shot is still running; waiting for it to end"
  for ((i = 0; i < 150; i++)); do
    pgrep -f -- "$saver_pattern" >/dev/null || return 0
    sleep 0.2
  done
  fail "a saver of the previous shot did not end: $(pgrep -af -- "$saver_pattern" | head -n 2)"
}

# settings LANGUAGE SHOWSTAR SHOWTEXT [LATITUDE LONGITUDE]: a fresh key with these values.
settings() {
  wait_for_saver_end
  reg delete 'HKCU\Software\Brindlecote' /f
  reg add "$key" /f
  set_binary Language "$(printf '%02x000000' "$1")"
  set_binary ShowStar "$(printf '%02x' "$2")"
  set_binary ShowText "$(printf '%02x' "$3")"
  if (($# >= 5)); then
    set_binary Latitude "$(hex_double "$4")"
    set_binary Longitude "$(hex_double "$5")"
  fi
}

# shoot NAME UTC ZONE: the saver's screen at that instant and zone in $tmp/NAME.png.
shoot() {
  local name=$1 utc=$2 zone=$3 delta
  delta=$(($(date -ud "$utc" +%s) - $(date +%s)))
  shoot_saver "$tmp/$name.png" "1,384 1022,200" \
    env FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 TZ="$zone" \
    faketime -f "$(printf "%+d" "$delta")s" "${wine_run[@]}" cmd /c "set TZ=&& Z:${saver//\//\\} /s"
}

# fraction IMAGE MASK: share of the masked pixels lit above the Moon's ambient grey (20).
fraction() {
  convert "$1" -channel R -separate +channel -threshold 8.4% "$2" -compose multiply -composite \
    -format '%[fx:mean]' info:
}

# The Moon's disc: centre (512, 384), radius 0.85 x 93.75 x 0.45 scene units = 293.8 px;
# the mask stays 5 px inside it, clear of the glow ring.
convert -size 1024x768 xc:black -fill white -draw 'circle 512,384 801,384' "$tmp/disc.png"
convert "$tmp/disc.png" -fill black -draw 'rectangle 0,0 511,767' "$tmp/right.png"
convert "$tmp/disc.png" -fill black -draw 'rectangle 512,0 1023,767' "$tmp/left.png"
convert "$tmp/disc.png" -fill black -draw 'rectangle 0,384 1023,767' "$tmp/top.png"
convert "$tmp/disc.png" -fill black -draw 'rectangle 0,0 1023,383' "$tmp/bottom.png"
disc=$(convert "$tmp/disc.png" -format '%[fx:mean]' info:)

# ---- phases. Instants: published quarter and full-moon times of April 2024 and two
# between; fractions from liberfa (eraMoon98, eraEpv00), geocentric. Place: Moscow.
# The side is where our almanac puts the Sun as seen from the Moon (x right, y up).
settings 0 0 0 55.75 37.62
while read -r day time k side; do
  utc="$day $time"
  name=phase-${day}
  shoot "$name" "$utc" Europe/Moscow
  lit=$(fraction "$tmp/$name.png" "$tmp/disc.png")
  share=$(awk -v l="$lit" -v d="$disc" 'BEGIN { printf "%.4f", l / d }')
  if awk -v s="$share" -v k="$k" 'BEGIN { exit !(s - k < 0.03 && k - s < 0.03) }'; then
    ok "$utc: lit share $share, illuminated fraction $k"
  else
    fail "$utc: lit share $share, illuminated fraction $k"
  fi
  r=$(fraction "$tmp/$name.png" "$tmp/right.png") l=$(fraction "$tmp/$name.png" "$tmp/left.png")
  t=$(fraction "$tmp/$name.png" "$tmp/top.png") b=$(fraction "$tmp/$name.png" "$tmp/bottom.png")
  seen=$(awk -v r="$r" -v l="$l" -v t="$t" -v b="$b" 'BEGIN {
    h = r - l > 0.02 ? "right" : (l - r > 0.02 ? "left" : "");
    v = t - b > 0.02 ? "up" : (b - t > 0.02 ? "down" : "");
    print h (h != "" && v != "" ? "-" : "") v }')
  if [[ $seen == "$side" ]]; then ok "$utc: lit side $seen"; else fail "$utc: lit side '$seen', expected $side"; fi
done <<'TABLE'
2024-04-15 19:13:00 0.5012 right-down
2024-04-18 12:00:00 0.7502 right-up
2024-04-23 23:49:00 0.9998
2024-04-27 06:00:00 0.8956 left
2024-05-01 11:27:00 0.5014 left-up
TABLE

# ---- the textured face turned for the observer. Sydney, 2026-12-24 11:30 UTC, the night of
# the full moon: lunar north points 146.5 degrees counter-clockwise from up (corvelle-almanac
# --json: moon_north_turn). Mare Crisium (17 N, 59 E) lies upright at the upper right, at
# (753, 298) on the screen; turned, at the upper left, at (264, 322). The dark mare must be
# where the angle puts it, and the bright highlands now turned into its upright place.
# The full-screen texture holds the negative of the grey values (as the installer unpacks
# it): made here from the preview's positive by inverting its pixel bytes.
perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or die; my $b = <$f>;
  my $o = unpack "V", substr($b, 10, 4); substr($b, $o) ^= "\xff" x (length($b) - $o);
  open my $g, ">:raw", $ARGV[1] or die; print $g $b' \
  "$(dirname -- "$0")/../../resources/moon_256x128.bmp" "$tmp/moon_negative.bmp"
settings 0 0 0 -33.87 151.21
set_value textures00 REG_SZ "Z:${tmp//\//\\}\\moon_negative.bmp"
shoot sydney "2026-12-24 11:30:00" Australia/Sydney
spot() {  # spot IMAGE X Y: mean grey of a 40x40 square around (X, Y)
  convert "$1" -crop 40x40+$(($2 - 20))+$(($3 - 20)) +repage -colorspace gray -format '%[fx:mean]' info:
}
turned=$(spot "$tmp/sydney.png" 264 322) upright=$(spot "$tmp/sydney.png" 753 298)
if awk -v t="$turned" -v u="$upright" 'BEGIN { exit !(t < 0.75 * u && u > 0.1) }'; then
  ok "Sydney: Mare Crisium turned to where the angle puts it (grey $turned there, $upright upright)"
else
  fail "Sydney: no dark mare where the turn puts it (grey $turned there, $upright upright)"
fi

# ---- stars, panel, language
count_bright() {  # count_bright IMAGE GEOMETRY: pixels brighter than the sky in that area
  convert "$1" -crop "$2" +repage -colorspace gray -threshold 25% -format '%[fx:mean*w*h]' info:
}
# Stars: the sky left and right of the Moon, away from the texts.
stars_in() { echo $(( $(count_bright "$1" 200x420+0+110 | cut -d. -f1) + \
                      $(count_bright "$1" 200x420+824+110 | cut -d. -f1) )); }
panel_in() { count_bright "$1" 300x160+0+600 | cut -d. -f1; }

plain=$tmp/phase-2024-04-18.png  # stars and panel off
settings 0 1 1 55.75 37.62
shoot shown "2024-04-18 12:00:00" Europe/Moscow
settings 1 0 1 55.75 37.62
shoot russian "2024-04-18 12:00:00" Europe/Moscow

(($(stars_in "$tmp/shown.png") > 20)) && ok "stars with ShowStar 1" || fail "no stars with ShowStar 1"
(($(stars_in "$plain") == 0)) && ok "no stars with ShowStar 0" || fail "stars with ShowStar 0"
(($(panel_in "$tmp/russian.png") > 200)) && ok "panel with ShowText 1" || fail "no panel with ShowText 1"
(($(panel_in "$plain") == 0)) && ok "no panel with ShowText 0" || fail "panel with ShowText 0"

# Where the Sun block's title ("Sun:" or its Russian name) ends: the rightmost pixel of the
# panel's text colour, (0.8, 0.8, 1.0) at 0.7 over the sky, so a star there does not count.
title_end() {
  convert "$1" -crop 95x22+0+588 +repage \
    -fx 'abs(r - 0x90/255) < 0.01 && abs(g - 0x91/255) < 0.01 && abs(b - 0xBB/255) < 0.01 ? 1 : 0' \
    -trim -format '%[fx:page.x+w]' info: 2>/dev/null
}

# ---- an empty settings key: English, latitude 40, and the red request to set up the place.
wait_for_saver_end
reg delete 'HKCU\Software\Brindlecote' /f
reg add "$key" /f
shoot bare "2024-04-18 12:00:00" Europe/Moscow
red=$(convert "$tmp/bare.png" -crop 400x20+0+0 +repage -fx 'r > 0.4 && g < 0.1 ? 1 : 0' \
      -format '%[fx:mean*w*h]' info: | cut -d. -f1)
((red > 20)) && ok "empty key: the red request to set up the place" || fail "no red request"
lang=$("${wine_run[@]}" reg query "$key" /v Language 2>/dev/null | tr -d '\r' | grep -c 'REG_BINARY')
((lang == 1)) && ok "empty key: Language written back" || fail "Language not written back"
# The coordinate lines as with an explicit 40 N and the zone's longitude (UTC+3: 45 E),
# compared on their greenish text pixels only (the default run has stars).
settings 0 0 1 40 45
shoot forty "2024-04-18 12:00:00" Europe/Moscow
coordinates() { convert "$1" -crop 120x36+0+17 +repage -fx '(g > 0.55 && g - b > 0.08) ? 1 : 0' "$2"; }
coordinates "$tmp/bare.png" "$tmp/bare-place.png"
coordinates "$tmp/forty.png" "$tmp/forty-place.png"
if [[ $(compare -metric AE "$tmp/bare-place.png" "$tmp/forty-place.png" null: 2>&1) == 0 ]]; then
  ok "empty key: latitude 40 N, longitude 45 E"
else
  fail "empty key: the coordinates differ from 40 N 45 E"
fi
english_end=$(title_end "$tmp/forty.png") russian_end=$(title_end "$tmp/russian.png")
if ((russian_end > english_end + 10)); then
  ok "Language 1 gives the Russian panel (title ends at $russian_end, English at $english_end)"
else
  fail "Language 1: title ends at $russian_end, English at $english_end"
fi
bare_end=$(title_end "$tmp/bare.png")
((bare_end == english_end)) && ok "empty key: English panel" || fail "empty key: panel not English"

finish
