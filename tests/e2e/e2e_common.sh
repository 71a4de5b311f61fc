# Sourced by the end-to-end scripts: their verdict helpers, a scratch folder $tmp, a
# screenshot of a running saver, and one virtual display for the whole run, whatever
# DISPLAY the caller has: 1024x768 unless the script sets e2e_screen (WIDTHxHEIGHT) first.
# Display and folder go when the script exits.
passed=0 failures=0
ok() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# shellcheck source=cmake/xvfb.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../cmake/xvfb.sh"
tmp=$(mktemp -d)
cleanup() {
  stop_xvfb
  rm -rf -- "$tmp"
}
trap cleanup EXIT
start_xvfb "${e2e_screen:-1024x768}" 24 || exit 2

# The scene's background.
sky='srgb(5,10,30)'

# shoot_saver PNG "X,Y X,Y" COMMAND...: runs the saver COMMAND in the background, saves the
# screen to PNG once one of the probe pixels shows the sky and a second more has passed,
# then ends the saver with a mouse move and waits for it.
shoot_saver() {
  local png=$1 probe format="" name i pid
  for probe in $2; do format+="%[pixel:p{$probe}] "; done
  shift 2
  name=${png##*/}
  name=${name%.png}
  xdotool mousemove 1 1
  "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  # The host paints black until the first frame clears to the sky colour.
  for ((i = 0; i < 300; i++)); do
    xwd -root -silent | convert xwd:- "$png" 2>/dev/null
    [[ $(convert "$png" -format "$format" info:) == *"$sky"* ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  sleep 1  # a few frames more: the credit line and the stars' twinkle move on
  xwd -root -silent | convert xwd:- "$png"
  xdotool mousemove 400 400
  sleep 0.3
  xdotool mousemove 600 500
  for ((i = 0; i < 300; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$name: the saver did not end on a mouse move"; }
  wait "$pid" 2>/dev/null
}

# The "N passed, N failed" line and the exit code of the whole script.
finish() {
  echo "$passed passed, $failures failed"
  exit $((failures > 0))
}
