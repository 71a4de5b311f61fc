#!/usr/bin/env bash
# The configuration dialog of the real saver under Wine on a virtual display:
# config_dialog_e2e.sh SAVER DRIVER RESOURCES WINE-RUN [ITS OPTIONS...]
#   - the driver works every control and answers every box (config_dialog_driver.cpp);
#   - with no city remembered, the time zone's city is selected in both languages (zone
#     set from outside, TZ cleared inside the process);
#   - the saver run after the dialog shows the chosen place, not the red request.
set -uo pipefail

saver=$1 driver=$2 resources=$3
shift 3
wine_run=("$@")
source "$(dirname -- "$0")/e2e_common.sh"

mkdir -p "$tmp/data"
cp "$resources/town_en" "$tmp/data/town_en.orig"
cp "$resources/town_ru" "$tmp/data/town_ru.orig"
folder="Z:${tmp//\//\\}\\data"

run_driver() {  # run_driver WHAT [ENV...] -- ARGS...: the driver's lines, one verdict
  local what=$1
  shift
  local envs=()
  while [[ $1 != -- ]]; do envs+=("$1"); shift; done
  shift
  if env "${envs[@]}" "${wine_run[@]}" "$driver" "$@" </dev/null; then ok "$what"; else fail "$what"; fi
}

run_driver "default city of UTC+2" TZ=Europe/Athens -- zone "$saver" "$folder" Athens Киев
run_driver "default city of UTC+9" TZ=Asia/Tokyo -- zone "$saver" "$folder" Tokyo Якутск
run_driver "every control of the dialog" TZ=UTC -- all "$saver" "$folder"

# The driver left London chosen: the panel shows a place, no red request to set one up.
xdotool mousemove 1 1
TZ=Europe/London "${wine_run[@]}" cmd /c "set TZ=&& Z:${saver//\//\\} /s" </dev/null >/dev/null 2>&1 &
pid=$!
for ((i = 0; i < 300; i++)); do
  xwd -root -silent | convert xwd:- "$tmp/saver.png" 2>/dev/null
  [[ $(convert "$tmp/saver.png" -format '%[pixel:p{1,384}]' info:) == *'srgb(5,10,30)'* ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
sleep 1
xwd -root -silent | convert xwd:- "$tmp/saver.png"
xdotool mousemove 400 400
sleep 0.3
xdotool mousemove 600 500
for ((i = 0; i < 300; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
red=$(convert "$tmp/saver.png" -crop 400x20+0+0 +repage -fx 'r > 0.4 && g < 0.1 ? 1 : 0' \
      -format '%[fx:mean*w*h]' info: | cut -d. -f1)
place=$(convert "$tmp/saver.png" -crop 120x36+0+17 +repage -fx '(g > 0.55 && g - b > 0.08) ? 1 : 0' \
        -format '%[fx:mean*w*h]' info: | cut -d. -f1)
if ((red <= 20 && place > 50)); then
  ok "the saver after the dialog shows the chosen place ($place place pixels, $red red)"
else
  fail "the saver after the dialog: $place place pixels, $red red"
fi

finish
