#!/usr/bin/env bash
# The saver under Wine on a virtual display, driven as a user and the display settings
# would drive it: host_e2e.sh SAVER DRIVER WINE-RUN [ITS OPTIONS...]
#   /s ends on a key, a button, a mouse move of more than 4 pixels, but not on 3 right
#      and 1 down; /w ends on Escape only; /p and /l fill the parent and ignore input;
#   a second /s beside a running saver ends at once; switches that cannot run end with -1.
# Waits on windows and processes; the only pauses are the short ones that show that
# something did NOT happen.
set -uo pipefail

saver=$1 driver=$2
shift 2
wine_run=("$@")
saver_class=$(basename -- "$saver")
quiet=0.8  # seconds a saver must keep running after input it has to ignore

source "$(dirname -- "$0")/e2e_common.sh"

# ---- helpers

start_saver() {  # start_saver ARGS...: runs the saver in the background, sets $pid
  "${wine_run[@]}" "$saver" "$@" </dev/null &
  pid=$!
}

# The saver's biggest visible X window (Wine names the X class after the program).
saver_window() {
  local wid best="" area best_area=0 w h
  for wid in $(xdotool search --onlyvisible --classname "^${saver_class//./\\.}\$" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
    w=${WIDTH:-0} h=${HEIGHT:-0}
    area=$((w * h))
    if ((area > best_area)); then best=$wid best_area=$area; fi
  done
  [[ -n $best ]] && echo "$best"
}

wait_window() {  # wait_window: sets $wid once the saver's window shows, 30 s at most
  local i
  wid=""
  for ((i = 0; i < 300; i++)); do
    wid=$(saver_window) && [[ -n $wid ]] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

geometry() {  # geometry WID: "WxH+X+Y"
  local WIDTH HEIGHT X Y
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT|X|Y)=')"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

wait_exit() {  # wait_exit SECONDS: sets $rc to the saver's exit code, or "running"
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      rc=$?
      return 0
    fi
    sleep 0.1
  done
  rc=running
  return 1
}

still_running() {  # still_running WHAT: the saver keeps running for a moment
  sleep "$quiet"
  if kill -0 "$pid" 2>/dev/null; then ok "$1"; else fail "$1 (the saver ended)"; fi
}

stop_saver() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# Runs the full-screen saver, gives it INPUT (a shell command), expects it to end.
fullscreen_ends_on() {  # fullscreen_ends_on WHAT COMMAND...
  local what=$1
  shift
  start_saver /s
  if ! wait_window; then fail "/s $what: no window"; stop_saver; return; fi
  "$@"
  if wait_exit 20 && [[ $rc == 0 ]]; then ok "/s ends on $what"; else fail "/s ends on $what (exit: $rc)"; stop_saver; fi
}

key_in_saver() { xdotool windowfocus --sync "$wid" key "$1"; }

# ---- full screen

start_saver /s
if wait_window; then
  g=$(geometry "$wid")
  if [[ $g == 1024x768+0+0 ]]; then ok "/s covers the screen"; else fail "/s covers the screen ($g)"; fi
  eval "$(xdotool getmouselocation --shell)"
  x0=$X y0=$Y
  xdotool mousemove $((x0 + 3)) $((y0 + 1))
  still_running "/s ignores a move of 3 right and 1 down"
  xdotool mousemove $((x0 + 3)) $((y0 + 2))
  if wait_exit 20 && [[ $rc == 0 ]]; then ok "/s ends on 3 right and 2 down"; else fail "/s ends on 3 right and 2 down (exit: $rc)"; stop_saver; fi
else
  fail "/s: no window"
  stop_saver
fi

fullscreen_ends_on "a key" key_in_saver a
fullscreen_ends_on "the left button" xdotool click 1
fullscreen_ends_on "the right button" xdotool click 3
fullscreen_ends_on "a move of 5 to the left" xdotool mousemove_relative -- -5 0

# ---- windowed

start_saver /w
if wait_window; then
  # The X window is the client area: half the screen less the frame Wine draws itself.
  g=$(geometry "$wid")
  cw=${g%%x*} ch=${g#*x} ch=${ch%%+*}
  if ((cw > 400 && cw <= 512 && ch > 300 && ch <= 384)); then
    ok "/w opens a half-screen window ($g)"
  else
    fail "/w opens a half-screen window ($g)"
  fi
  key_in_saver space
  key_in_saver a
  key_in_saver Return
  eval "$(xdotool getmouselocation --shell)"
  xdotool mousemove 200 200 click 1 click 3 mousemove 300 250
  still_running "/w ignores keys, buttons and mouse moves"
  key_in_saver Escape
  if wait_exit 20 && [[ $rc == 0 ]]; then ok "/w ends on Escape"; else fail "/w ends on Escape (exit: $rc)"; stop_saver; fi
else
  fail "/w: no window"
  stop_saver
fi

# ---- preview, a second saver, switches that cannot run (driven from inside Wine)

for letter in p l; do
  if "${wine_run[@]}" "$driver" preview "$saver" "$letter"; then ok "/$letter preview"; else fail "/$letter preview"; fi
done
if "${wine_run[@]}" "$driver" second "$saver"; then ok "second /s"; else fail "second /s"; fi
if "${wine_run[@]}" "$driver" codes "$saver" \
    "-1|/x" "-1|/p 0" "-1|/p" "-1|/P" "-1|/l 0" "-1|/p 99999999999999999999999" \
    "-1|/p 1234567" "-1|/a" "-1|-a 0" "-1|/?"; then
  ok "exit codes of the switches"
else
  fail "exit codes of the switches"
fi

finish
