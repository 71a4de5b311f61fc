#!/usr/bin/env bash
# The installer under Wine, driven through its real dialogs (setup_e2e_driver) in a fresh
# prefix, and then the saver it installed:
#   setup_e2e.sh SETUP TEST-SETUP DRIVER RUNDLL32-STANDIN SAVER RESOURCES WINE-RUN
# CORVELLE_SETUP_SHOTS=DIR also saves both dialogs in both languages as PNG files there.
set -uo pipefail

setup=$1 test_build=$2 driver=$3 standin=$4 saver=$5 resources=$6 wine_run_script=$7
source "$(dirname -- "$0")/e2e_common.sh"

source "$(dirname -- "$0")/installer_prefix.sh"
cp "$test_build" "$drive/setup/setup_corvelle_test.exe"
settings='HKCU\Software\Brindlecote\Corvelle\Setting'
payload=(town_en town_ru moon_256x128.bmp readme.txt license.txt)

# installed_files FOLDER: every payload file equal to its source, the image equal to the
# unpacked shipped pack, the installer's copy of itself, and nothing else (no pack, no
# temporary file).
installed_files() {
  local folder=$1 f bad=0 names
  for f in "${payload[@]}"; do cmp -s "$resources/$f" "$folder/$f" || { fail "$folder/$f differs from resources/$f"; bad=1; }; done
  cmp -s "$tmp/expected.bmp" "$folder/moon_2048x1024.bmp" || { fail "$folder: the image is not the unpacked pack"; bad=1; }
  cmp -s "$setup" "$folder/setup_corvelle.exe" || { fail "$folder: no copy of the installer"; bad=1; }
  names=$(cd "$folder" && LC_ALL=C ls -A | tr '\n' ' ')
  [[ $names == 'license.txt moon_2048x1024.bmp moon_256x128.bmp readme.txt setup_corvelle.exe town_en town_ru ' ]] \
    || { fail "$folder holds: $names"; bad=1; }
  ((bad)) || ok "$folder: payload, image, the installer's copy and nothing else"
}
nothing_left() {  # nothing_left FOLDER: no image, no pack, no temporary file
  local folder=$1
  if [[ -e $folder/moon_2048x1024.bmp || -e $folder/moon_1024x1024.pack ]] || compgen -G "$folder/*.part" >/dev/null; then
    fail "$folder: $(ls "$folder" | tr '\n' ' ')"
  else
    ok "$folder: no image, no pack, no temporary file"
  fi
}

# The shipped pack unpacked by the driver alone (the installer's unpacking, without setup).
scenario "shipped pack unpacked" decode "Z:${resources//\//\\}\\moon_1024x1024.pack" 'C:\expected.bmp'
mv "$drive/expected.bmp" "$tmp/expected.bmp"
# The native tool of the same checkout, when its tree is built (scripts/test builds it first).
pack_tool=$resources/../build/native/bin/corvelle-pack
if [[ -x $pack_tool ]]; then
  "$pack_tool" decode "$resources/moon_1024x1024.pack" "$tmp/native.bmp" >/dev/null 2>&1
  cmp -s "$tmp/native.bmp" "$tmp/expected.bmp" && ok "the same image as corvelle-pack decode" \
    || fail "the unpacked image differs from corvelle-pack decode"
else
  echo "note: no native corvelle-pack built; the image is checked against the unpacking alone"
fi

# ---- a whole install in English into the default folder
scenario "install (English, default folder)" complete 'C:\setup\setup_corvelle.exe' "" 'C:\windows\system32\handover.txt' en
installed_files "$drive/Program Files/Corvelle 3D"
cmp -s "$saver" "$sys/Corvelle.scr" && ok "Corvelle.scr in the system directory" || fail "Corvelle.scr not installed"
want='desk.cpl,InstallScreenSaver C:\windows\system32\Corvelle.scr'
got=$(cat "$handover" 2>/dev/null)
[[ $got == *" $want" ]] && ok "hand-over: $got" || fail "hand-over: '$got'"

# ---- the installed saver shows the textured Moon: surface detail inside the disc, where an
# untextured globe is smooth. Full moon, so the whole disc is lit.
shoot_installed() {  # shoot_installed PNG
  local delta
  delta=$(($(date -ud '2024-04-23 23:49:00' +%s) - $(date +%s)))
  shoot_saver "$1" "1,384" env FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
    faketime -f "$(printf "%+d" "$delta")s" "${wine_run[@]}" 'C:\windows\system32\Corvelle.scr' /s
}
detail() {  # mean difference between the disc's centre and its blurred self
  convert "$1" -crop 320x320+352+224 +repage -colorspace gray \( +clone -blur 0x4 \) \
    -compose difference -composite -format '%[fx:mean]' info:
}
shoot_installed "$tmp/textured.png"
"${wine_run[@]}" reg add "$settings" /v textures00 /t REG_SZ /d 'C:\none.bmp' /f >/dev/null 2>&1
shoot_installed "$tmp/plain.png"
textured=$(detail "$tmp/textured.png") plain=$(detail "$tmp/plain.png")
if awk -v t="$textured" -v p="$plain" 'BEGIN { exit !(t > 2 * p + 0.004) }'; then
  ok "installed saver shows the textured Moon (detail $textured, untextured $plain)"
