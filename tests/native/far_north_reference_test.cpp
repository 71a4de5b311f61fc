// Moonrise, moonset and the lunar day over 2026 at six places from 55 to 70 degrees north,
// against an independent computation from liberfa (positions, frames, sidereal time) with
// the same definition of the event: the Moon's centre at the saver's threshold altitude.
// Prints, per place, the events found by both, those found by one only, the largest
// difference and the days on which the lunar day agrees:
//   build/native/bin/moon_reference_tests --gtest_filter='FarNorth*' 
#include "ephemeris.h"
#include "erfa_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Place {
    const char* name;
    double latitude, longitude, offset;
};

const Place kPlaces[] = {
    {"Moscow", 55.75, 37.62, 3},    {"Saint Petersburg", 59.94, 30.31, 3},
    {"Yakutsk", 62.03, 129.73, 9},  {"Reykjavik", 64.15, -21.94, 0},
    {"Murmansk", 68.97, 33.08, 3},  {"Norilsk", 69.35, 88.20, 7},
};

struct Agreement {
    int both = 0, missed_by_ours = 0, missed_by_reference = 0;
    int second_of_day = 0;  // of those missed by ours: a day's second rise (or set)
    double largest_minutes = 0;
    std::vector<double> missed;  // the others only the reference found, day counts
};

// Pairs the almanac's event of one day (hours or a marker) with the reference's events in
// that day.
void compare_day(double ours_hours, const std::vector<double>& reference, double d0,
                 Agreement& agreement) {
    const bool ours = std::fabs(ours_hours) < 1e100;
    std::size_t nearest = reference.size();
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (nearest == reference.size() ||
            std::fabs(reference[i] - d0 - ours_hours / 24) <
                std::fabs(reference[nearest] - d0 - ours_hours / 24)) {
            nearest = i;
        }
    }
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (ours && i == nearest) {
            ++agreement.both;
            agreement.largest_minutes = std::max(
                agreement.largest_minutes, std::fabs(reference[i] - d0 - ours_hours / 24) * 1440);
        } else {
            // The panel has room for one rise and one set a day.
            ++agreement.missed_by_ours;
            if (reference.size() > 1) ++agreement.second_of_day;
            else agreement.missed.push_back(reference[i]);
        }
    }
    if (ours && reference.empty()) ++agreement.missed_by_reference;
}

// Within a few minutes of a day's start or end: the other side of midnight may hold it.
bool near_midnight(double when, double offset) {
    const double local = when + 0.5 + offset / 24;
    const double from_midnight = local - std::floor(local);
    return std::min(from_midnight, 1 - from_midnight) * 1440 < 3;
}

// Whether the Moon rose twice within one local day between from and to (the end of a
// local day).
bool rose_twice_on_a_day(const std::vector<reference::Crossing>& events, double from, double to,
                         double offset) {
    double previous = -1e9;
    for (const auto& e : events) {
        if (!e.rising || e.when <= from || e.when > to) continue;
        const auto local_day = [&](double d) { return std::floor(d + 0.5 + offset / 24); };
        if (local_day(e.when) == local_day(previous)) return true;
        previous = e.when;
    }
    return false;
}

TEST(FarNorthReference, RiseSetAndLunarDayOver2026) {
    const double year_start = days_since_j2000({2026, 1, 1, 0, 0, 0, 0});
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        const Observer observer = {{place.latitude, place.longitude}, place.offset};
        // The reference's events, and its new moons, from well before the year.
        const auto height = [&](double d) {
            return reference::moon_height_above_threshold(d, place.latitude, place.longitude);
        };
        const std::vector<reference::Crossing> events =
            reference::crossings(height, year_start - 45, year_start + 367, 5.0 / 1440);
        const auto elongation_from_zero = [](double d) {
            const double e = reference::elongation(reference::sky_at(d));
            return e > 180 ? e - 360 : e;
        };
        std::vector<double> new_moons;
        for (const auto& c : reference::crossings(elongation_from_zero, year_start - 45,
                                                  year_start + 367, 0.25)) {
            if (c.rising && std::fabs(elongation_from_zero(c.when)) < 1) new_moons.push_back(c.when);
        }

        Agreement rises, sets;
        int lunar_days_agree = 0, lunar_days_differ = 0, without_lunar_day = 0;
        for (int day = 0; day < 365; ++day) {
            DateRecord date = {2026, 1, 1.0 + day, 0, 0, 0, 0};
            normalise_date(date);
            const double d0 =
                days_since_j2000(local_day_start(date.year, date.month, date.day, place.offset));
            std::vector<double> day_rises, day_sets;
            for (const auto& e : events) {
                if (e.when >= d0 && e.when < d0 + 1) (e.rising ? day_rises : day_sets).push_back(e.when);
            }
            DateRecord noon = {date.year, date.month, date.day, 12 - place.offset, 0, 0, 0};
            normalise_date(noon);
            forget_almanac_day();
            update_almanac_at(noon, observer);
            compare_day(gAlmanac.moon_rise, day_rises, d0, rises);
            compare_day(gAlmanac.moon_set, day_sets, d0, sets);

            // The reference's lunar day at noon: 1 + the moonrises since the last new moon.
            // The saver begins at most one lunar day a day: where the Moon rose twice on
            // some day since the new moon, its count is behind by one.
            const double now = days_since_j2000(noon);
            double last_new_moon = 0;
            for (double nm : new_moons) if (nm <= now) last_new_moon = nm;
            int count = 1;
            for (const auto& e : events) count += e.rising && e.when > last_new_moon && e.when <= now;
            if (gAlmanac.lunar_day_number < 1) ++without_lunar_day;
            if (gAlmanac.lunar_day_number == count) {
                ++lunar_days_agree;
            } else {
                ++lunar_days_differ;
                EXPECT_EQ(gAlmanac.lunar_day_number, count - 1) << "day " << day;
                EXPECT_TRUE(rose_twice_on_a_day(events, last_new_moon, d0 + 1, place.offset))
                    << "day " << day;
            }
        }
        std::printf("%-16s %5.2f N  rises: both %3d, only reference %d (%d a day's second), "
                    "only ours %d, largest difference %.1f min; sets: both %3d, only reference "
                    "%d (%d), only ours %d, largest %.1f min; lunar day agrees on %d of 365 "
                    "days, none shown on %d\n",
                    place.name, place.latitude, rises.both, rises.missed_by_ours,
                    rises.second_of_day, rises.missed_by_reference, rises.largest_minutes,
                    sets.both, sets.missed_by_ours, sets.second_of_day, sets.missed_by_reference,
                    sets.largest_minutes, lunar_days_agree, without_lunar_day);
        EXPECT_EQ(without_lunar_day, 0);
        EXPECT_LT(rises.largest_minutes, 3.0);
        EXPECT_LT(sets.largest_minutes, 3.0);
        for (const Agreement* a : {&rises, &sets}) {
            EXPECT_LE(a->missed_by_reference, 2);
            for (double when : a->missed) EXPECT_TRUE(near_midnight(when, place.offset)) << when;
        }
    }
}

}  // namespace
