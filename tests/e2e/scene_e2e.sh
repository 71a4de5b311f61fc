#!/usr/bin/env bash
# What a person sees of the saver under Wine on a 1024x768 virtual screen, checked on
# screenshots: scene_e2e.sh SAVER WINE-RUN [ITS OPTIONS...]
#   - the untextured Moon's lit part matches the Moon's illuminated fraction at that
#     instant (clock set with faketime, zone with TZ) within 3 points, on the right side;
#   - its size follows its distance, its night side glows brighter at a crescent than at
#     first quarter, it turns dark copper-red in the umbra, and Mare Crisium lies where the
#     almanac's turn and libration put it (moon_screen_cases.txt, checked natively);
#   - stars follow "ShowStar", the panel follows "ShowText", "Language" 1 gives the
#     Russian panel, and with no settings at all the saver runs with its defaults.
set -uo pipefail

saver=$1
shift
wine_run=("$@")
source "$(dirname -- "$0")/e2e_common.sh"
source "$(dirname -- "$0")/moon_measure.sh"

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

# The Moon at each instant of moon_screen_cases.txt, as the almanac puts it on a 1024 x 768
# screen: case_value NAME FIELD gives the radius in pixels (7) or Mare Crisium's x (8), y (9).
cases_file=$(dirname -- "$0")/moon_screen_cases.txt
case_value() {
  awk -v n="$1" -v f="$2" '$1 == n { print $f; found = 1 } END { exit !found }' "$cases_file" ||
    fail "no case $1 in $cases_file"
}
case_shot() {  # case_shot NAME: the saver's screen at the case's instant and zone
  local name=$1
  shoot "$name" "$(awk -v n="$name" '$1 == n { print $2 " " $3 }' "$cases_file")" \
    "$(awk -v n="$name" '$1 == n { print $4 }' "$cases_file")"
}
mean_of() { convert "$1" "$2" -compose multiply -composite -format '%[fx:mean]' info:; }

# ---- phases. Instants: published quarter and full-moon times of April 2024 and two
# between; fractions from liberfa (eraMoon98, eraEpv00), geocentric. Place: Moscow. The
# measure is moon_measure.sh's; the side is where our almanac puts the Sun as seen from the
# Moon (x right, y up).
settings 0 0 0 55.75 37.62
while read -r day time k side; do
  utc="$day $time"
  name=phase-${day}
  case_shot "$name"
  radius=$(case_value "$name" 7)
  read -r share level want < <(moon_phase "$tmp/$name.png" "$k" "$radius")
  if awk -v s="$share" -v w="$want" 'BEGIN { exit !(s - w < 0.03 && w - s < 0.03) }'; then
    ok "$utc: lit share $share above $level, expected $want (illuminated fraction $k)"
  else
    fail "$utc: lit share $share above $level, expected $want (illuminated fraction $k)"
  fi
  seen=$(lit_side "$tmp/$name.png" "$level")
  if [[ $seen == "$side" ]]; then ok "$utc: lit side $seen"; else fail "$utc: lit side '$seen', expected $side"; fi
done <<'TABLE'
2024-04-15 19:13:00 0.5012 right-down
2024-04-18 12:00:00 0.7502 right-up
2024-04-23 23:49:00 0.9998
2024-04-27 06:00:00 0.8956 left
2024-05-01 11:27:00 0.5014 left-up
TABLE

# ---- the Moon's size from its distance: the full Moon at perigee (2026-12-24) and at
# apogee (2026-05-31), seen from Honolulu. The disc's radius is measured from its lit area.
settings 0 0 0 21.31 -157.86
measured_radius() {  # pixels brighter than the sky's red, as the radius of a disc of that area
  convert "$1" -channel R -separate +channel -threshold 12% -format '%[fx:sqrt(mean * w * h / pi)]' info:
}
case_shot perigee
case_shot apogee
near=$(measured_radius "$tmp/perigee.png") far=$(measured_radius "$tmp/apogee.png")
ratio=$(awk -v a="$near" -v b="$far" 'BEGIN { printf "%.4f", a / b }')
want=$(awk -v a="$(case_value perigee 7)" -v b="$(case_value apogee 7)" 'BEGIN { printf "%.4f", a / b }')
if awk -v r="$ratio" -v w="$want" 'BEGIN { exit !(r - w < 0.01 && w - r < 0.01) }'; then
  ok "perigee and apogee: radii $near and $far px, ratio $ratio as the diameters' $want"
else
  fail "perigee and apogee: radii $near and $far px, ratio $ratio, the diameters' $want"
fi

# ---- earthlight: the night side at a 2.5-day crescent (2026-12-11 13:00) against first
# quarter (2026-12-17 06:00), untextured, half a radius from the centre away from the Sun
# (the light's direction on the screen from corvelle-almanac: (-0.18, 0.42) and (0.35, -0.94)).
case_shot crescent
case_shot quarter
night_grey() {  # night_grey IMAGE X Y: mean red of a 20 x 20 square at (X, Y)
  convert "$1" -crop 20x20+$(($2 - 10))+$(($3 - 10)) +repage -channel R -separate -format '%[fx:mean * 255]' info:
}
c_r=$(case_value crescent 7) q_r=$(case_value quarter 7)
crescent=$(night_grey "$tmp/crescent.png" $(awk -v r="$c_r" 'BEGIN { printf "%d %d", 512 + 0.2 * r, 384 + 0.46 * r }'))
quarter=$(night_grey "$tmp/quarter.png" $(awk -v r="$q_r" 'BEGIN { printf "%d %d", 512 - 0.17 * r, 384 - 0.47 * r }'))
if awk -v c="$crescent" -v q="$quarter" 'BEGIN { exit !(c > 1.5 * q && q > 25) }'; then
  ok "earthlight: night side $crescent at the crescent, $quarter at first quarter"
