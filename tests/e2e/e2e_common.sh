# Sourced by the end-to-end scripts: their verdict helpers, a scratch folder $tmp, and one
# virtual 1024x768 display for the whole run, whatever DISPLAY the caller has. Both go
# when the script exits.
failures=0
ok() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n $xvfb_pid ]] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  rm -rf -- "$tmp"
}
trap cleanup EXIT
mkfifo "$tmp/display"
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
  3>"$tmp/display" </dev/null >/dev/null 2>"$tmp/xvfb.log" &
xvfb_pid=$!
read -r -t 20 display <"$tmp/display" || { echo "Xvfb did not start"; cat "$tmp/xvfb.log"; exit 2; }
export DISPLAY=":$display"

# The "N passed, N failed" line and the exit code of the whole script.
finish() {
  echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
  exit $((failures > 0))
}
