#!/usr/bin/env bash
# What scripts/package put in dist/, checked as a user would get it:
#   check_dist.sh DIST RELEASE-TREE
# no debugging sections and no path of the build machine in either program, the checksums
# right, the version resources and the installer's saver read back under Wine (the release
# tree's version_win_tests), and the whole install driven through the packaged installer.
set -uo pipefail
dist=$(realpath -- "$1") tree=$(realpath -- "$2")
root=$(cd -- "$(dirname -- "$0")/../.." && pwd)
wine_run=("$root/cmake/wine-run" --prefix "$tree/wineprefix")
shipped=(setup_corvelle.exe Corvelle.scr)
passed=0 failures=0
ok() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

for f in "${shipped[@]}"; do
  [[ -f $dist/$f ]] || { fail "$f missing from $dist"; continue; }
  sections=$(x86_64-w64-mingw32-objdump -h "$dist/$f" | awk '$2 ~ /^\.debug/ {print $2}' | tr '\n' ' ')
  [[ -z $sections ]] && ok "$f: no debugging sections" || fail "$f: debugging sections $sections"
  paths=$(strings -a "$dist/$f" | grep -F -e "$root" -e "$tree" | head -n 3)
  [[ -z $paths ]] && ok "$f: no build path inside" || fail "$f: build paths inside: $paths"
done

# The test build's seam (tests/e2e/refuse_setting_seam.cpp) must never ship.
strings -a "$dist/setup_corvelle.exe" | grep -q CORVELLE_REFUSE_SETTING \
  && fail "setup_corvelle.exe carries the test build's seam" || ok "setup_corvelle.exe carries no test seam"

listed=$(awk '{print $2}' "$dist/SHA256SUMS" 2>/dev/null | sort | tr '\n' ' ')
[[ $listed == "Corvelle.scr setup_corvelle.exe " ]] && ok "SHA256SUMS lists both programs" \
  || fail "SHA256SUMS lists: '$listed'"
(cd -- "$dist" && sha256sum --quiet -c SHA256SUMS) && ok "SHA256SUMS matches the files" \
  || fail "SHA256SUMS does not match the files"

if CORVELLE_TEST_SAVER=$dist/Corvelle.scr CORVELLE_TEST_SETUP=$dist/setup_corvelle.exe \
    "${wine_run[@]}" "$tree/bin/version_win_tests.exe" --gtest_brief=1; then
  ok "version resources and the installer's saver"
else
  fail "version resources or the installer's saver (version_win_tests)"
fi

bin=$tree/bin
if "$root/tests/e2e/setup_e2e.sh" "$dist/setup_corvelle.exe" "$bin/setup_corvelle_test.exe" \
    "$bin/setup_e2e_driver.exe" "$bin/rundll32_standin.exe" "$dist/Corvelle.scr" \
    "$root/resources" "$root/cmake/wine-run"; then
  ok "end-to-end install with the packaged installer"
else
  fail "end-to-end install with the packaged installer (setup_e2e.sh)"
fi

echo "$passed passed, $failures failed"
exit $((failures > 0))