else
  fail "installed saver: detail $textured, untextured $plain"
fi

# ---- twice over the same folder: every file is written again
folder=$drive/Program\ Files/Corvelle\ 3D
echo damaged >"$folder/town_en"
echo damaged >"$folder/moon_2048x1024.bmp"
scenario "install again over the same folder" complete 'C:\setup\setup_corvelle.exe' "" 'C:\windows\system32\handover.txt' en
installed_files "$folder"

# ---- Russian, into a folder several levels deep that does not exist yet
scenario "install (Russian, deep folder)" complete 'C:\setup\setup_corvelle.exe' \
  'C:\deep\one\two\three\Corvelle 3D' 'C:\windows\system32\handover.txt' ru
installed_files "$drive/deep/one/two/three/Corvelle 3D"

# ---- folders refused: characters outside the code page, too long
scenario "folders refused" refuse 'C:\setup\setup_corvelle.exe'

# ---- the saver cannot be written: the message names it, unpacking still runs
rm -f "$sys/Corvelle.scr" "$handover"
mkdir "$sys/Corvelle.scr"
scenario "system directory not writable" fail 'C:\setup\setup_corvelle.exe' 'C:\blocked' cannot-write
# Copying stopped at the saver, so unpacking (which runs all the same) finds no pack.
nothing_left "$drive/blocked"
[[ ! -e $handover ]] && ok "no hand-over after a failure" || fail "hand-over after a failure"
rmdir "$sys/Corvelle.scr"

# ---- a damaged pack inside the installer: no image
scenario "damaged copy made" damage 'C:\setup\setup_corvelle.exe' 'C:\setup\setup_damaged.exe'
scenario "damaged pack" fail 'C:\setup\setup_damaged.exe' 'C:\damaged'
nothing_left "$drive/damaged"

# ---- Cancel while the image is being written (test build holding the worker half-way)
CORVELLE_SETUP_HOLD=unpacking scenario "cancel while unpacking" cancel 'C:\setup\setup_corvelle_test.exe' 'C:\cancelled'
nothing_left "$drive/cancelled"

# ---- a setting that cannot be written: setup ends at once naming it, nothing is installed,
# nothing claims success. The test build refuses the value named by CORVELLE_REFUSE_SETTING.
refused_install() {  # refused_install NAME SHOWN: through the dialog, then without a window
  local name=$1 shown=$2
  CORVELLE_REFUSE_SETTING=$name scenario "${name:-the settings key} not written" fail 'C:\setup\setup_corvelle_test.exe' 'C:\refused' \
    "not-written=$shown"
  CORVELLE_REFUSE_SETTING=$name scenario "${name:-the settings key} not written (/S)" silent 1 \
    'C:\setup\setup_corvelle_test.exe /S /D=C:\refused' 'Setup is not complete' "Settings not written: $shown" \
    '!Setup is complete'
  [[ ! -e $drive/refused ]] && ok "nothing installed without $shown" || fail "files installed without $shown"
  [[ ! -e $handover ]] && ok "no hand-over without $shown" || fail "hand-over without $shown"
}
rm -f "$handover"
for name in textures00 places00 Language; do refused_install "$name" "$name"; done

# ---- the settings key cannot be created: the same, naming the key
scenario "settings key locked" lock-key
refused_install "" 'HKEY_CURRENT_USER\SOFTWARE\Brindlecote\Corvelle\Setting'
"${wine_run[@]}" reg delete 'HKCU\Software\Brindlecote' /f >/dev/null 2>&1

# ---- screenshots of both dialogs in both languages
if [[ -n ${CORVELLE_SETUP_SHOTS:-} ]]; then
  mkdir -p "$CORVELLE_SETUP_SHOTS" "$drive/shots"
  # No window manager here: Wine draws the dialogs' frames and titles itself.
  "${wine_run[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  for lang in en ru; do
    CORVELLE_SETUP_HOLD=unpacking scenario "screenshots ($lang)" shoot 'C:\setup\setup_corvelle_test.exe' 'C:\shots' $lang
  done
  for f in "$drive"/shots/*.bmp; do convert "$f" "$CORVELLE_SETUP_SHOTS/$(basename "${f%.bmp}").png"; done
fi

WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
finish
