#!/usr/bin/env bash
# The uninstaller and the install without a window, under Wine in a fresh prefix, driven as
# Programs and Features and an administrator's script would (setup_e2e_driver):
#   uninstall_e2e.sh SETUP DRIVER RUNDLL32-STANDIN WINE-RUN
set -uo pipefail

setup=$1 driver=$2 standin=$3 wine_run_script=$4
source "$(dirname -- "$0")/e2e_common.sh"
source "$(dirname -- "$0")/installer_prefix.sh"

installed=(license.txt moon_2048x1024.bmp moon_256x128.bmp readme.txt setup_corvelle.exe town_en town_ru)
desktop='HKCU\Control Panel\Desktop'

# Every file and folder of the prefix's drive but the temporary folder, one per line.
snapshot() { (cd "$drive" && find . -path './users/*/Temp' -prune -o -print | LC_ALL=C sort); }
# Lines of the exported HKCU\Software and HKLM\Software that name the maker or the saver.
ours_in_registry() {
  local key n=0
  for key in 'HKEY_CURRENT_USER\Software' 'HKEY_LOCAL_MACHINE\Software'; do
    n=$((n + 1))
    "${wine_run[@]}" regedit /E "Z:${tmp//\//\\}\\export$n.reg" "$key" >/dev/null 2>&1
    iconv -f UTF-16LE -t UTF-8 "$tmp/export$n.reg" | grep -ai 'corvelle\|brindlecote'
  done
}
screen_saver() {
  "${wine_run[@]}" reg query "$desktop" /v SCRNSAVE.EXE 2>/dev/null | tr -d '\r' | awk '/SCRNSAVE.EXE/ { print $3 }'
}
listing() { (cd "$1" 2>/dev/null && LC_ALL=C ls -A | tr '\n' ' '); }
expect_listing() {  # expect_listing WHAT FOLDER NAME...
  local what=$1 folder=$2 got want
  shift 2
  got=$(listing "$folder") want=$(printf '%s ' "$@")
  [[ $got == "$want" ]] && ok "$what: ${want:-nothing}" || fail "$what: '$got', want '$want'"
}
temp_copies() { compgen -G "$drive/users/*/Temp/corvelle_uninstall_*.tmp"; }

before=$(snapshot)
[[ -z $(ours_in_registry) ]] && ok "a fresh prefix: nothing of ours in the registry" || fail "the registry names us before any install"

# ---- the dialog's install in Russian, our saver selected, a file of the user's beside ours;
# uninstalled through the entry's command, which asks in the stored language
scenario "install (Russian)" complete 'C:\setup\setup_corvelle.exe' "" 'C:\windows\system32\handover.txt' ru
folder="$drive/Program Files/Corvelle 3D"
expect_listing "installed" "$folder" "${installed[@]}"
cmp -s "$setup" "$folder/setup_corvelle.exe" && ok "the installer keeps a copy of itself" || fail "no copy of the installer"
scenario "entry in the installed programs" entry 'C:\Program Files\Corvelle 3D'
"${wine_run[@]}" reg add "$desktop" /v SCRNSAVE.EXE /d 'C:\WINDOWS\SYSTEM32\CORVELLE.SCR' /f >/dev/null 2>&1
echo "my own notes" >"$folder/notes.txt"
scenario "uninstall declined" uninstall ru no
expect_listing "nothing removed after No" "$folder" license.txt moon_2048x1024.bmp moon_256x128.bmp notes.txt \
  readme.txt setup_corvelle.exe town_en town_ru
scenario "uninstall (Russian)" uninstall ru yes notes.txt
after=$(snapshot)
added=$(comm -13 <(echo "$before") <(echo "$after") | tr '\n' '|')
removed=$(comm -23 <(echo "$before") <(echo "$after") | tr '\n' '|')
want='./Program Files/Corvelle 3D|./Program Files/Corvelle 3D/notes.txt|./windows/system32/handover.txt|'
[[ $added == "$want" && -z $removed ]] && ok "left on disk: the user's file in its folder, the test's hand-over record" \
  || fail "left on disk: added '$added', removed '$removed'"
ours=$(ours_in_registry)
[[ -z $ours ]] && ok "nothing of ours in the registry" || fail "in the registry: $ours"
[[ -z $(screen_saver) ]] && ok "our screen saver unset" || fail "screen saver still '$(screen_saver)'"
copy=$(temp_copies)
pending=$("${wine_run[@]}" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
  /v PendingFileRenameOperations 2>/dev/null | tr -d '\r')
[[ -n $copy && $pending == *"\\Temp\\$(basename "$copy")"* ]] \
  && ok "the running uninstaller moved to the temporary folder, deleted at the restart" \
  || fail "uninstaller's copy: '$copy', pending: '$pending'"

