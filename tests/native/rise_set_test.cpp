// Rising and setting: the events are real horizon crossings, the codes say why there
// is none, and the search keeps to its day.
#include "ephemeris.h"
#include "test_places.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(RiseSetThreshold, RefractionSemiDiameterAndParallax) {
    // The Moon's centre rises about 0.1 deg above the geocentric horizon, the Sun's
    // about 0.84 deg below it; both follow the distance over a month.
    for (double d = 2000; d < 2030; d += 0.5) {
        const double moon = rise_set_threshold(kMoon, d);
        const double sun = rise_set_threshold(kSun, d);
        EXPECT_GT(moon, -0.17) << d;
        EXPECT_LT(moon, -0.07) << d;
        EXPECT_GT(sun, 0.835) << d;
        EXPECT_LT(sun, 0.85) << d;
    }
    const double par = moon_parallax(0.0);
    EXPECT_NEAR(rise_set_threshold(kMoon, 0.0),
                0.575 + std::asin(0.272493 * std::sin(par * kPi / 180)) * 180 / kPi - par,
                1e-12);
}

// Every event found lies on the threshold altitude, and a rising climbs while a
// setting sinks. This ties the search to the independent frame transformations.
TEST(FindRiseSet, EventsLieOnTheThresholdAltitude) {
    const double latitudes[] = {-60, -33.9, 0, 21.3, 40, 55.75, 64};
    const double offsets[] = {-10, 0, 3, 5.5};
    int events = 0;
    for (double lat : latitudes) {
        for (int k = 0; k < 12; ++k) {
            const double lon = -170 + 29.7 * k;
            const ObserverPlace place = {lat, lon};
            const DateRecord start = local_day_start(2006, 1 + k, 3 + 2 * k, offsets[k % 4]);
            const double d0 = days_since_j2000(start);
            for (Body body : {kMoon, kSun}) {
                SCOPED_TRACE(testing::Message() << "lat " << lat << " lon " << lon << " month "
                                                << 1 + k << " body " << char(body));
                const double h0 = rise_set_threshold(body, d0);
                const RiseSet rs = find_rise_set(start, place, body, true);
                if (!is_rise_set_marker(rs.rise)) {
                    EXPECT_NEAR(apparent_altitude(body, rs.rise, place), -h0, 0.001);
                    EXPECT_GT(apparent_altitude(body, rs.rise + 0.005, place),
                              apparent_altitude(body, rs.rise - 0.005, place));
                    EXPECT_GE(rs.rise, d0);
                    EXPECT_LE(rs.rise, d0 + 1);
                    ++events;
                }
                if (!is_rise_set_marker(rs.set)) {
                    EXPECT_NEAR(apparent_altitude(body, rs.set, place), -h0, 0.001);
                    EXPECT_LT(apparent_altitude(body, rs.set + 0.005, place),
                              apparent_altitude(body, rs.set - 0.005, place));
                    EXPECT_GE(rs.set, d0);
                    EXPECT_LE(rs.set, d0 + 1);
                    ++events;
                }
            }
        }
    }
    EXPECT_GT(events, 300);  // the places above have events on nearly every day
}

TEST(FindRiseSet, SunAt55NorthInJune) {
    const ObserverPlace place = {55.0, 37.0};
    const DateRecord start = local_day_start(2006, 6, 10, 3.0);
    const double d0 = days_since_j2000(start);
    const RiseSet rs = find_rise_set(start, place, kSun, false);
    EXPECT_GT(rs.rise, d0);
    EXPECT_LT(rs.set, d0 + 1);
    EXPECT_LT(rs.rise, rs.set);
    // Sunrise near 03:45 and sunset near 21:10 local time at this place.
    EXPECT_NEAR((rs.rise - d0) * 24, 3.75, 0.25);
    EXPECT_NEAR((rs.set - d0) * 24, 21.15, 0.25);
}

