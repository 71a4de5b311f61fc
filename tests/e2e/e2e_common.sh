# Sourced by the end-to-end scripts: their verdict helpers, a scratch folder $tmp, and one
# virtual 1024x768 display for the whole run, whatever DISPLAY the caller has. Both go
# when the script exits.
failures=0
ok() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# shellcheck source=cmake/xvfb.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../cmake/xvfb.sh"
tmp=$(mktemp -d)
cleanup() {
  stop_xvfb
  rm -rf -- "$tmp"
}
trap cleanup EXIT
start_xvfb 1024x768 24 || exit 2

# The "N passed, N failed" line and the exit code of the whole script.
finish() {
  echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
  exit $((failures > 0))
}
