#!/usr/bin/env bash
# A night of running: the soak build of the saver (Corvelle_soak.scr) full screen under Wine for
# a chosen time, on a faked clock, reporting every 5 minutes what a leak or a stuck clock would
# show: resident memory, kernel handles, GDI and USER objects (the build's own counts), the
# panel's date and time against the faked clock and the almanac's day.
#   saver_soak.sh [MINUTES] [--start 'YYYY-MM-DD HH:MM:SS'] [--zone ZONE] [--place LAT LON]
#                 [--jump-hours H --jump-at MINUTE]
# MINUTES defaults to 60 (at least 6); --start is UTC (default: now); --zone the time zone
# (default UTC); --jump moves the faked clock forward by H hours at that minute, as a PC's
# clock does after sleep. Fails when, from minute 5 on, memory moves by more than 2 MB or an
# object count by more than 2, a count reads 0, the panel's clock strays more than a second
# from the faked one, or the panel's date or the almanac's day is not the faked local date.
# Examples:
#   bench/saver_soak.sh 20 --zone America/Santiago --start '2026-09-06 03:50:00' --place -33.45 -70.67
#   bench/saver_soak.sh 20 --jump-hours 8 --jump-at 10
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
saver=$root/build/win/bin/Corvelle_soak.scr
texture=$root/build/native/resources/moon_2048x1024.bmp
minutes=60 start="" zone=UTC latitude="" longitude="" jump_hours=0 jump_at=-1
if [[ ${1:-} =~ ^[0-9]+$ ]]; then minutes=$1; shift; fi
while (($#)); do
  case $1 in
    --start) start=$2; shift 2 ;;
    --zone) zone=$2; shift 2 ;;
    --place) latitude=$2 longitude=$3; shift 3 ;;
    --jump-hours) jump_hours=$2; shift 2 ;;
    --jump-at) jump_at=$2; shift 2 ;;
    *) echo "usage: saver_soak.sh [MINUTES] [--start UTC] [--zone ZONE] [--place LAT LON] [--jump-hours H --jump-at MINUTE]" >&2; exit 2 ;;
  esac
done
((minutes >= 6)) || { echo "a run of at least 6 minutes" >&2; exit 2; }
[[ -f $saver ]] || { echo "no $saver: run scripts/build win" >&2; exit 2; }
[[ -f $texture ]] || { echo "no $texture: run scripts/build native" >&2; exit 2; }
libfaketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[[ -n $libfaketime ]] || { echo "no libfaketime: apt-get install faketime" >&2; exit 2; }

work=$(mktemp -d)
# shellcheck source=cmake/xvfb.sh
source "$root/cmake/xvfb.sh"
start_xvfb 1024x768 24 || exit 2
prefix=$root/build/win/wineprefix-soak
run=("$root/cmake/wine-run" --prefix "$prefix")
export CORVELLE_WINESERVER_PERSIST=0
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null; stop_xvfb; rm -rf -- "$work"' EXIT

key='HKCU\Software\Brindlecote\Corvelle\Setting'
reg() { "${run[@]}" reg "$@" >/dev/null 2>&1; }
hex_double() { perl -e 'print unpack("H*", pack("d<", $ARGV[0]))' -- "$1"; }
reg add "$key" /v textures00 /t REG_SZ /d "Z:${texture//\//\\}" /f
reg add "$key" /v ShowStar /t REG_BINARY /d 01 /f
reg add "$key" /v ShowText /t REG_BINARY /d 01 /f
reg add "$key" /v Language /t REG_BINARY /d 00000000 /f
if [[ -n $latitude ]]; then
  reg add "$key" /v Latitude /t REG_BINARY /d "$(hex_double "$latitude")" /f
  reg add "$key" /v Longitude /t REG_BINARY /d "$(hex_double "$longitude")" /f
fi

# The faked clock: an offset from the real one, in a file the faked process reads every second.
offset=0
[[ -n $start ]] && offset=$(($(date -ud "$start" +%s) - $(date +%s)))
clock=$work/faketime.rc
echo "$(printf '%+d' "$offset")s" >"$clock"
log=$work/soak.log
started=$(date +%s)
env LD_PRELOAD="$libfaketime" FAKETIME_TIMESTAMP_FILE="$clock" FAKETIME_CACHE_DURATION=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 TZ="$zone" CORVELLE_SOAK_LOG="$(realpath "$log")" \
  "${run[@]}" cmd /c "set TZ=&& Z:${saver//\//\\} /s" </dev/null >/dev/null 2>&1 &
