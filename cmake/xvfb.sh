# shellcheck shell=bash
# Sourced by the scripts that need a virtual screen of their own:
#   start_xvfb WIDTHxHEIGHT DEPTH   starts Xvfb on a free display and exports DISPLAY; on failure
#                                   says why on stderr and returns non-zero
#   stop_xvfb                       stops it again; does nothing when none runs
# The server goes with the shell that started it, even when that shell is killed outright.
xvfb_pid=""

start_xvfb() {
  local size=${1:-} depth=${2:-}
  if [[ ! $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ || ! $depth =~ ^[1-9][0-9]*$ ]]; then
    echo "start_xvfb: usage: start_xvfb WIDTHxHEIGHT DEPTH" >&2
    return 2
  fi
  local dir display=""
  dir=$(mktemp -d) || return 2
  if ! mkfifo "$dir/display"; then
    rm -rf -- "$dir"
    return 2
  fi
  # Xvfb picks a free display itself and writes its number once it accepts connections;
  # pdeathsig ties it to this shell.
  setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 "${size}x$depth" -nolisten tcp \
    3>"$dir/display" </dev/null >/dev/null 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  read -r -t 20 display <"$dir/display" || true
  if [[ ! $display =~ ^[0-9]+$ ]]; then
    echo "${0##*/}: Xvfb did not start a ${size}x$depth screen:" >&2
    cat "$dir/xvfb.log" >&2
    stop_xvfb
    rm -rf -- "$dir"
    return 2
  fi
  rm -rf -- "$dir"
  export DISPLAY=":$display"
}

stop_xvfb() {
  [[ -n $xvfb_pid ]] || return 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}
