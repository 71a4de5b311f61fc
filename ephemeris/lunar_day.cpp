// New moon, lunar day and zodiac sign.
#include "ephemeris.h"
#include "lunar_day_plan.h"
#include "series.h"

#include <cmath>
#include <cstdio>

namespace {

// Elongation of the Moon from the Sun, fmod 360 with its sign kept.
double elongation(double t) { return std::fmod(moon_longitude(t) - sun_longitude(t), 360.0); }

// The moonrise within the local day from day_start, or found (the search's value) when
// there is none. Where the iteration gives no rising in the day, it may have missed one
// near the polar circles, so the day is scanned for a crossing.
double moonrise_of_day(const DateRecord& day_start, const ObserverPlace& place, double found) {
    const double d = days_since_j2000(day_start);
    if (d <= found && found < d + 1.0) return found;
    const double crossing = scan_rise_set(day_start, place, kMoon).rise;
    return crossing != kNoCrossing ? crossing : found;
}

}  // namespace

double find_new_moon(const DateRecord& from) {
    double x = days_since_j2000(from);
    double step = 0.0;
    double rate = 0.0833;  // days per degree of elongation
    double tested = 0.0, instant = x;
    for (int n = 0; n < 100;) {
        x = x + step;
        double g = elongation(x);
        if (n == 0) {
            // Back by up to 30 days to just before the preceding new moon, then measure
            // the rate there once.
            if (g < 0) g += 360.0;
            const double m = 0.083 * g;
            const double y = x - m;
            step = -m;
            const double g1 = elongation(y);
            rate = 1.0 / wrap_degrees_180(elongation(y + 1.0) - g1);
            if (rate < 0.05 || rate > 0.12) rate = 0.0833;
            tested = g1;
            instant = y;
        } else {
            g = wrap_degrees_180(g);
            step = -rate * g;  // Newton step with the rate measured once
            tested = g;
            instant = x;
        }
        ++n;
        if (std::fabs(tested) <= 0.00001) break;
    }
    return instant;
}

namespace {

// The count for the local day of now, before any text is chosen.
struct LunarDayCount {
    bool countable;        // false: a moonrise came out as not a number (no valid place)
    int n;                 // lunar day that begins at today's moonrise
    double d_mid;          // today's local midnight, day count
    double rise;           // today's moonrise, day count, or a code or marker of none
    double next_new_moon;  // day count
};

LunarDayCount count_lunar_days(const DateRecord& now, const Observer& observer) {
    LunarDayCount count = {};

    // Today's local midnight.
    DateRecord local = now;
    local.hour += observer.offset_hours;
    normalise_date(local);
    DateRecord R = local_day_start(local.year, local.month, local.day, observer.offset_hours);
    normalise_date(R);
    count.d_mid = days_since_j2000(R);

    const double new_moon = find_new_moon(R);
    DateRecord later;
    date_from_days(new_moon, later);
    later.day += 40.0;
    normalise_date(later);
    count.next_new_moon = find_new_moon(later);

    // The local day on which the last new moon fell.
    date_from_days(new_moon, R);
    R.hour += observer.offset_hours;
    normalise_date(R);
    R.hour = -observer.offset_hours;
    R.minute = R.second = 0.0;
    normalise_date(R);
    double d_R = days_since_j2000(R);

    // A moonrise that is not a number (no valid place) leaves nothing to count.
    const ObserverPlace& place = observer.place;
    double rise = moonrise_of_day(R, place, find_rise_set(R, place, kMoon, true).rise);
    if (std::isnan(rise)) return count;
    int n = rise > new_moon ? 2 : 1;
    // Each later day's moonrise begins a lunar day. A day on which the Moon stays up or
    // down has none, and the count goes on.
    while (d_R < count.d_mid) {
        R.day += 1.0;
        normalise_date(R);
        d_R = days_since_j2000(R);
        rise = moonrise_of_day(R, place, find_rise_set(R, place, kMoon, false).rise);
        if (std::isnan(rise)) return count;
        if (d_R <= rise && rise < d_R + 1.0) n = n + 1;
    }
    count.countable = true;
    count.n = n;
    count.rise = rise;
    return count;
}

TextShape text_shape(const LunarDayCount& count) {
    const bool new_moon_today = count.next_new_moon < count.d_mid + 1.0;
    // No moonrise today: the Moon stays up or down.
    if (is_rise_set_marker(count.rise)) return new_moon_today ? kNewMoonNoRise : kNoRiseToday;
    if (count.rise > count.next_new_moon) return kNewMoonBeforeRise;
    if (new_moon_today) return kNewMoonAfterRise;
    if (count.d_mid <= count.rise && count.rise <= count.d_mid + 1.0) return kRiseToday;
    return kNoRiseToday;
}

void format_lunar_day(LunarDayPlan& plan) {
    char rise[kClockTextSize], new_moon[kClockTextSize];
    const int n = plan.n;
    switch (plan.shape) {
        case kNewMoonBeforeRise:
            std::snprintf(plan.text, sizeof plan.text, "%d/1(%s)/2(%s)", n - 1,
                          format_clock(new_moon, sizeof new_moon, plan.new_moon_hours),
                          format_clock(rise, sizeof rise, plan.rise_hours));
            break;
        case kNewMoonAfterRise:
            std::snprintf(plan.text, sizeof plan.text, "%d/%d(%s)/1(%s)", n - 1, n,
                          format_clock(rise, sizeof rise, plan.rise_hours),
                          format_clock(new_moon, sizeof new_moon, plan.new_moon_hours));
            break;
        case kRiseToday:
            std::snprintf(plan.text, sizeof plan.text, "%d/%d(%s)", n - 1, n,
                          format_clock(rise, sizeof rise, plan.rise_hours));
            break;
        case kNewMoonNoRise:
            std::snprintf(plan.text, sizeof plan.text, "%d/1(%s)", n,
                          format_clock(new_moon, sizeof new_moon, plan.new_moon_hours));
            break;
        case kNoRiseToday:
            std::snprintf(plan.text, sizeof plan.text, "%d", n);
            break;
    }
}

}  // namespace

