#!/usr/bin/env bash
# corvelle-almanac as a user runs it: bad arguments end with a message and exit code 2,
# good ones print the panel or one JSON object with every field.
set -u
tool=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for args in "--lat 91" "--lat -90.5" "--lon 181" "--offset 14.5" "--offset -20" \
            "--utc 2024-02-30T00:00:00" "--utc 2024-01-01" "--utc 1900-06-01T00:00:00" \
            "--lat abc" "--lat" "--bogus"; do
  err=$("$tool" $args 2>&1 >/dev/null); rc=$?
  [[ $rc == 2 ]] || fail "'$args' exited $rc, not 2"
  [[ $err == corvelle-almanac:* ]] || fail "'$args' gave no message: $err"
done

json=$("$tool" --lat 55.75 --lon 37.62 --utc 2026-12-12T14:00:00 --offset 3 --json) || fail "json run"
for key in moon_azimuth moon_altitude moon_rise moon_set sun_azimuth sun_altitude sun_rise \
           sun_set lunar_day_number lunar_day_text moon_sign sun_sign light illumination \
           phase_name age_days next_new_moon next_full_moon moon_north_turn moon_distance_km \
           moon_diameter_arcmin libration_lon libration_lat earth_lit_fraction lunar_eclipse \
           next_lunar_eclipse next_lunar_eclipse_kind; do
  [[ $json == *"\"$key\": "* ]] || fail "json lacks $key"
done
# A waxing crescent three and a half days after the new moon of 2026-12-09.
[[ $json == *'"phase_name": "Waxing crescent"'* ]] || fail "phase name: $json"
[[ $json == *'"illumination": 0.10'* ]] || fail "illumination: $json"
[[ $json == *'"age_days": 3.5'* ]] || fail "age: $json"
[[ $json == *'"next_new_moon": "2027-01-07T20:2'* ]] || fail "next new moon: $json"
[[ $json == *'"next_full_moon": "2026-12-24T01:2'* ]] || fail "next full moon: $json"
perl -MJSON::PP -e 'local $/; decode_json(<STDIN>)' <<<"$json" || fail "not JSON: $json"
# Near apogee, the face turned west and north; the Earth nearly full from the Moon, the
# complement of the illumination.
perl -MJSON::PP -e 'local $/; my $j = decode_json(<STDIN>);
  exit !(abs($j->{moon_distance_km} - 405792) < 50 && abs($j->{moon_diameter_arcmin} - 29.45) < 0.01
    && abs($j->{libration_lon} + 2.48) < 0.03 && abs($j->{libration_lat} - 2.67) < 0.03
    && abs($j->{earth_lit_fraction} + $j->{illumination} - 1) < 1e-12)' <<<"$json" \
  || fail "distance, size, libration or Earth's lit fraction: $json"
# The extra digits of the JSON style: 17 significant ones.
[[ $json =~ \"moon_distance_km\":\ [0-9]{6}\.[0-9]{10} ]] || fail "distance digits: $json"

# No eclipse on 2026-12-12; the next greatest one is the penumbral of 2027-02-20 about
# 23:13 UTC. At the total eclipse of 2026-03-03 the kind is the same wherever one stands.
[[ $json == *'"lunar_eclipse": "none"'* ]] || fail "no eclipse: $json"
[[ $json == *'"next_lunar_eclipse": "2027-02-20T23:1'* ]] || fail "next eclipse: $json"
[[ $json == *'"next_lunar_eclipse_kind": "penumbral"'* ]] || fail "next eclipse kind: $json"
for place in "--lat 55.75 --lon 37.62" "--lat -33.87 --lon 151.21"; do
  total=$("$tool" $place --utc 2026-03-03T11:40:00 --offset 0 --json) || fail "eclipse run"
  [[ $total == *'"lunar_eclipse": "total"'* ]] || fail "total eclipse at $place: $total"
  [[ $total == *'"next_lunar_eclipse": "2026-08-28T04:1'* ]] || fail "after totality: $total"
  [[ $total == *'"next_lunar_eclipse_kind": "partial"'* ]] || fail "after totality: $total"
done
eclipse_text=$("$tool" --lat 55.75 --lon 37.62 --utc 2026-03-03T10:00:00 --offset 3) \
  || fail "eclipse text run"
[[ $eclipse_text == *"Lunar eclipse: partial"* ]] || fail "partial phase: $eclipse_text"
[[ $eclipse_text == *"Next lunar eclipse: 2026-03-03T11:3"*" UTC, total"* ]] \
  || fail "greatest eclipse ahead: $eclipse_text"

# Murmansk, 2026-05-20: the Sun sets five minutes after midnight and rises at 01:23; it is
# up for the rest of the day.
murmansk=$("$tool" --lat 68.97 --lon 33.08 --utc 2026-05-20T12:00:00 --offset 3) || fail "murmansk"
[[ $murmansk == *"day length  22:42"* ]] || fail "day length around a dip: $murmansk"

# The day of a full moon shows its name, whatever the hour.
full=$("$tool" --lat 55.75 --lon 37.62 --utc 2026-12-24T20:00:00 --offset 3) || fail "full moon run"
[[ $full == *"Phase  Full Moon, 99 %"* ]] || fail "full moon: $full"

version=$("$tool" --version) && [[ $version == "corvelle-almanac 1.4" ]] || fail "version: $version"
help=$("$tool" --help) || fail "--help exited non-zero"
[[ $help == *"1e200"* && $help == *"geocentric"* && $help == *"light"* ]] || fail "help: $help"
[[ $json == *'"lunar_day_text": "4/5(11:36)"'* ]] || fail "lunar day text: $json"
[[ $json == *'"sun_sign": 8'* ]] || fail "sun sign: $json"

# The panel's labels are the saver's English texts, laid out in its columns.
moscow=$("$tool" --lat 55.75 --lon 37.62 --utc 2026-12-12T14:00:00 --offset 3) || fail "moscow run"
for line in "Sun:          In zodiac sign Sagittarius" "         set  15:56     azimuth  60° 15' 56\"" \
            "Moon:         In zodiac sign Capricorn" "        rise  11:36      height  08° 31' 30\"" \
            "   Lunar day  4/5(11:36)" "    Distance  405792 km, 29.45' (geocentric)" \
            "   Libration  -2.48° lon, +2.67° lat (geocentric)" "       Earth  89 % lit, seen from the Moon"; do
  [[ $moscow == *"$line"* ]] || fail "panel line '$line': $moscow"
done

panel=$("$tool" --lat 70 --lon 25 --utc 2006-06-21T10:00:00 --offset 2) || fail "panel run"
[[ $panel == *"day length  24:00"* ]] || fail "polar day length: $panel"
[[ $panel == *"rise  --"* ]] || fail "polar sunrise: $panel"
defaults=$("$tool" --utc 2006-06-21T10:00:00 --offset 3) || fail "defaults run"
[[ $defaults == *"Set up your own location!"* ]] || fail "no request to set up the place"
[[ $defaults == *"40° 00' 00\" N"* && $defaults == *"45° 00' 00\" E"* ]] \
  || fail "default place: $defaults"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
