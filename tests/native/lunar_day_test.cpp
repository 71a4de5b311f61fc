// New moon, lunar day, zodiac signs and the light direction.
#include "ephemeris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

double day_count(double y, double mo, double d, double h, double mi) {
    return days_since_j2000({y, mo, d, h, mi, 0, 0});
}

TEST(FindNewMoon, PublishedNewMoons) {
    // Published instants of new moon (UT). The truncated theory with no delta T lands
    // within a few minutes of them.
    const struct {
        double when;
        const char* what;
    } moons[] = {
        {day_count(2000, 1, 6, 18, 14), "2000-01-06 18:14"},
        {day_count(2006, 1, 29, 14, 15), "2006-01-29 14:15"},
        {day_count(2017, 8, 21, 18, 30), "2017-08-21 18:30"},
        {day_count(2024, 4, 8, 18, 21), "2024-04-08 18:21"},
    };
    for (const auto& m : moons) {
        SCOPED_TRACE(m.what);
        DateRecord after = {};
        date_from_days(m.when + 3.2, after);
        EXPECT_NEAR(find_new_moon(after), m.when, 5.0 / 1440);
        // Starting just before it finds the previous one, a lunation earlier.
        DateRecord before = {};
        date_from_days(m.when - 0.01, before);
        EXPECT_NEAR(find_new_moon(before), m.when - 29.53, 0.6);
    }
}

TEST(ZodiacIndex, SignBoundaries) {
    const struct {
        double longitude;
        int sign;
    } cases[] = {{0.0, 0},    {29.99, 0}, {30.0, 1},  {45.0, 1}, {330.0, 11},
                 {359.9, 11}, {360.0, 0}, {NAN, 0},   {179.999999, 5}};
    for (const auto& c : cases) EXPECT_EQ(zodiac_index(c.longitude), c.sign) << c.longitude;
}

TEST(RotateVector, QuarterTurnsAboutEachAxis) {
    const struct {
        char axis;
        double angle;
        Vector3 in, out;
    } cases[] = {
        {'x', 90, {0, 1, 0}, {0, 0, -1}}, {'x', 90, {0, 0, 1}, {0, 1, 0}},
        {'y', 90, {1, 0, 0}, {0, 0, 1}},  {'y', 90, {0, 0, 1}, {-1, 0, 0}},
        {'z', 90, {1, 0, 0}, {0, -1, 0}}, {'z', 90, {0, 1, 0}, {1, 0, 0}},
        {'q', 90, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        Vector3 v = c.in;
        rotate_vector(v.x, v.y, v.z, c.angle, c.axis);
        EXPECT_NEAR(v.x, c.out.x, 1e-15) << c.axis;
        EXPECT_NEAR(v.y, c.out.y, 1e-15) << c.axis;
        EXPECT_NEAR(v.z, c.out.z, 1e-15) << c.axis;
    }
}

TEST(LightDirection, FollowsTheSunAsSeenFromTheMoon) {
    const double moon_az = 37.0, moon_alt = 21.0;
    // The Sun behind the Moon (new moon): light from straight behind the globe.
    Vector3 v = light_direction(moon_az, moon_alt, moon_az, moon_alt);
    EXPECT_NEAR(v.x / 1e19, 0, 1e-12);
    EXPECT_NEAR(v.y / 1e19, 0, 1e-12);
    EXPECT_NEAR(v.z / 1e19, -1, 1e-12);
    // The Sun opposite (full moon): light from the viewer's side.
    v = light_direction(moon_az - 180, -moon_alt, moon_az, moon_alt);
    EXPECT_NEAR(v.z / 1e19, 1, 1e-12);
    // The Sun on the horizon to the west of a Moon due south: lit from the right.
    v = light_direction(90, 0, 0, 0);
    EXPECT_NEAR(v.x / 1e19, 1, 1e-12);
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1e19, 1e4);
}

struct LunarDayAt {
    int number;
    std::string text;
};

LunarDayAt lunar_day_at(const Observer& observer, double local_year, double month, double day,
                        double local_hour) {
    DateRecord now = {local_year, month, day, local_hour - observer.offset_hours, 0, 0, 0};
    normalise_date(now);
    char text[kLunarDayTextSize];
    const int n = lunar_day(now, observer, text, sizeof text);
    return {n, text};
}