LunarDayPlan plan_lunar_day(const DateRecord& now, const Observer& observer) {
    const LunarDayCount count = count_lunar_days(now, observer);
    LunarDayPlan plan = {};
    plan.text[0] = '\0';
    plan.d_mid = count.d_mid;
    if (!count.countable) return plan;
    plan.countable = true;
    plan.n = count.n;
    plan.shape = text_shape(count);
    plan.rise_hours = (count.rise - plan.d_mid) * 24.0;
    plan.new_moon_hours = (count.next_new_moon - plan.d_mid) * 24.0;
    format_lunar_day(plan);
    return plan;
}

int pick_lunar_day(const LunarDayPlan& plan, double now_days) {
    if (!plan.countable) return -1;
    const double now_hours = (now_days - plan.d_mid) * 24.0;
    const int n = plan.n;
    switch (plan.shape) {
        case kNewMoonBeforeRise:
            if (now_hours < plan.new_moon_hours) return n - 1;
            return now_hours < plan.rise_hours ? 1 : 2;
        case kNewMoonAfterRise:
            if (now_hours >= plan.new_moon_hours) return 1;
            return now_hours < plan.rise_hours ? n - 1 : n;
        case kNewMoonNoRise:
            return now_hours >= plan.new_moon_hours ? 1 : n;
        case kRiseToday:
            return now_hours < plan.rise_hours ? n - 1 : n;
        default:
            return n;
    }
}

int lunar_day(const DateRecord& now, const Observer& observer, char* text, std::size_t size) {
    const LunarDayPlan plan = plan_lunar_day(now, observer);
    if (size > 0) std::snprintf(text, size, "%s", plan.text);
    return pick_lunar_day(plan, days_since_j2000(now));
}

int zodiac_index(double longitude) {
    const double sign = longitude * (1.0 / 30.0);
    // A longitude that came out as exactly 360 belongs to the first sign again; an
    // angle that is not a number has no sign and gets the first one too.
    if (!(sign > -1.0 && sign < 12.0)) return 0;
    return static_cast<int>(sign);
}
