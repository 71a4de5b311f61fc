#!/usr/bin/env bash
# An install killed at any moment, under Wine: the test build is held at a moment of the
# install (CORVELLE_SETUP_HOLD) and killed there from outside, as a crash or a power cut
# would end it; once through its window, once without.
#   install_killed_e2e.sh SETUP TEST-SETUP DRIVER RUNDLL32-STANDIN WINE-RUN
# After each kill nothing half-written lies under a whole file's name or is named by the
# settings or the entry; the entry's uninstaller, when there is an entry, removes what is
# there; and the next install completes over what a killed one left.
set -uo pipefail

setup=$1 test_build=$2 driver=$3 standin=$4 wine_run_script=$5
source "$(dirname -- "$0")/e2e_common.sh"
source "$(dirname -- "$0")/installer_prefix.sh"
cp "$test_build" "$drive/setup/setup_corvelle_test.exe"
test_setup='C:\setup\setup_corvelle_test.exe'
target='C:\Killed' folder=$drive/Killed
installed=(license.txt moon_2048x1024.bmp moon_256x128.bmp readme.txt setup_corvelle.exe town_en town_ru)

has_entry() {
  "${wine_run[@]}" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvelle 3D' >/dev/null 2>&1
}
listing() { (cd "$1" 2>/dev/null && LC_ALL=C ls -A | tr '\n' ' '); }

for point in after-settings copying unpacking unpacked; do
  scenario "killed $point (window)" kill "$point" "$test_setup" "$target" window
  echo "    left: $(listing "$folder")"
  scenario "killed $point: nothing half-written taken for whole" whole "$test_setup" "$target" killed
  if has_entry; then
    scenario "killed $point: the entry's uninstaller" silent 0 @quiet 'Corvelle 3D Screensaver was removed.'
    [[ ! -e $folder && ! -e $sys/Corvelle.scr ]] && ok "killed $point: removed, folder and saver" \
      || fail "killed $point: left after removal: $(listing "$folder")"
  else
    [[ ! -e $folder ]] && ok "killed $point: no entry, and nothing on disk to remove" \
      || fail "killed $point: no entry for $(listing "$folder")"
  fi

  scenario "killed $point (no window)" kill "$point" "$test_setup" "$target" silent
  scenario "killed $point: nothing half-written taken for whole" whole "$test_setup" "$target" killed
  scenario "the next install after $point" silent 0 "$test_setup /S /D=$target" "Setup is complete: $target"
  scenario "installed whole after $point" whole "$test_setup" "$target"
  got=$(listing "$folder") want=$(printf '%s ' "${installed[@]}")
  [[ $got == "$want" ]] && ok "installed after $point: $got" || fail "after $point: '$got', want '$want'"
  # The next round starts from nothing installed.
  "${wine_run[@]}" "$folder/setup_corvelle.exe" /uninstall /S >/dev/null 2>&1
  "${wine_run[@]}" reg delete 'HKCU\Software\Brindlecote' /f >/dev/null 2>&1
done

WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
finish
