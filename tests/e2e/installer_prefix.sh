# Sourced by the installer's end-to-end scripts after e2e_common.sh, with $setup, $standin,
# $driver and $wine_run_script set: a fresh Wine prefix in $tmp with the installer in
# C:\setup and a stand-in for rundll32.exe that records the display settings' hand-over in
# $handover; scenario NAME DRIVER-ARGS... gives one verdict per run of the driver.
prefix=$tmp/prefix
wine_run=("$wine_run_script" --prefix "$prefix")
drive=$prefix/drive_c
sys=$drive/windows/system32
handover=$sys/handover.txt

# Wine's ShellExecute looks for a bare program name in the system directory before the
# starting program's folder, so the stand-in takes the system's place there, loaded as native.
"${wine_run[@]}" cmd /c exit >/dev/null 2>&1 || { echo "no Wine prefix"; exit 2; }
mkdir -p "$drive/setup"
cp "$setup" "$drive/setup/setup_corvelle.exe"
cp "$standin" "$sys/rundll32.exe"
"${wine_run[@]}" reg add 'HKCU\Software\Wine\DllOverrides' /v rundll32.exe /d native /f >/dev/null 2>&1

scenario() {
  local name=$1 out rc
  shift
  out=$("${wine_run[@]}" "$driver" "$@" 2>&1)
  rc=$?
  printf '%s\n' "$out" | sed 's/^/    /'
  if ((rc == 0)); then ok "$name"; else fail "$name (driver exit $rc)"; fi
}
