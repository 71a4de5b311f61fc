#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the program, its data files, and the description the X11
# screen-saver manager of Debian reads, placed and shaped as that manager's own files are.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1 source=$2
passed=0 failures=0
ok() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }

data=$prefix/share/corvelle
for f in town_en town_ru moon_256x128.bmp; do
  cmp -s "$source/resources/$f" "$data/$f" && ok "share/corvelle/$f" || fail "share/corvelle/$f missing or changed"
done
# The large texture as the installer leaves it: unpacked by the installer's decoder.
if [[ $(head -c 2 "$data/moon_2048x1024.bmp" 2>/dev/null) == BM ]] &&
   cmp -s "$build/resources/moon_2048x1024.bmp" "$data/moon_2048x1024.bmp"; then
  ok "share/corvelle/moon_2048x1024.bmp is the unpacked texture"
else
  fail "share/corvelle/moon_2048x1024.bmp missing or not the unpacked texture"
fi

# The program (its data folder is the configured prefix's, not this scratch one, so
# CORVELLE_DATA_DIR names it); --help needs no display.
if [[ -x $prefix/bin/corvelle-moon ]] &&
   CORVELLE_DATA_DIR=$data "$prefix/bin/corvelle-moon" --help | grep -q -- '-window-id'; then
  ok "bin/corvelle-moon installed and answers --help"
else
  fail "bin/corvelle-moon missing or not answering --help"
fi

# Where the manager keeps its programs' descriptions, from its own package's file list.
shipped=$(dpkg -L xscreensaver-data 2>/dev/null | grep -m1 '/config/[^/]*\.xml$')
if [[ -z $shipped ]]; then
  fail "the manager's package (xscreensaver-data) is not installed: scripts/bootstrap installs it"
else
  config_dir=${shipped%/*}            # /usr/share/xscreensaver/config
  ours=$prefix/${config_dir#/usr/}/corvelle-moon.xml
  [[ -f $ours ]] && ok "description installed beside the manager's own (${config_dir#/usr/})" \
    || fail "no $ours"
  # The manager finds a program's description by the program's name: its files are named
  # after the <screensaver name=...> they hold, under the same root element.
  root_shipped=$(xmllint --xpath 'name(/*)' "$shipped")
  name_shipped=$(xmllint --xpath 'string(/*/@name)' "$shipped")
  [[ $name_shipped == "$(basename "$shipped" .xml)" ]] || fail "the manager's own files are not named as assumed"
  if xmllint --noout "$ours" 2>"$tmp/xmllint.log"; then ok "description is well-formed"; else fail "$(cat "$tmp/xmllint.log")"; fi
  [[ $(xmllint --xpath 'name(/*)' "$ours") == "$root_shipped" ]] && ok "root element <$root_shipped>" \
    || fail "root element is not <$root_shipped>"
  [[ $(xmllint --xpath 'string(/*/@name)' "$ours") == corvelle-moon ]] && ok "named corvelle-moon, as its file" \
    || fail "name attribute is not corvelle-moon"
  # Every element kind we use is one the manager knows: used in its own descriptions or
  # named in its settings program.
  kinds=$(xmllint --xpath '//*' "$ours" | grep -o '<[a-z_]*' | tr -d '<' | sort -u)
  known=$( (cat "$config_dir"/*.xml | grep -o '<[a-z_]*' | tr -d '<'
            strings -n 3 "$(command -v xscreensaver-settings)") | sort -u)
  unknown=$(comm -23 <(echo "$kinds") <(echo "$known"))
  [[ -z $unknown ]] && ok "only elements the manager's descriptions use" || fail "unknown elements: $unknown"
  # It runs the program with the command's arguments on its own window (--root).
  [[ $(xmllint --xpath 'string(/*/command/@arg)' "$ours") == --root ]] && ok "started with --root" \
    || fail "command is not --root"
fi

echo "$passed passed, $failures failed"
exit $((failures > 0))