# ---- without a window: Russian, a deep folder with blanks, any order of the switches; the
# city file edited; another maker's saver selected; removed with the entry's quiet command
rm -f "$handover"
deep='C:\deep\one two\three\four five\six\Corvelle 3D'
scenario "silent install (Russian, deep folder)" silent 0 \
  "C:\\setup\\setup_corvelle.exe /LANG=ru /S /D=\"$deep\"" "Установка программы завершена: $deep"
folder="$drive/deep/one two/three/four five/six/Corvelle 3D"
expect_listing "installed" "$folder" "${installed[@]}"
scenario "settings in Russian" settings "$deep" ru
scenario "entry" entry "$deep"
[[ ! -e $handover ]] && ok "no hand-over without a window" || fail "hand-over from a silent install"
[[ -z $(temp_copies) ]] && ok "the next start of setup removed the uninstaller's temporary copy" \
  || fail "temporary copy left: $(temp_copies)"
"${wine_run[@]}" reg add "$desktop" /v SCRNSAVE.EXE /d 'C:\windows\system32\other.scr' /f >/dev/null 2>&1
echo "Home;55.75;37.62;3" >>"$folder/town_en"
cp "$folder/town_en" "$tmp/edited"
scenario "quiet uninstall" silent 0 @quiet "Заставка Corvelle 3D удалена." "    town_en"
expect_listing "only the edited city file left" "$folder" town_en
cmp -s "$tmp/edited" "$folder/town_en" && ok "the edited city file unchanged" || fail "the edited city file changed"
[[ ! -e $sys/Corvelle.scr ]] && ok "saver removed" || fail "saver left"
[[ $(screen_saver) == 'C:\windows\system32\other.scr' ]] && ok "another saver stays selected" \
  || fail "screen saver now '$(screen_saver)'"
ours=$(ours_in_registry)
[[ -z $ours ]] && ok "nothing of ours in the registry" || fail "in the registry: $ours"

# ---- a partly removed install: files and settings already gone; removed by the downloaded
# installer, not the copy in the folder (no language stored: the system's, English). The
# user's file of the first install goes first, so that the folder can go.
scenario "silent install (default folder)" silent 0 'C:\setup\setup_corvelle.exe /S' \
  'Setup is complete: C:\Program Files\Corvelle 3D'
folder="$drive/Program Files/Corvelle 3D"
rm -f "$folder/notes.txt" "$folder/town_ru" "$folder/moon_2048x1024.bmp" "$sys/Corvelle.scr"
"${wine_run[@]}" reg delete 'HKCU\Software\Brindlecote' /f >/dev/null 2>&1
scenario "uninstall of a partly removed install" silent 0 'C:\setup\setup_corvelle.exe /uninstall /S' \
  'Corvelle 3D Screensaver was removed.'
[[ ! -e $folder ]] && ok "folder removed" || fail "folder left: $(listing "$folder")"
[[ -f $drive/setup/setup_corvelle.exe ]] && ok "the downloaded installer untouched" || fail "the downloaded installer removed"
ours=$(ours_in_registry)
[[ -z $ours ]] && ok "nothing of ours in the registry" || fail "in the registry: $ours"

# ---- an install that failed half-way can be removed: the entry and the uninstaller come
# before the first file (the saver's place is taken by a directory)
mkdir "$sys/Corvelle.scr"
scenario "silent install, the saver cannot be written" silent 1 'C:\setup\setup_corvelle.exe /S /D=C:\failed' \
  "Can't write file Corvelle.scr" 'Setup is not complete'
expect_listing "written before the failure" "$drive/failed" setup_corvelle.exe
scenario "quiet uninstall of the failed install" silent 0 @quiet 'Corvelle 3D Screensaver was removed.'
[[ ! -e $drive/failed ]] && ok "its folder removed" || fail "its folder left: $(listing "$drive/failed")"
[[ -d $sys/Corvelle.scr ]] && ok "a directory in the saver's place is not ours: left" || fail "the directory was removed"
rmdir "$sys/Corvelle.scr"

# ---- installs that cannot be done, and switches not understood
: >"$drive/blocker"
scenario "folder cannot be created" silent 1 'C:\setup\setup_corvelle.exe /S /D=C:\blocker\Corvelle' \
  'Setup is not complete'
! "${wine_run[@]}" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvelle 3D' >/dev/null 2>&1 \
  && ok "no entry when nothing was written" || fail "an entry without files"
scenario "folder too long" silent 3 "C:\\setup\\setup_corvelle.exe /S /D=C:\\$(printf 'd%.0s' {1..240})" \
  'The folder path is too long'
scenario "folder outside the code page" silent 3 'C:\setup\setup_corvelle.exe /S "/D=C:\Луна"' \
  'The folder name has characters that this system cannot use'
scenario "switches not understood" silent 2 'C:\setup\setup_corvelle.exe /S /LANG=de' '/LANG takes en or ru' 'usage:'

WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
finish