else
  fail "earthlight: night side $crescent at the crescent, $quarter at first quarter (want about 1.9 times)"
fi

# ---- the lunar eclipse of 2026-03-03 from Honolulu: at totality the disc dark and copper-red
# with the panel's eclipse line over the Sun block; after the last contact white again, no line.
settings 0 0 1 21.31 -157.86
case_shot eclipse-total
case_shot eclipse-over
eclipse_line() {  # bright pixels in the row above the Sun block, left of the Moon
  convert "$1" -crop 160x20+0+566 +repage -colorspace gray -threshold 45% -format '%[fx:mean*w*h]' info: | cut -d. -f1
}
for name in eclipse-total eclipse-over; do
  disc_mask "disc-$name" "$(case_value "$name" 7)"
  red=$(convert "$tmp/$name.png" -channel R -separate +channel "$tmp/disc-$name.png" -compose multiply -composite -format '%[fx:mean]' info:)
  green=$(convert "$tmp/$name.png" -channel G -separate +channel "$tmp/disc-$name.png" -compose multiply -composite -format '%[fx:mean]' info:)
  printf -v "${name//-/_}_red" '%s' "$red"
  printf -v "${name//-/_}_green" '%s' "$green"
done
if awk -v r="$eclipse_total_red" -v g="$eclipse_total_green" -v after="$eclipse_over_green" \
     'BEGIN { exit !(r > 1.8 * g && g < 0.4 * after) }'; then
  ok "totality: the disc reddened (red $eclipse_total_red, green $eclipse_total_green) and darkened (green $eclipse_over_green after)"
else
  fail "totality: red $eclipse_total_red, green $eclipse_total_green; after the eclipse green $eclipse_over_green"
fi
if awk -v r="$eclipse_over_red" -v g="$eclipse_over_green" 'BEGIN { exit !(r < 1.1 * g) }'; then
  ok "after the last contact the disc is white again"
else
  fail "after the last contact: red $eclipse_over_red, green $eclipse_over_green"
fi
total_line=$(eclipse_line "$tmp/eclipse-total.png") over_line=$(eclipse_line "$tmp/eclipse-over.png")
if ((total_line > 30 && over_line == 0)); then
  ok "the panel names the eclipse while it lasts ($total_line text pixels, $over_line after)"
else
  fail "the eclipse line: $total_line text pixels during it, $over_line after"
fi

# ---- the textured face turned and rocked for the observer: Mare Crisium (17 N, 59 E) where
# the almanac's turn, libration and radius put it, with the libration near -6 and +6 degrees.
# The full-screen texture holds the negative of the grey values (as the installer unpacks
# it): made here from the preview's positive by inverting its pixel bytes.
perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or die; my $b = <$f>;
  my $o = unpack "V", substr($b, 10, 4); substr($b, $o) ^= "\xff" x (length($b) - $o);
  open my $g, ">:raw", $ARGV[1] or die; print $g $b' \
  "$(dirname -- "$0")/../../resources/moon_256x128.bmp" "$tmp/moon_negative.bmp"
settings 0 0 0 21.31 -157.86
set_value textures00 REG_SZ "Z:${tmp//\//\\}\\moon_negative.bmp"
# The mare's centre: the centroid of the pixels darker than halfway between the darkest and the
# brightest within 30 px of where it should be, on the disc.
mare_centre() {  # mare_centre IMAGE X Y RADIUS
  convert "$1" -crop 61x61+$(($2 - 30))+$(($3 - 30)) -colorspace gray -depth 8 txt:- |
    awk -v cx="$2" -v cy="$3" -v r="$4" -F'[,: ()]+' 'NR > 1 {
      x = $1 + cx - 30; y = $2 + cy - 30;
      if ((x - cx) ^ 2 + (y - cy) ^ 2 > 900 || (x - 512) ^ 2 + (y - 384) ^ 2 > (r - 8) ^ 2) next;
      n++; X[n] = x; Y[n] = y; G[n] = $3;
      if (n == 1 || $3 < lo) lo = $3; if (n == 1 || $3 > hi) hi = $3 }
    END { t = (lo + hi) / 2; for (i = 1; i <= n; i++) if (G[i] < t) { sx += X[i]; sy += Y[i]; m++ }
          if (m) printf "%.1f %.1f", sx / m, sy / m }'
}
for name in crisium-west crisium-east; do
  case_shot "$name"
  want_x=$(case_value "$name" 8) want_y=$(case_value "$name" 9)
  read -r got_x got_y < <(mare_centre "$tmp/$name.png" "${want_x%.*}" "${want_y%.*}" "$(case_value "$name" 7)")
  if awk -v a="$got_x" -v b="$got_y" -v x="$want_x" -v y="$want_y" \
       'BEGIN { exit !(a != "" && (a - x) ^ 2 + (b - y) ^ 2 <= 16) }'; then
    ok "$name: Mare Crisium at ($got_x, $got_y), the almanac puts it at ($want_x, $want_y)"
  else
    fail "$name: Mare Crisium at ($got_x, $got_y), the almanac puts it at ($want_x, $want_y)"
  fi
done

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
