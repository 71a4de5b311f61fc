// The Moon's face: its turn for the observer and its phase as a number and a name.
#include "ephemeris.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MoonOrientation, MeeusExample53a) {
    // 1992 April 12, 0h TD: P = 15.08 degrees (librations l = -1.206, b = +4.194). The
    // series take the instant as UT; the minute between the two scales moves P by far
    // less than the tolerance.
    const double d = 2448724.5 - 2451545.0;
    EXPECT_NEAR(moon_orientation(d, {0.0, 0.0}).axis_angle, 15.08, 0.1);
    // The illuminated fraction of example 48.a, the same instant: 0.6786.
    EXPECT_NEAR(moon_illuminated_fraction(d), 0.6786, 0.001);
}

// Lunar north from screen-up, counter-clockwise: upside down in the south at the
// meridian, on its side near the equator, a little tilted in the north after moonrise.
TEST(MoonOrientation, TurnAtTheFullMoonOfDecember2026) {
    const struct {
        const char* place;
        double latitude, longitude, utc_hour, turn;
    } cases[] = {
        {"Sydney", -33.87, 151.21, 11.5, 146},
        {"Singapore", 1.29, 103.85, 11.5, 92},
        {"Moscow", 55.75, 37.62, 13.5, 30},
    };
    for (const auto& c : cases) {
        const double d = days_since_j2000({2026, 12, 24, c.utc_hour, 0, 0, 0});
        const MoonOrientation o = moon_orientation(d, {c.latitude, c.longitude});
        EXPECT_NEAR(o.north_turn, c.turn, 3) << c.place;
        EXPECT_NEAR(o.north_turn, o.axis_angle - o.parallactic_angle, 1e-9) << c.place;
    }
}

TEST(MoonOrientation, ParallacticAngleSignAndPoles) {
    const double d = days_since_j2000({2026, 3, 20, 0, 0, 0, 0});
    // At the north pole the zenith is the celestial pole: q is 0 wherever the Moon is
    // (and the formula must not divide by tan 90).
    EXPECT_NEAR(moon_orientation(d, {90.0, 10.0}).parallactic_angle, 0, 1e-6);
    // East of the meridian q is negative, west of it positive.
    const ObserverPlace mid = {45.0, 0.0};
    for (double hours = 0; hours < 24.5; hours += 1.5) {
        const double t = d + hours / 24;
        const EquatorialPlace eq = apparent_place(moon_longitude(t), moon_latitude(t), t);
        const double H = std::remainder(sidereal_time_at(t) * 15 - eq.alpha, 360.0);
        if (std::fabs(H) < 1 || std::fabs(H) > 179) continue;
        EXPECT_EQ(moon_orientation(t, mid).parallactic_angle > 0, H > 0) << hours;
    }
}

TEST(MoonPhase, NamesByThePrincipalDayTheFractionAndTheElongation) {
    const struct {
        int principal;
        double illuminated, elongation;
        MoonPhase phase;
    } cases[] = {
        {kPhaseFullMoon, 0.99, 178, kPhaseFullMoon},
        {kPhaseNewMoon, 0.01, 359, kPhaseNewMoon},
        {-1, 0.2, 40, kPhaseWaxingCrescent},
        {-1, 0.5, 90.5, kPhaseWaxingGibbous},
        {-1, 0.7, 120, kPhaseWaxingGibbous},
        {-1, 0.99, 181, kPhaseWaningGibbous},
        {-1, 0.499, 271, kPhaseWaningCrescent},
        {-1, 0.01, 355, kPhaseWaningCrescent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(moon_phase(c.principal, c.illuminated, c.elongation), c.phase)
            << c.illuminated << " " << c.elongation;
    }
}

TEST(MoonPhase, PrincipalPhasesOfDecember2026) {
    // Published instants (UT): first quarter 12-17 05:43, full 12-24 01:28, last quarter
    // 12-30 18:59 (and new moon 12-09 00:52).
    const struct {
        int day;
        double hour;
        int phase;
    } cases[] = {{9, 0.87, kPhaseNewMoon},
                 {17, 5.72, kPhaseFirstQuarter},
                 {24, 1.47, kPhaseFullMoon},
                 {30, 18.98, kPhaseLastQuarter}};
    for (const auto& c : cases) {
        const double day_start = days_since_j2000({2026, 12, double(c.day), 0, 0, 0, 0});
        EXPECT_EQ(principal_phase_on_day(day_start), c.phase) << c.day;
        EXPECT_EQ(principal_phase_on_day(day_start - 1), -1) << c.day;
        EXPECT_EQ(principal_phase_on_day(day_start + 1), -1) << c.day;
        const double instant = find_moon_phase(day_start - 3.3, 90.0 * c.phase);
        EXPECT_NEAR((instant - day_start) * 24, c.hour, 5.0 / 60) << c.day;
    }
}

TEST(Almanac, PhaseOnThePanelFollowsTheLocalDay) {
    // Full moon 2026-12-24 01:28 UT: 04:28 in Moscow on the 24th, 20:28 in New York on
    // the 23rd. That local day shows the name, the days around it "gibbous".
    const struct {
        double latitude, longitude, offset;
        int day;
        MoonPhase phase;
    } cases[] = {
        {55.75, 37.62, 3, 24, kPhaseFullMoon},    {55.75, 37.62, 3, 23, kPhaseWaxingGibbous},
        {55.75, 37.62, 3, 25, kPhaseWaningGibbous}, {40.71, -74.0, -5, 23, kPhaseFullMoon},
        {40.71, -74.0, -5, 24, kPhaseWaningGibbous},
    };
    for (const auto& c : cases) {
        for (double local_hour : {0.1, 12.0, 23.9}) {
            DateRecord utc = {2026, 12, double(c.day), local_hour - c.offset, 0, 0, 0};
            normalise_date(utc);
            forget_almanac_day();
            update_almanac_at(utc, {{c.latitude, c.longitude}, c.offset});
            EXPECT_EQ(gAlmanac.moon_phase, c.phase) << c.day << " " << local_hour;
            EXPECT_GT(gAlmanac.moon_illumination, 0.9);
        }
    }
}

}  // namespace
