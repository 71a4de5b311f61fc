#!/usr/bin/env bash
# corvelle-pack and corvelle-citydb as a user meets them: --help on standard output with
# exit code 0, --version, a bad command line refused with the usage on standard error,
# and a missing file named as such.
#   pack_citydb_cli_test.sh PACK-TOOL CITYDB-TOOL
set -u
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT

for tool in "$1" "$2"; do
  name=$(basename -- "$tool")
  out=$("$tool" --help 2>"$tmp/err"); rc=$?
  [[ $rc == 0 && $out == usage:* && ! -s $tmp/err ]] || fail "$name --help: rc $rc, '$out'"
  out=$("$tool" --version); rc=$?
  [[ $rc == 0 && $out == "$name 1.4" ]] || fail "$name --version: rc $rc, '$out'"
  out=$("$tool" --bogus 2>"$tmp/err"); rc=$?
  [[ $rc == 2 && -z $out && $(<"$tmp/err") == usage:* ]] || fail "$name --bogus: rc $rc, '$out'"
done

missing=$tmp/no-such.pack
while read -r label; do
  case $label in
    decode) args=("$1" decode "$missing" "$tmp/out.bmp") ;;
    encode) args=("$1" encode "$missing" "$tmp/out.pack") ;;
    decode-stream) args=("$1" decode-stream "$missing" "$tmp/out") ;;
    dump) args=("$2" dump "$missing" 1251) ;;
    build) args=("$2" build "$missing" "$missing" 1251 "$tmp/out") ;;
  esac
  out=$("${args[@]}" 2>"$tmp/err"); rc=$?
  err=$(<"$tmp/err")
  [[ $rc == 1 ]] || fail "$label of a missing file exited $rc"
  [[ $err == *"$missing"*"No such file or directory"* ]] || fail "$label: '$err'"
  [[ -z $out ]] || fail "$label wrote to standard output: '$out'"
  [[ ! -e $tmp/out.bmp && ! -e $tmp/out.pack && ! -e $tmp/out ]] || fail "$label left an output file"
done <<'CASES'
decode
encode
decode-stream
dump
build
CASES

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
