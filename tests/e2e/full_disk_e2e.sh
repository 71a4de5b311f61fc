#!/usr/bin/env bash
# The installer on a drive too small for it, under Wine: a small tmpfs mapped as drive X:.
#   full_disk_e2e.sh SETUP TEST-SETUP DRIVER RUNDLL32-STANDIN WINE-RUN
# Three sizes of the drive: too small for setup's copy of itself, for the pack, and for the
# image. Setup checks the room before it copies and writes nothing; the test build's
# CORVELLE_SETUP_SKIP_SPACE_CHECK=1 lets it run into the full drive instead, as when another
# program fills it meanwhile. Either way: "Setup is not complete" naming the drive, exit
# code 1, no temporary or partial file, no entry that cannot run, and an earlier install's
# settings and entry as they were. With room made, the same install completes.
# Mounting needs root; where it is refused the test is skipped (exit code 77).
set -uo pipefail

if [[ -z ${CORVELLE_OWN_MOUNTS:-} ]]; then
  # A mount namespace of the script's own: the drive goes with it, however the script ends.
  if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skipped: no mount namespace can be made here (mounting a small drive needs root)"
    exit 77
  fi
  CORVELLE_OWN_MOUNTS=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

setup=$1 test_build=$2 driver=$3 standin=$4 wine_run_script=$5
source "$(dirname -- "$0")/e2e_common.sh"

# Mounted before the prefix's wineserver starts, so that it sees the drive's own files.
small=$tmp/small
mkdir "$small"
if ! mount -t tmpfs -o size=64k tmpfs "$small" 2>"$tmp/mount.log"; then
  echo "skipped: a small drive cannot be mounted here: $(cat "$tmp/mount.log")"
  exit 77
fi
trap 'umount -l "$small" 2>/dev/null; cleanup' EXIT

source "$(dirname -- "$0")/installer_prefix.sh"
cp "$test_build" "$drive/setup/setup_corvelle_test.exe"
ln -s "$small" "$prefix/dosdevices/x:"
test_setup='C:\setup\setup_corvelle_test.exe'
installed=(license.txt moon_2048x1024.bmp moon_256x128.bmp readme.txt setup_corvelle.exe town_en town_ru)

# Sizes in kilobytes (whole pages), from the test build, which copies itself first. The
# pack goes third in the folder, after the two city lists; the image, 2 MB, last.
own_kb=$((($(stat -c %s "$test_build") + 4095) / 4096 * 4))
declare -A size_kb=(
  [setup\'s copy]=$((own_kb / 2))
  [the pack]=$((own_kb + 64))
  [the image]=$((own_kb + 1024))
)
room_kb=$((own_kb + 3072))
resize() { mount -o remount,size="$1k" "$small"; }

listing() { (cd "$1" 2>/dev/null && LC_ALL=C ls -A | tr '\n' ' '); }
nothing_on_the_drive() {  # nothing_on_the_drive WHAT
  local left
  left=$(cd "$small" && find . -mindepth 1 | tr '\n' ' ')
  [[ -z $left ]] && ok "$1: nothing on X:" || fail "$1: left on X: $left"
}
# This user's settings and the installed programs' entry, as the registry lists them.
registry_state() {
  "${wine_run[@]}" reg query 'HKCU\Software\Brindlecote\Corvelle\Setting' 2>&1 | tr -d '\r'
  "${wine_run[@]}" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvelle 3D' 2>&1 | tr -d '\r'
}
as_before() {  # as_before WHAT: settings and entry of the earlier install unchanged
  local now
  now=$(registry_state)
  [[ $now == "$earlier" ]] && ok "$1: the earlier install's settings and entry as they were" \
    || fail "$1: settings and entry now: $(diff <(echo "$earlier") <(echo "$now") | tr '\n' '|')"
}

# ---- the drive really fills, and its free space is what Wine reports
resize "${size_kb[the image]}"
scenario "X: fills at ${size_kb[the image]} KB" fill 'X:\' "${size_kb[the image]}"

# ---- an earlier, working install on C:
scenario "earlier install on C:" silent 0 'C:\setup\setup_corvelle.exe /S' 'Setup is complete'
earlier=$(registry_state)
[[ $earlier == *'C:\Program Files\Corvelle 3D\town_en'* && $earlier == *InstallLocation* ]] \
  || fail "no earlier install to keep: $earlier"

for what in "setup's copy" "the pack" "the image"; do
  resize "${size_kb[$what]}"
  scenario "too small for $what (${size_kb[$what]} KB): checked before copying" silent 1 \
    "$test_setup /S /D=X:\\Corvelle" 'Setup is not complete' 'Not enough space on drive X:. Setup needs ' \
    '!Setup is complete'
  nothing_on_the_drive "checked, too small for $what"
  as_before "checked, too small for $what"
  CORVELLE_SETUP_SKIP_SPACE_CHECK=1 scenario "too small for $what: filled while copying" silent 1 \
    "$test_setup /S /D=X:\\Corvelle" 'Setup is not complete' 'Not enough space on drive X:.' '!Setup needs' \
    '!Setup is complete'
  nothing_on_the_drive "filled, too small for $what"
  as_before "filled, too small for $what"
done

# ---- in Russian
scenario "too small, in Russian" silent 1 "$test_setup /S /D=X:\\Corvelle /LANG=ru" \
  'Установка программы не была завершена' 'Недостаточно места на диске X:. Программе установки нужно там ' \
  ' МБ, свободно '
nothing_on_the_drive "in Russian"

# ---- with the window: the end message names the drive and the room needed
scenario "too small for the image, with the window" fail "$test_setup" 'X:\Corvelle' drive-full=X:
nothing_on_the_drive "with the window"
as_before "with the window"

# ---- a first install that fills the drive at the pack: the files written are whole, the
# settings may name files that are not there, the entry runs the uninstaller there
scenario "the earlier install removed" silent 0 @quiet 'Corvelle 3D Screensaver was removed.'
resize "${size_kb[the pack]}"
CORVELLE_SETUP_SKIP_SPACE_CHECK=1 scenario "first install, filled at the pack" silent 1 \
  "$test_setup /S /D=X:\\Corvelle" 'Setup is not complete' 'Not enough space on drive X:.'
scenario "nothing half-written under a whole name" whole "$test_setup" 'X:\Corvelle'
got=$(listing "$small/Corvelle")
[[ $got == 'setup_corvelle.exe town_en town_ru ' ]] && ok "written before the drive was full: $got" \
  || fail "on X: after the first install: '$got'"

# ---- room made: the same install completes over what the failed one left
resize "$room_kb"
scenario "room made: the same install" silent 0 "$test_setup /S /D=X:\\Corvelle" 'Setup is complete: X:\Corvelle'
scenario "installed whole" whole "$test_setup" 'X:\Corvelle'
got=$(listing "$small/Corvelle") want=$(printf '%s ' "${installed[@]}")
[[ $got == "$want" ]] && ok "installed on X: $got" || fail "on X: '$got', want '$want'"

WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
finish
