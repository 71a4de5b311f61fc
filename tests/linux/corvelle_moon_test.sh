#!/usr/bin/env bash
# corvelle-moon itself on a 1024x768 virtual display with Mesa (no Wine), checked on
# screenshots: corvelle_moon_test.sh PROGRAM TEST_WINDOW ALMANAC DATA_DIR
#   - drawn into a window a stand-in manager made, with and without a depth-capable visual,
#     and following its new size;
#   - the untextured Moon at a faked instant: its lit share within 3 points of what the
#     almanac's illuminated fraction gives, on the side the almanac's light comes from (the
#     measure of the Windows screenshot test, tests/e2e/scene_e2e.sh);
#   - the panel in English and in Russian, each drawn and the two different;
#   - a settings file and options full of bad values: it still runs, with the defaults (the
#     red request to set a place);
#   - SIGTERM ends it within a second, with exit status 0.
set -uo pipefail
program=$1 test_window=$2 almanac=$3
export CORVELLE_DATA_DIR=$4
source "$(dirname -- "$0")/../e2e/e2e_common.sh"
source "$(dirname -- "$0")/../e2e/moon_measure.sh"

# A settings folder of the test's own: the user's file never counts.
export XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home
mkdir -p "$XDG_CONFIG_HOME/corvelle" "$HOME"
settings_file=$XDG_CONFIG_HOME/corvelle/settings.ini

pid="" helper_pid=""
stop_all() {
  exec 7>&- 2>/dev/null
  for p in $pid $helper_pid; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  cleanup
}
trap stop_all EXIT

screen() { xwd -root -silent | convert xwd:- "$1"; }
pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }

# start PROGRAM-ARGS...: runs it in the background (output in $tmp/run.out), pid in $pid.
start() {
  "$program" "$@" >"$tmp/run.out" 2>&1 &
  pid=$!
}
# Runs with a faked clock and zone: start_at UTC ZONE ARGS... The faking library is preloaded
# directly: the faketime wrapper would stand between the test and the program's signals.
libfaketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[[ -n $libfaketime ]] || { echo "no libfaketime (package faketime)" >&2; exit 2; }
start_at() {
  local delta=$(($(date -ud "$1" +%s) - $(date +%s))) zone=$2
  shift 2
  LD_PRELOAD=$libfaketime FAKETIME="$(printf "%+d" "$delta")s" FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=$zone \
    "$program" "$@" >"$tmp/run.out" 2>&1 &
  pid=$!
}
# drawn PNG "X,Y ...": up to 15 s for one of the pixels to show the sky, then a second more
# (the panel's first frames, the stars' twinkle); the screen is then in PNG.
drawn() {
  local format="" p i
  for p in $2; do format+="%[pixel:p{$p}] "; done
  for ((i = 0; i < 75; i++)); do
    screen "$1"
    [[ $(convert "$1" -format "$format" info:) == *"$sky"* ]] && { sleep 1; screen "$1"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
# stop_within SECONDS WHAT: SIGTERM, then it must end by then with status 0.
stop_within() {
  local limit=$1 what=$2 i status start_ns elapsed
  start_ns=$(date +%s%N)
  kill -TERM "$pid"
  for ((i = 0; i < limit * 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$what: still running ${limit}s after SIGTERM"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  elapsed=$((($(date +%s%N) - start_ns) / 1000000))
  pid=""
  if ((status == 0)); then ok "$what (exit 0 after ${elapsed} ms)"; else fail "$what: exit $status: $(cat "$tmp/run.out")"; fi
}

# ---- into a window the manager made: the sky at its edge, the Moon in it and round, the
# screen outside it untouched; when the window is resized the scene follows it.
start_helper() {  # start_helper X Y W H depth|nodepth: its id in $window
  local i
  rm -f "$tmp/helper.in" "$tmp/helper.out"
  mkfifo "$tmp/helper.in"
  "$test_window" "$@" <"$tmp/helper.in" >"$tmp/helper.out" &
  helper_pid=$!
  exec 7>"$tmp/helper.in"
  for ((i = 0; i < 200; i++)); do grep -q '^window ' "$tmp/helper.out" 2>/dev/null && break; sleep 0.1; done
  window=$(awk '/^window/ {print $2}' "$tmp/helper.out")
  [[ -n $window ]]
}
# The Moon's disc in a screenshot's area: the width and height of the pixels above grey 40
# (the area leaves out the bottom rows, where the credit line fades in).
disc_box() {  # disc_box PNG GEOMETRY -> "W H"
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 16% -trim -format '%w %h' info:
}
round() {  # round W H: within 4 % of each other
  awk -v w="$1" -v h="$2" 'BEGIN { exit !(w > 0 && h > 0 && (w > h ? w / h : h / w) < 1.04) }'
}
for visual in depth nodepth; do
  start_helper 100 50 400 300 "$visual" || { fail "$visual: the test window did not appear"; continue; }
  # Near full Moon, so the whole disc is bright.
  start_at "2024-04-23 23:49:00" Europe/Moscow -window-id "$window" --no-stars --no-panel --lat 55.75 --lon 37.62
  if drawn "$tmp/window-$visual.png" "102,52"; then
    read -r w h < <(disc_box "$tmp/window-$visual.png" 400x270+100+50)
    outside=$(pixel "$tmp/window-$visual.png" 700,600)
    if round "$w" "$h" && ((h > 150)) && [[ $outside == 'srgb(0,0,0)' ]]; then
      ok "$visual: a round Moon (${w}x$h) drawn in the window, nothing outside it"
    else
      fail "$visual: the Moon ${w}x$h in the window, outside it $outside"
    fi
    # The manager's window grows wider: the scene follows it, the Moon stays round.
    echo "resize 700 300" >&7
    sleep 2
    screen "$tmp/wide-$visual.png"
    read -r w h < <(disc_box "$tmp/wide-$visual.png" 700x270+100+50)
    edge=$(pixel "$tmp/wide-$visual.png" 795,345)
    if round "$w" "$h" && [[ $edge == "$sky" ]]; then ok "$visual: resized to 700x300, the sky to its edge and the Moon round (${w}x$h)"
    else fail "$visual: resized to 700x300: the Moon ${w}x$h, the window's far corner $edge"; fi
  else
    fail "$visual: no sky in the window: $(cat "$tmp/run.out")"
  fi
  stop_within 1 "$visual: SIGTERM ends it within a second"
  exec 7>&-
  wait "$helper_pid" 2>/dev/null
  helper_pid=""
done

# ---- phases, as the almanac has them (the measure of moon_measure.sh). The untextured
# Moon: no texture file.
cases_file=$(dirname -- "$0")/../e2e/moon_screen_cases.txt
json_number() { grep -o "\"$1\": *[-0-9.e+]*" | head -1 | sed 's/.*: *//'; }
printf 'texture = %s\n' "$tmp/no-such-texture.bmp" >"$settings_file"
for name in phase-2024-04-18 phase-2024-05-01 phase-2024-04-15; do
  read -r day time zone lat lon radius < <(awk -v n="$name" '$1 == n { print $2, $3, $4, $5, $6, $7 }' "$cases_file")
  json=$("$almanac" --lat "$lat" --lon "$lon" --utc "${day}T$time" --offset 0 --json)
  k=$(json_number illumination <<<"$json")
  read -r lx ly < <(grep -o '"light": *\[[^]]*\]' <<<"$json" | tr -d '[]",' | awk '{ print $2, $3 }')
  # The side the light comes from on the screen, where one axis clearly leads.
  want=$(awk -v x="$lx" -v y="$ly" 'BEGIN {
    ax = x < 0 ? -x : x; ay = y < 0 ? -y : y;
    h = ax > ay / 2 ? (x > 0 ? "right" : "left") : "";
    v = ay > ax / 2 ? (y > 0 ? "up" : "down") : "";
    print h (h != "" && v != "" ? "-" : "") v }')
  start_at "$day $time" "$zone" -root --lat "$lat" --lon "$lon" --no-stars --no-panel
  drawn "$tmp/$name.png" "1,384 1022,200" || { fail "$name: nothing drawn: $(cat "$tmp/run.out")"; stop_within 1 "$name: ends"; continue; }
  stop_within 1 "$name: SIGTERM ends it within a second"
  read -r share level expected < <(moon_phase "$tmp/$name.png" "$k" "$radius")
  if awk -v s="$share" -v w="$expected" 'BEGIN { exit !(s - w < 0.03 && w - s < 0.03) }'; then
    ok "$name: lit share $share above $level, expected $expected (illuminated fraction $k)"
  else
    fail "$name: lit share $share above $level, expected $expected (illuminated fraction $k)"
  fi
  # Only the axes the almanac clearly gives are compared.
  seen=$(lit_side "$tmp/$name.png" "$level" "$want")
  if [[ $seen == "$want" ]]; then ok "$name: lit from the $seen, as the almanac's light ($lx, $ly)"
  else fail "$name: lit side '$seen', the almanac's light ($lx, $ly) gives $want"; fi
done
rm -f "$settings_file"

# ---- the panel in both languages: the same instant and place, the panel and the date lines
# drawn (text pixels over the sky) and different between the two.
text_pixels() {  # text_pixels PNG GEOMETRY: pixels in the area lighter than the sky
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 20% -format '%[fx:mean*w*h]' info:
}
for lang in en ru; do
  start_at "2024-04-18 12:00:00" Europe/Moscow -root --lat 55.75 --lon 37.62 --no-stars --lang "$lang"
  drawn "$tmp/panel-$lang.png" "1022,384" || fail "$lang: nothing drawn: $(cat "$tmp/run.out")"
  stop_within 1 "$lang: SIGTERM ends it within a second"
  convert "$tmp/panel-$lang.png" -crop 330x180+0+588 +repage "$tmp/panel-$lang-crop.png"
  convert "$tmp/panel-$lang.png" -crop 330x40+694+0 +repage "$tmp/date-$lang-crop.png"
done
for lang in en ru; do
  panel=$(text_pixels "$tmp/panel-$lang.png" 330x180+0+588) date=$(text_pixels "$tmp/panel-$lang.png" 330x40+694+0)
  if ((${panel%.*} > 800 && ${date%.*} > 150)); then ok "$lang: the panel ($panel text pixels) and the date lines ($date) drawn"
  else fail "$lang: the panel has $panel text pixels, the date lines $date"; fi
done
panel_diff=$(compare -metric AE "$tmp/panel-en-crop.png" "$tmp/panel-ru-crop.png" null: 2>&1)
date_diff=$(compare -metric AE "$tmp/date-en-crop.png" "$tmp/date-ru-crop.png" null: 2>&1)
if ((${panel_diff%.*} > 500 && ${date_diff%.*} > 100)); then
  ok "English and Russian differ: $panel_diff pixels of the panel, $date_diff of the date lines"
else
  fail "English and Russian panels alike: $panel_diff pixels of the panel, $date_diff of the date lines differ"
fi

# ---- bad values everywhere: a settings file of junk and options it cannot use. It runs with
# the defaults: the request to set a place shows in red beside "Your coordinates".
{
  echo "latitude = north"
  echo "longitude = 720"
  echo "stars = maybe"
  echo "language = 7"
  echo "texture = "
  echo "this line has no equals sign"
  head -c 300 /dev/urandom | tr -d '\0'
} >"$settings_file"
start -root --lat 1e999 --lon abc --lang xx --city "Nowhere at all"
if drawn "$tmp/bad.png" "1022,384"; then
  red=$(convert "$tmp/bad.png" -crop 260x16+100+0 +repage -fx 'r > 0.5 && g < 0.2 && b < 0.2 ? 1 : 0' -format '%[fx:mean*w*h]' info:)
  if ((${red%.*} > 20)); then ok "bad settings and options: runs with the defaults (the red request: $red pixels)"
  else fail "bad settings and options: no red request to set a place ($red pixels)"; fi
  grep -q . "$tmp/run.out" && ok "bad settings and options: warned: $(tr '\n' ' ' <"$tmp/run.out" | cut -c1-160)" \
    || fail "bad settings and options: no warning on standard error"
else
  fail "bad settings and options: nothing drawn: $(cat "$tmp/run.out")"
fi
stop_within 1 "bad settings: SIGTERM ends it within a second"

finish
