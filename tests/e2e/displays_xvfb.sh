#!/usr/bin/env bash
# Runs a command on a virtual display of its own: displays_xvfb.sh WxHxDEPTH COMMAND [ARGS...]
# (e.g. 1024x768x8 for a palettized screen, 2048x1536x24 for a large one). The display goes
# when the command ends; the command's exit code is the script's.
set -uo pipefail
screen=$1
shift

tmp=$(mktemp -d) || exit 2
xvfb_pid=""
cleanup() {
  [[ -n $xvfb_pid ]] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  rm -rf -- "$tmp"
}
trap cleanup EXIT
mkfifo "$tmp/display"
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp \
  3>"$tmp/display" </dev/null >/dev/null 2>"$tmp/xvfb.log" &
xvfb_pid=$!
read -r -t 20 display <"$tmp/display" || { echo "Xvfb did not start"; cat "$tmp/xvfb.log"; exit 2; }
export DISPLAY=":$display"

"$@"