TEST(LunarDay, NewMoonInTheEvening) {
    // New moon 2024-04-08 18:21 UT, 21:21 in Moscow, after the morning moonrise:
    // the text reads n-1/n(moonrise)/1(new moon), and the number follows the clock.
    const Observer observer = {{55.75, 37.62}, 3.0};
    const LunarDayAt morning = lunar_day_at(observer, 2024, 4, 8, 1.0);
    int n1 = 0, n2 = 0, rh = 0, rm = 0, nh = 0, nmin = 0;
    ASSERT_EQ(std::sscanf(morning.text.c_str(), "%d/%d(%d:%d)/1(%d:%d)", &n1, &n2, &rh, &rm, &nh,
                          &nmin), 6)
        << morning.text;
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_EQ(nh, 21);
    EXPECT_NEAR(nmin, 21, 5);
    EXPECT_EQ(morning.number, n1);
    const double rise = rh + rm / 60.0;
    EXPECT_EQ(lunar_day_at(observer, 2024, 4, 8, rise + 0.1).number, n2);
    EXPECT_EQ(lunar_day_at(observer, 2024, 4, 8, 23.5).number, 1);

    // Next day: the new moon came after yesterday's moonrise, so today's moonrise
    // begins lunar day 2.
    const LunarDayAt next = lunar_day_at(observer, 2024, 4, 9, 1.0);
    EXPECT_EQ(next.text.rfind("1/2(", 0), 0u) << next.text;
    EXPECT_EQ(next.number, 1);
    EXPECT_EQ(lunar_day_at(observer, 2024, 4, 9, 23.0).number, 2);
}

TEST(LunarDay, NewMoonBeforeTheMoonrise) {
    // New moon 2017-08-21 18:30 UT; in Sydney (UTC+10) that is 04:30 on the 22nd,
    // before that day's moonrise: text n-1/1(new moon)/2(moonrise).
    const Observer observer = {{-33.87, 151.21}, 10.0};
    const LunarDayAt early = lunar_day_at(observer, 2017, 8, 22, 0.5);
    int n1 = 0, nh = 0, nm = 0, rh = 0, rm = 0;
    ASSERT_EQ(std::sscanf(early.text.c_str(), "%d/1(%d:%d)/2(%d:%d)", &n1, &nh, &nm, &rh, &rm), 5)
        << early.text;
    EXPECT_EQ(nh, 4);
    EXPECT_EQ(early.number, n1);
    const double new_moon = nh + nm / 60.0, rise = rh + rm / 60.0;
    ASSERT_LT(new_moon, rise);
    EXPECT_EQ(lunar_day_at(observer, 2017, 8, 22, (new_moon + rise) / 2).number, 1);
    EXPECT_EQ(lunar_day_at(observer, 2017, 8, 22, 23.9).number, 2);
}

TEST(LunarDay, OrdinaryDaysCountUp) {
    const Observer observer = {{48.85, 2.35}, 1.0};
    // In the days after a new moon the number grows by one a day.
    int previous = lunar_day_at(observer, 2024, 4, 12, 23.99).number;
    for (int day = 13; day <= 30; ++day) {
        const LunarDayAt today = lunar_day_at(observer, 2024, 4, day, 23.99);
        EXPECT_TRUE(today.number == previous + 1 || today.number == previous) << day;
        EXPECT_FALSE(today.text.empty());
        previous = today.number;
    }
}

// Far north the Moon stays up or down for days; those days begin no lunar day, and the
// count goes on. Near the pole every rising comes from the crossing search.
TEST(LunarDay, FarNorthDaysWithoutMoonriseKeepTheCount) {
    const struct {
        double latitude, longitude, offset;
    } places[] = {{69.35, 88.2, 7.0}, {85.0, 0.0, 0.0}, {89.9, 30.0, 2.0}};
    for (const auto& p : places) {
        const Observer observer = {{p.latitude, p.longitude}, p.offset};
        int previous = 0, without_rise = 0;
        for (int day = 1; day <= 60; ++day) {
            const LunarDayAt today = lunar_day_at(observer, 2026, 1, day, 23.99);
            SCOPED_TRACE(testing::Message() << p.latitude << " day " << day << " " << today.text);
            ASSERT_GE(today.number, 1);
            if (today.text.find('(') == std::string::npos) {
                ++without_rise;
                EXPECT_EQ(today.text, std::to_string(today.number));
            }
            // Up by one at a moonrise, back to 1 or 2 after a new moon, else unchanged.
            if (day > 1) {
                EXPECT_TRUE(today.number <= previous + 1 &&
                            (today.number >= previous || today.number <= 2));
            }
            previous = today.number;
        }
        EXPECT_GT(without_rise, 5) << p.latitude;
    }
}

TEST(LunarDay, TextAlwaysFitsItsBuffer) {
    const Observer new_york = {{40.0, -74.0}, -5.0};
    char small[6];
    DateRecord now = {2024, 4, 20, 12, 0, 0, 0};
    lunar_day(now, new_york, small, sizeof small);
    EXPECT_LT(std::strlen(small), sizeof small);
}

}  // namespace
