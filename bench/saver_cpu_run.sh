#!/usr/bin/env bash
# The saver's full-screen run as a night's run sees it: CPU time and resident memory of the
# Wine process between minute 1 and the last minute, from the kernel's counters. The
# resident size swings by a few MB as OpenGL's buffers come and go, so each minute's figure
# is the mean of twelve samples taken through that minute. The times the saver made the
# Moon's kept image again are counted from the lines it hands the debugger, by reason.
#   saver_cpu_run.sh [SAVER [MINUTES [WIDTHxHEIGHT]]]
# Defaults: the Windows tree's Corvelle.scr, 10 minutes, 1024x768; the Moon texture comes from
# the native tree. The run has its own virtual screen and Wine prefix.
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
saver=$(realpath -- "${1:-$root/build/win/bin/Corvelle.scr}")
minutes=${2:-10} size=${3:-1024x768}
texture=$root/build/native/resources/moon_2048x1024.bmp
[[ -f $saver ]] || { echo "no $saver: run scripts/build win" >&2; exit 2; }
[[ -f $texture ]] || { echo "no $texture: run scripts/build native" >&2; exit 2; }
((minutes >= 3)) || { echo "a run of at least 3 minutes" >&2; exit 2; }

# shellcheck source=cmake/xvfb.sh
source "$root/cmake/xvfb.sh"
start_xvfb "$size" 24 || exit 2
prefix=$root/build/win/wineprefix-cpu-run-$size
run=("$root/cmake/wine-run" --prefix "$prefix")
export CORVELLE_WINESERVER_PERSIST=0
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null; stop_xvfb' EXIT
"${run[@]}" reg add 'HKCU\Software\Brindlecote\Corvelle\Setting' /v textures00 /t REG_SZ \
  /d "Z:${texture//\//\\}" /f >/dev/null

debug_log=$root/build/win/cpu-run-$size.log
CORVELLE_WINEDEBUG=-all,warn+debugstr "${run[@]}" "$saver" /s </dev/null >/dev/null 2>"$debug_log" &
name=$(basename -- "$saver")
pid=""
for ((i = 0; i < 300 && ${#pid} == 0; i++)); do
  sleep 0.2
  pid=$(pgrep -n -x -- "${name:0:15}" || true)
done
[[ -n $pid ]] || { echo "the saver did not start" >&2; exit 1; }

# CPU ticks (user + system, every thread of the process) and resident kB.
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
# The mean resident size over the next minute.
rss_over_a_minute() {
  local sum=0 i
  for ((i = 0; i < 12; i++)); do
    sum=$((sum + $(rss)))
    sleep 5
  done
  echo $((sum / 12))
}
hz=$(getconf CLK_TCK)
sleep 30
r1=$(rss_over_a_minute)  # minute 1 (30 s to 90 s)
t1=$(ticks) s1=$(date +%s.%N)
sleep $(((minutes - 2) * 60))
t2=$(ticks) s2=$(date +%s.%N)
r2=$(rss_over_a_minute)  # the last minute
awk -v t1="$t1" -v t2="$t2" -v s1="$s1" -v s2="$s2" -v hz="$hz" -v r1="$r1" -v r2="$r2" \
    -v m="$minutes" -v size="$size" 'BEGIN {
  printf "screen %s, %.1f minutes from minute 1.5: CPU %.3f of a core; resident (mean over a minute) %d kB at minute 1, %d kB at minute %d (%+d kB)\n",
    size, (s2 - s1) / 60, (t2 - t1) / hz / (s2 - s1), r1, r2, m, r2 - r1
}'
{ grep -o 'Moon image [0-9]* made ([a-z]*)' "$debug_log" || true; } |
  awk '{ gsub(/[()]/, "", $5); n++; reason[$5]++ } END {
    printf "Moon images made in the run: %d", n
    for (r in reason) printf ", %s %d", r, reason[r]
    printf "\n" }'