TEST(FindRiseSet, PolarDayAndNightGiveCodes) {
    const ObserverPlace place = {70.0, 25.0};
    const RiseSet day = find_rise_set(local_day_start(2006, 6, 25, 2.0), place, kSun, false);
    EXPECT_EQ(day.rise, kStaysAbove);
    EXPECT_EQ(day.set, kStaysAbove);
    const RiseSet night = find_rise_set(local_day_start(2006, 12, 25, 2.0), place, kSun, false);
    EXPECT_EQ(night.rise, kStaysBelow);
    EXPECT_EQ(night.set, kStaysBelow);
    // The day check turns them into the day-check codes.
    const RiseSet checked = find_rise_set(local_day_start(2006, 12, 25, 2.0), place, kSun, true);
    EXPECT_EQ(checked.rise, kRiseOffDay);
    EXPECT_EQ(checked.set, kSetOffDay);
}

TEST(FindRiseSet, ADayWithoutMoonrise) {
    // Each lunar month has a day on which the rising moves past midnight: the search
    // leaves the rising outside the day, and the day check turns it into a code while
    // the setting stays in the day.
    const ObserverPlace place = {51.5, 0.0};
    int found = 0;
    for (int day = 1; day <= 30; ++day) {
        const DateRecord start = local_day_start(2006, 4, day, 0.0);
        const double d0 = days_since_j2000(start);
        const RiseSet plain = find_rise_set(start, place, kMoon, false);
        if (plain.rise >= d0 && plain.rise <= d0 + 1) continue;
        ++found;
        EXPECT_FALSE(is_rise_set_marker(plain.rise)) << day;  // an event of a neighbouring day
        const RiseSet checked = find_rise_set(start, place, kMoon, true);
        EXPECT_EQ(checked.rise, kRiseOffDay) << day;
        EXPECT_GE(checked.set, d0) << day;
        EXPECT_LE(checked.set, d0 + 1) << day;
    }
    EXPECT_GE(found, 1);
}

TEST(IterateRiseSet, StopsNearThePolarCircles) {
    // Where the cosine of the hour angle hovers near -1 or 1 the loops need not
    // converge; the step limit must end them with a value, never a hang or NaN.
    for (double lat : {66.0, 66.4, 66.56, 66.7, 67.2, -66.56, -67.0}) {
        const ObserverPlace place = {lat, 10.0};
        for (int day = 1; day <= 31; day += 2) {
            for (int month : {3, 6, 9, 12}) {
                const DateRecord start = {2006, double(month), double(day), 0, 0, 0, 0};
                for (Body body : {kMoon, kSun}) {
                    const RiseSet rs =
                        iterate_rise_set(start, place, body, rise_set_threshold(body, 2000));
                    EXPECT_FALSE(std::isnan(rs.rise));
                    EXPECT_FALSE(std::isnan(rs.set));
                }
            }
        }
    }
}

// Codes, almanac markers and values that are not numbers are all "no time"; a moonrise
// that is not a number (no valid place) leaves the lunar day uncounted.
TEST(RiseSetMarker, CodesMarkersAndNotANumber) {
    const struct {
        double value;
        bool marker;
    } cases[] = {
        {0.0, false},        {8000.25, false},    {kCodeMagnitude, false},
        {-kCodeMagnitude, false}, {kStaysBelow, true}, {kStaysAbove, true},
        {kRiseOffDay, true}, {kSetOffDay, true},  {kBeforeDay, true},
        {kAfterDay, true},   {INFINITY, true},    {NAN, true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_rise_set_marker(c.value), c.marker) << c.value;

    const Observer nowhere = {{NAN, 0.0}, 0.0};
    char text[kLunarDayTextSize];
    EXPECT_EQ(lunar_day({2024, 4, 20, 12, 0, 0, 0}, nowhere, text, sizeof text), -1);
    EXPECT_STREQ(text, "");
    forget_almanac_day();
    update_almanac_at({2024, 4, 20, 12, 0, 0, 0}, nowhere);
    for (double v : {gAlmanac.moon_rise, gAlmanac.moon_set, gAlmanac.sun_rise, gAlmanac.sun_set}) {
        EXPECT_TRUE(is_rise_set_marker(v)) << v;
    }
    EXPECT_EQ(gAlmanac.lunar_day_number, -1);
    forget_almanac_day();
}

}  // namespace