echo "soak: $minutes minutes of $(basename "$saver") from $(TZ=$zone date -d "@$((started + offset))" '+%F %T %Z') ($zone)"
[[ $jump_at -ge 0 ]] && echo "soak: the clock jumps $jump_hours h at minute $jump_at"

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
base="" jumped=0 seen=0
for ((minute = 1; minute <= minutes; minute++)); do
  sleep $((started + 60 * minute - $(date +%s) > 0 ? started + 60 * minute - $(date +%s) : 0))
  if ((minute == jump_at)); then
    offset=$((offset + 3600 * jump_hours)) jumped=1
    echo "$(printf '%+d' "$offset")s" >"$clock"
  fi
  # The probe's newest line: minute elapsed_ms rss handles gdi user | clock | date | time | day
  line=$(tail -n 1 "$log" 2>/dev/null || true)
  [[ -n $line ]] || { fail "minute $minute: no line from the saver yet"; continue; }
  IFS='|' read -r counts clock_seen date_line time_line day <<<"$line"
  read -r _ elapsed rss handles gdi user <<<"$counts"
  clock_seen=$(echo "$clock_seen" | xargs) time_line=$(echo "$time_line" | xargs)
  date_line=$(echo "$date_line" | xargs) day=$(echo "$day" | xargs)
  # The saver's own clock against the faked one (loosely: the line is up to a minute old and
  # the saver started a few seconds after the clock was set), then the panel and the almanac
  # against the saver's clock of the same frame.
  seen_at=$(TZ=$zone date -d "$clock_seen" +%s)
  if ((minute != jump_at && minute != jump_at + 1)); then
    expected=$((started + offset + elapsed / 1000))
    ((seen_at - expected <= 30 && expected - seen_at <= 30)) ||
      fail "minute $minute: the saver's clock $clock_seen, the faked clock near $(TZ=$zone date -d "@$expected" '+%F %T')"
  fi
  panel_at=$(TZ=$zone date -d "${clock_seen% *} $time_line" +%s 2>/dev/null || echo 0)
  drift=$((panel_at - seen_at))
  ((drift < 0)) && drift=$((-drift))
  ((drift > 43200)) && drift=$((86400 - drift))  # the two read on either side of midnight
  ((drift <= 1)) || fail "minute $minute: the panel shows $time_line, the clock $clock_seen"
  want_day=${clock_seen% *}
  day_before=$(TZ=$zone date -d "@$((seen_at - 1))" +%F)
  [[ $day == "$want_day" || $day == "$day_before" ]] || fail "minute $minute: the almanac's day $day on $clock_seen"
  [[ $date_line == *"$(TZ=$zone date -d "@$seen_at" '+%B %-d, %Y')"* ||
     $date_line == *"$(TZ=$zone date -d "@$((seen_at - 1))" '+%B %-d, %Y')"* ]] ||
    fail "minute $minute: the panel's date '$date_line' on $clock_seen"
  if ((minute == 5)); then
    base="$rss $handles $gdi $user"
    for value in $handles $gdi $user; do ((value > 0)) || fail "minute 5: a counter reads 0 ($base)"; done
  fi
  if ((minute > 5)); then
    read -r rss5 handles5 gdi5 user5 <<<"$base"
    ((rss - rss5 <= 2048 && rss5 - rss <= 2048)) || fail "minute $minute: resident ${rss} kB, ${rss5} kB at minute 5"
    for pair in "handles $handles $handles5" "GDI $gdi $gdi5" "USER $user $user5"; do
      read -r what now then <<<"$pair"
      ((now - then <= 2 && then - now <= 2)) || fail "minute $minute: $what $now, $then at minute 5"
    done
  fi
  if ((minute % 5 == 0 || minute == minutes || minute == jump_at)); then
    printf 'minute %3d: rss %6d kB  handles %4d  GDI %3d  USER %3d  clock %s  panel %s %s  almanac day %s\n' \
      "$minute" "$rss" "$handles" "$gdi" "$user" "$clock_seen" "$date_line" "$time_line" "$day"
  fi
  seen=$((seen + 1))
done
echo "soak: $seen minutes checked, $failures failures"
((failures == 0))
