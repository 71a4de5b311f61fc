// The almanac: everything the panel shows about the Moon and the Sun for the current
// instant and the observer's place.
//
// The saver updates it every fourth frame. Rising, setting and the lunar-day count
// depend only on the local day, the place and the offset, and they cost nearly all of
// the time (dozens of iterative searches), so they are kept for the day; the places of
// the bodies are recomputed whenever the instant changes (the clock gives whole
// seconds, so about one update in eight). Both paths run the same code, so a kept day
// gives exactly the values a fresh computation would.
#include "ephemeris.h"
#include "lunar_day_plan.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>
#include <cstdio>
#include <optional>

Almanac gAlmanac = {};

namespace {

struct DayKey {
    double year, month, day, offset, latitude, longitude;
    bool operator==(const DayKey& o) const {
        return year == o.year && month == o.month && day == o.day && offset == o.offset &&
               latitude == o.latitude && longitude == o.longitude;
    }
};

struct DayResults {
    double moon_rise, moon_set, sun_rise, sun_set, sun_up;
    LunarDayPlan lunar;
    int principal_phase;  // MoonPhase whose instant falls on the day, or -1
};

struct DayCache {
    bool valid = false;
    DayKey key = {};
    DayResults results = {};
};

DayCache gDayCache;

// The last update's instant and its complete result.
struct InstantCache {
    bool valid = false;
    DateRecord now = {};
    DayKey key = {};
    Almanac result = {};
};

InstantCache gInstantCache;

bool same_instant(const DateRecord& a, const DateRecord& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

// The almanac's marker of the code's sign; a value that is not a number has no sign
// and stays what it is (the panel shows it as no time at all).
double marker_of_code(double code) {
    if (code > 0) return kAfterDay;
    if (code < 0) return kBeforeDay;
    return code;
}

// Rising and setting hours for the almanac day. A rise or set that the day's own
// search already returns as a code stays a marker of that sign: retrying from the
// neighbouring days would pick up their events and turn the first day of a polar day
// or night into the wrong marker. The other values are moved into the day by retrying
// from the next or the previous day.
void rise_and_set_hours(const DateRecord& day_start, double d0, const ObserverPlace& place,
                        Body body, double& rise, double& set) {
    const RiseSet own = find_rise_set(day_start, place, body, false);
    const bool rise_is_code = is_rise_set_marker(own.rise);
    const bool set_is_code = is_rise_set_marker(own.set);
    rise = rise_is_code ? marker_of_code(own.rise) : (own.rise - d0) * 24.0;
    set = set_is_code ? marker_of_code(own.set) : (own.set - d0) * 24.0;

    // A search depends only on its start, so each neighbour is searched once.
    std::optional<RiseSet> next, previous;
    auto search_from = [&](std::optional<RiseSet>& memo, double days) {
        if (!memo) {
            DateRecord start = day_start;
            start.day += days;
            memo = find_rise_set(start, place, body, false);
        }
        return *memo;
    };
    if (!rise_is_code && rise < 0) rise = (search_from(next, 1.0).rise - d0) * 24.0;
    if (!set_is_code && set < 0) set = (search_from(next, 1.0).set - d0) * 24.0;
    if (!rise_is_code && rise >= 24) rise = (search_from(previous, -1.0).rise - d0) * 24.0;
    if (!set_is_code && set >= 24) set = (search_from(previous, -1.0).set - d0) * 24.0;

    if (rise < 0) rise = kBeforeDay;
    else if (rise >= 24) rise = kAfterDay;
    if (set < 0) set = kBeforeDay;
    else if (set >= 24) set = kAfterDay;

    // Near the polar circles the iteration can report no event on a day that has one
    // (the Moon's declination moves a lot within the day): look for a crossing. The
    // Sun's own code stays, so the first day of a polar day keeps its 24 hours.
    const bool rise_missing = rise == kBeforeDay || rise == kAfterDay;
    const bool set_missing = set == kBeforeDay || set == kAfterDay;
    if (body == kMoon && (rise_missing || set_missing)) {
        const RiseSet crossing = scan_rise_set(day_start, place, body);
        if (rise_missing && crossing.rise != kNoCrossing) rise = (crossing.rise - d0) * 24.0;
        if (set_missing && crossing.set != kNoCrossing) set = (crossing.set - d0) * 24.0;
    }
}

// Whole minutes of an hour value, as the panel rounds it.
long long panel_minutes(double hours) { return round_half_up(hours * 60.0); }

// The Sun on the almanac day: its rise and set as rise_and_set_hours gives them, and the
// hours it is up within the day. Where the iteration leaves an event out, or puts the
// setting before the rising, a crossing search looks at the whole day: near the polar
// circles the Sun can set and rise again within a few minutes of midnight, and the day
// keeps the first sunrise and the last sunset. Every span up is measured between its
// ends on the minute, so an ordinary day's length is the shown set minus the shown rise.
void sun_hours(const DateRecord& day_start, double d0, const ObserverPlace& place,
               double& rise, double& set, double& up) {
    rise_and_set_hours(day_start, d0, place, kSun, rise, set);
    const bool rise_missing = is_rise_set_marker(rise);
    const bool set_missing = is_rise_set_marker(set);
    if (!rise_missing && !set_missing && rise <= set) {
        up = static_cast<double>(panel_minutes(set) - panel_minutes(rise)) / 60.0;
        return;
    }
    const DayCrossings crossings = scan_day_crossings(day_start, place, kSun);
    long long minutes = 0;
    bool is_up = crossings.up_at_start;
    long long up_since = 0;
    bool rose = false, went_down = false;
    for (int i = 0; i < crossings.count; ++i) {
        const double hours = (crossings.at[i] - d0) * 24.0;
        if (crossings.rising[i] && !is_up) {
            if (!rose) rise = hours;
            rose = true;
            is_up = true;
            up_since = panel_minutes(hours);
        } else if (!crossings.rising[i] && is_up) {
            set = hours;
            went_down = true;
            is_up = false;
            minutes += panel_minutes(hours) - up_since;
        }
    }
    if (is_up) minutes += 24 * 60 - up_since;
    if (!rose && !went_down && !rise_missing && !set_missing) {
        // The search saw no crossing where the iteration found two: keep to the iteration.
        minutes = panel_minutes(set) + 24 * 60 - panel_minutes(rise);
    }
    up = static_cast<double>(minutes) / 60.0;
}

DayResults compute_day(const DateRecord& now, const Observer& observer,
                       const DateRecord& day_start, double d0) {
    DayResults day;
    const ObserverPlace& place = observer.place;
    rise_and_set_hours(day_start, d0, place, kMoon, day.moon_rise, day.moon_set);
    day.lunar = plan_lunar_day(now, observer);
    sun_hours(day_start, d0, place, day.sun_rise, day.sun_set, day.sun_up);
    day.principal_phase = principal_phase_on_day(d0);
    return day;
}

void fill_almanac(DateRecord now, const Observer& observer) {
    const DateRecord instant = now;
    const ObserverPlace& place = observer.place;
    const double offset = observer.offset_hours;
    const DayKey where = {0, 0, 0, offset, place.dLatitude, place.dLongitude};
    if (gInstantCache.valid && same_instant(gInstantCache.now, instant) &&
        gInstantCache.key == where) {
        gAlmanac = gInstantCache.result;
        return;
    }

    const double d = days_since_j2000(now);
    sidereal_time_of(now);
    const double theta = now.sidereal * 15.0 + place.dLongitude;

    const EclipticPlace moon = moon_ecliptic_place(d);
    const SunPlace sun = sun_place(d);
    const double sun_lambda = sun.lambda;
    gAlmanac.sun_sign = zodiac_index(sun_lambda);
    gAlmanac.moon_sign = zodiac_index(moon.lambda);

    const EquatorialPlace moon_eq = apparent_place(moon.lambda, moon.beta, d);
    const HorizontalPlace moon_hor =
        equatorial_to_horizontal(moon_eq.alpha, moon_eq.delta, theta, place);
    gAlmanac.moon_azimuth = wrap_degrees_180(moon_hor.azimuth);
    gAlmanac.moon_altitude = moon_hor.altitude;

    // The almanac day: the local calendar date of now.
    DateRecord local = now;
    local.hour += offset;
    normalise_date(local);
    const DateRecord day_start = local_day_start(local.year, local.month, local.day, offset);
    const double d0 = days_since_j2000(day_start);

    const DayKey key = {local.year, local.month, local.day, offset, place.dLatitude,
                        place.dLongitude};
    if (!gDayCache.valid || !(gDayCache.key == key)) {
        gDayCache.results = compute_day(now, observer, day_start, d0);
        gDayCache.key = key;
        gDayCache.valid = true;
    }
    const DayResults& day = gDayCache.results;
    gAlmanac.day_year = static_cast<int>(local.year);
    gAlmanac.day_month = static_cast<int>(local.month);
    gAlmanac.day_day = static_cast<int>(local.day);

    gAlmanac.moon_rise = day.moon_rise;
    gAlmanac.moon_set = day.moon_set;
    gAlmanac.lunar_day_number = pick_lunar_day(day.lunar, d);
    if (gAlmanac.lunar_day_number < 0) {
        gAlmanac.lunar_day_text[0] = '\0';
    } else {
        std::snprintf(gAlmanac.lunar_day_text, sizeof gAlmanac.lunar_day_text, "%s",
                      day.lunar.text);
    }

    const EquatorialPlace sun_eq = apparent_place(sun_lambda, 0.0, d);
    const HorizontalPlace sun_hor =
        equatorial_to_horizontal(sun_eq.alpha, sun_eq.delta, theta, place);
    gAlmanac.sun_azimuth = wrap_degrees_180(sun_hor.azimuth);
    gAlmanac.sun_altitude = sun_hor.altitude;
    gAlmanac.sun_rise = day.sun_rise;
    gAlmanac.sun_set = day.sun_set;
    gAlmanac.sun_up_hours = day.sun_up;

    // The face from the places computed above: a new instant costs one more series.
    const double parallax = moon_parallax(d);
    const double phase_angle = phase_angle_from(moon, parallax, sun_lambda, sun.distance);
    gAlmanac.moon_illumination = (1.0 + std::cos(phase_angle)) / 2.0;
    gAlmanac.earth_lit_fraction = (1.0 - std::cos(phase_angle)) / 2.0;
    gAlmanac.moon_phase = moon_phase(day.principal_phase, gAlmanac.moon_illumination,
                                     reduce_degrees(moon.lambda - sun_lambda));
    const MoonOrientation turn = orientation_from(d, moon, moon_eq, theta, place);
    gAlmanac.moon_north_turn = turn.north_turn;

    // As the observer sees it: the libration and the size from the observer's place.
    const Libration libration = topocentric_libration_from(
        libration_from(fundamental_arguments(d), moon), turn, moon_hor.altitude, parallax);
    gAlmanac.moon_libration_lon = libration.longitude;
    gAlmanac.moon_libration_lat = libration.latitude;
    gAlmanac.moon_diameter = moon_apparent_diameter(
        topocentric_distance_from(distance_from_parallax(parallax), moon_hor.altitude));
    const LunarEclipse eclipse = lunar_eclipse_from(moon, parallax, sun_lambda, sun.distance, d);
    gAlmanac.lunar_eclipse = eclipse.kind;
    gAlmanac.moon_shadow = moon_shadow_on_screen(eclipse, turn.parallactic_angle);

    gInstantCache.valid = true;
    gInstantCache.now = instant;
    gInstantCache.key = where;
    gInstantCache.result = gAlmanac;
}

}  // namespace

void update_almanac(const ObserverPlace& place) {
    DateRecord now = {};
    double offset_hours = 0.0;
    read_clock(now, offset_hours);
    fill_almanac(now, {place, offset_hours});
}

void update_almanac_at(const DateRecord& utc, const Observer& observer) {
    fill_almanac(utc, observer);
}

void forget_almanac_day() {
    gDayCache.valid = false;
    gInstantCache.valid = false;
}
