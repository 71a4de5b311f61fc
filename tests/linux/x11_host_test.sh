#!/usr/bin/env bash
# The Linux window host on a virtual display with Mesa: drawing into a window made by a
# stand-in manager (with and without a depth-capable visual), following its size, ending on
# SIGTERM/SIGINT, on the window's destruction and on the window manager's close; the root
# window and a window of its own; a missing window and bad switches.
#   x11_host_test.sh PROBE TEST_WINDOW
set -uo pipefail
probe=$1 test_window=$2
e2e_screen=640x480
# shellcheck source=tests/e2e/e2e_common.sh
source "$(dirname -- "$0")/../e2e/e2e_common.sh"

blue='srgb(0,0,255)' yellow='srgb(255,255,0)'
helper_pid="" probe_pid=""
stop_all() {
  exec 7>&- 2>/dev/null
  for p in $probe_pid $helper_pid; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  cleanup
}
trap stop_all EXIT

# wait_for FILE REGEX: up to 20 s for a line of FILE to match.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    grep -Eq -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# pixels "X,Y ...": the colours of those screen pixels now, space-separated.
pixels() {
  local format="" p
  for p in $1; do format+="%[pixel:p{$p}] "; done
  xwd -root -silent | convert xwd:- -format "$format" info:
}

# expect_pixels WHAT "X,Y ..." "COLOUR ...": a few frames later, those pixels have those colours.
expect_pixels() {
  local what=$1 got i
  for ((i = 0; i < 30; i++)); do
    got=$(pixels "$2")
    [[ $got == "$3 " ]] && { ok "$what"; return; }
    sleep 0.2
  done
  fail "$what: $got, wanted $3"
}

# start_helper X Y W H depth|nodepth: the manager's window; its id in $window.
start_helper() {
  rm -f "$tmp/helper.in" "$tmp/helper.out"
  mkfifo "$tmp/helper.in"
  "$test_window" "$@" <"$tmp/helper.in" >"$tmp/helper.out" &
  helper_pid=$!
  exec 7>"$tmp/helper.in"
  wait_for "$tmp/helper.out" '^window ' || { fail "the test window did not appear"; return 1; }
  window=$(awk '/^window/ {print $2}' "$tmp/helper.out")
}
helper() {  # helper COMMAND: sends it and waits for its "ok"
  local n
  n=$(grep -c '^ok' "$tmp/helper.out")
  echo "$*" >&7
  for ((i = 0; i < 100; i++)); do (($(grep -c '^ok' "$tmp/helper.out") > n)) && return; sleep 0.1; done
  fail "the test window did not do: $*"
}
stop_helper() {
  exec 7>&-
  wait "$helper_pid" 2>/dev/null
  helper_pid=""
}

start_probe() {  # start_probe ARGS...: output in $tmp/probe.out
  "$probe" "$@" >"$tmp/probe.out" 2>&1 &
  probe_pid=$!
}
# ends_within SECONDS WHAT: the probe ends by then with status 0 and says why.
ends_within() {
  local limit=$1 what=$2 i status
  for ((i = 0; i < limit * 20; i++)); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$probe_pid" 2>/dev/null; then
    fail "$what: still running after ${limit}s"
    kill -KILL "$probe_pid"
  fi
  wait "$probe_pid"
  status=$?
  probe_pid=""
  if ((status == 0)); then ok "$what (exit 0, $(grep '^end:' "$tmp/probe.out"))"; else fail "$what: exit $status: $(cat "$tmp/probe.out")"; fi
}

for visual in depth nodepth; do
  # The window at 20,30, 300x200: the middle half of it is yellow, its edge blue.
  start_helper 20 30 300 200 "$visual" || continue
  start_probe -window-id "$window"
  if [[ $visual == depth ]]; then kind="given window"; else kind="child window"; fi
  wait_for "$tmp/probe.out" "^drawing $kind" && ok "$visual: draws into the $kind" \
    || fail "$visual: not drawing into the $kind: $(cat "$tmp/probe.out")"
  expect_pixels "$visual: the picture fills the window" "170,130 25,35 315,225 330,240" \
    "$yellow $blue $blue srgb(0,0,0)"
  helper resize 500 400
  wait_for "$tmp/probe.out" '^size 500x400' && ok "$visual: the new size is seen" || fail "$visual: size not followed"
  expect_pixels "$visual: the picture follows the new size" "270,230 470,380 515,425" "$yellow $blue $blue"
  if [[ $visual == depth ]]; then
    kill -TERM "$probe_pid"
    ends_within 1 "$visual: SIGTERM ends it within a second"
  else
    helper destroy
    ends_within 5 "$visual: destroying the window ends it"
    grep -q '^end: window gone' "$tmp/probe.out" || fail "$visual: no 'window gone' at the end"
  fi
  stop_helper
done

# The parent destroyed while drawing directly into it.
start_helper 0 0 200 200 depth && {
  start_probe -window-id "$window"
  wait_for "$tmp/probe.out" '^size 200x200' || fail "direct: no first frame"
  helper destroy
  ends_within 5 "direct: destroying the window ends it"
  stop_helper
}

# Its own window: drawn, closed by the window manager's message; then SIGINT.
start_probe -window
wait_for "$tmp/probe.out" '^size 320x240' || fail "own window: no first frame"
expect_pixels "own window: drawn at 0,0" "160,120 5,5" "$yellow $blue"
own=$(xdotool search --name '^Corvelle$' | head -1)
start_helper 600 0 10 10 depth && {
  helper close "$(printf '0x%x' "$own")"
  ends_within 5 "own window: the window manager's close ends it"
  grep -q '^end: window closed' "$tmp/probe.out" || fail "own window: no 'window closed' at the end"
  stop_helper
}
start_probe
wait_for "$tmp/probe.out" '^size 320x240' || fail "own window by default: no first frame"
kill -INT "$probe_pid"
ends_within 1 "SIGINT ends it within a second"

# The root window: the whole screen.
start_probe -root
wait_for "$tmp/probe.out" '^size 640x480' || fail "root: no first frame"
expect_pixels "root: the picture fills the screen" "320,240 5,5 635,475" "$yellow $blue $blue"
kill -TERM "$probe_pid"
ends_within 1 "root: SIGTERM ends it"

# Failures that are reported, never a crash.
"$probe" -window-id 0x1fffff0 >"$tmp/probe.out" 2>&1
status=$?
[[ $status == 1 ]] && grep -q 'does not exist' "$tmp/probe.out" && ok "a missing window is reported (exit 1)" \
  || fail "missing window: exit $status: $(cat "$tmp/probe.out")"
for args in "-window-id" "-window-id 0" "-window-id junk" "--bogus"; do
  # shellcheck disable=SC2086
  "$probe" $args >"$tmp/probe.out" 2>&1
  status=$?
  [[ $status == 2 ]] && grep -q '^usage:' "$tmp/probe.out" && ok "'$args': usage, exit 2" \
    || fail "'$args': exit $status: $(cat "$tmp/probe.out")"
done
DISPLAY=:99999 "$probe" >"$tmp/probe.out" 2>&1
status=$?
[[ $status == 1 ]] && grep -q 'cannot open the X display' "$tmp/probe.out" && ok "no display: reported, exit 1" \
  || fail "no display: exit $status: $(cat "$tmp/probe.out")"

finish
