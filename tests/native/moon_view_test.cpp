// The Moon as the observer sees it: which point of its face is turned to the observer
// (the optical libration), how far away it is and how large it looks.
#include "ephemeris.h"
#include "moon_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The place whose geocentric zenith distance of the Moon at d is z degrees, on the
// Moon's hour circle (north of the sub-lunar point for z < 0, south for z > 0) or, with
// on_equator, on the equator at hour angle z (the Moon rises in the east at -90).
ObserverPlace place_seeing_moon(double d, double z, bool on_equator = false) {
    const EquatorialPlace eq = apparent_place(moon_longitude(d), moon_latitude(d), d);
    const double hour_angle = on_equator ? z : 0.0;
    const double latitude = on_equator ? 0.0 : eq.delta - z;
    const double longitude = std::remainder(hour_angle + eq.alpha - sidereal_time_at(d) * 15.0, 360.0);
    return {latitude, longitude};
}

double moon_altitude(double d, const ObserverPlace& place) {
    const EquatorialPlace eq = apparent_place(moon_longitude(d), moon_latitude(d), d);
    return equatorial_to_horizontal(eq.alpha, eq.delta, sidereal_time_at(d) * 15.0 + place.dLongitude,
                                    place)
        .altitude;
}

TEST(Libration, GeocentricWorkedExample) {
    // Meeus, Astronomical Algorithms, example 53.a: 1992 April 12, 0h TD, l' = -1.206,
    // b' = +4.194 (and P = 15.08, see MoonOrientation).
    const double l = -1.206, b = 4.194;
    // The method on the textbook's own inputs (example 47.a): the geometric longitude
    // (apparent 133.167265 less the nutation 0.004610), latitude, node and F give its
    // figures to their last digit.
    FundamentalArguments fa = {};
    fa.Omega = 274.400656;
    fa.F = 219.889726;
    const Libration exact = libration_from(fa, {133.162655, -3.229126});
    EXPECT_NEAR(exact.longitude, l, 0.0006);
    EXPECT_NEAR(exact.latitude, b, 0.0006);

    // The same from the saver's series. Their truncated longitude lies 41" (0.0113
    // degrees) behind the textbook's at this instant, and l' follows the longitude one
    // to one (b' only by sin I); taking the instant as UT, 59 s of delta T away, moves
    // l' by at most 1.8 degrees a day, 0.0013 degrees. Hence 0.015.
    const Libration ours = geocentric_libration(2448724.5 - 2451545.0);
    EXPECT_NEAR(ours.longitude, l, 0.015);
    EXPECT_NEAR(ours.latitude, b, 0.005);
}

TEST(Libration, GeocentricStaysWithinItsRangeOverAYear) {
    const double start = days_since_j2000({2026, 1, 1, 0, 0, 0, 0});
    double min_l = 0, max_l = 0, min_b = 0, max_b = 0;
    for (double d = start; d < start + 365.25; d += 0.1) {
        const Libration lib = geocentric_libration(d);
        min_l = std::min(min_l, lib.longitude);
        max_l = std::max(max_l, lib.longitude);
        min_b = std::min(min_b, lib.latitude);
        max_b = std::max(max_b, lib.latitude);
    }
    // Within the known bounds, and reaching most of them on both sides in a year.
    EXPECT_LT(max_l, 8.2);
    EXPECT_GT(min_l, -8.2);
    EXPECT_LT(max_b, 7.0);
    EXPECT_GT(min_b, -7.0);
    EXPECT_GT(max_l, 7.0);
    EXPECT_LT(min_l, -7.0);
    EXPECT_GT(max_b, 6.5);
    EXPECT_LT(min_b, -6.5);
}

// The observer stands off the Earth's centre: nothing changes with the Moon overhead,
// and up to the parallax (about 1 degree) at the horizon. An observer north of the Moon
// sees more of its north (b up); where the Moon rises in the east the observer stands
// west of the sub-lunar point and sees more of Mare Crisium (l up).
TEST(Libration, TopocentricShiftFollowsTheObserversPlace) {
    const double d = days_since_j2000({2026, 3, 20, 0, 0, 0, 0});
    const Libration geo = geocentric_libration(d);
    const double parallax = moon_parallax(d);
    const struct {
        const char* where;
        double z;
        bool on_equator;
        int sign_l, sign_b;  // expected signs of the shifts, 0 for none
    } cases[] = {
        {"overhead", 0, false, 0, 0},
        {"north of the Moon, 30 degrees up", -60, false, 0, +1},
        {"south of the Moon, on the horizon", 90, false, 0, -1},
        {"rising in the east", -90, true, +1, 0},
        {"setting in the west", 90, true, -1, 0},
        {"45 degrees up in the west", 45, true, -1, 0},
    };
    for (const auto& c : cases) {
        const ObserverPlace place = place_seeing_moon(d, c.z, c.on_equator);
        const double altitude = moon_altitude(d, place);
        if (c.z == 0 || std::fabs(c.z) == 90) {
            ASSERT_NEAR(altitude, 90 - std::fabs(c.z), 1e-6) << c.where;
        }
        const Libration topo = topocentric_libration(d, place);
        const double dl = std::remainder(topo.longitude - geo.longitude, 360.0);
        const double db = topo.latitude - geo.latitude;
        // The size of the shift on the sphere is the parallax in altitude, pi sin z to
        // within a percent.
        const double shift = std::hypot(dl * std::cos(geo.latitude * kDeg), db);
        const double expected = parallax * std::cos(altitude * kDeg);
        EXPECT_NEAR(shift, expected, 0.01 * parallax) << c.where;
        if (c.z == 0) {
            EXPECT_NEAR(dl, 0, 1e-9) << c.where;
            EXPECT_NEAR(db, 0, 1e-9) << c.where;
        }
        // The main component by its sign: the axis leans by P (within 25 degrees), so the
        // other takes at most sin 25 of the shift.
        if (c.sign_l != 0) {
            EXPECT_GT(c.sign_l * dl * std::cos(geo.latitude * kDeg), 0.8 * shift) << c.where;
        }
        if (c.sign_b != 0) {
            EXPECT_GT(c.sign_b * db, 0.8 * shift) << c.where;
        }
    }
}

// Opposite places on the Earth shift the libration in opposite directions (by the same
// amount when the Moon stands on both horizons).
TEST(Libration, AntipodesShiftOppositely) {
    for (double d = days_since_j2000({2026, 1, 1, 0, 0, 0, 0}); d < 9500; d += 17.3) {
        const ObserverPlace east = place_seeing_moon(d, -90, true);
        const ObserverPlace west = {-east.dLatitude, std::remainder(east.dLongitude + 180.0, 360.0)};
        const Libration geo = geocentric_libration(d);
        const Libration a = topocentric_libration(d, east);
        const Libration b = topocentric_libration(d, west);
        EXPECT_NEAR(std::remainder(a.longitude - geo.longitude, 360.0),
                    -std::remainder(b.longitude - geo.longitude, 360.0), 1e-6) << d;
        EXPECT_NEAR(a.latitude - geo.latitude, -(b.latitude - geo.latitude), 1e-6) << d;
    }
}

TEST(MoonSize, MeanDistanceGivesTheMeanDiameter) {
    EXPECT_NEAR(moon_apparent_diameter(384400.0), 31.09, 0.005);
    // Twice as far, half as large (the angles are small).
    EXPECT_NEAR(moon_apparent_diameter(768800.0) * 2, moon_apparent_diameter(384400.0), 1e-4);
}

TEST(MoonSize, PerigeeAndApogeeFullMoonsOf2026) {
    // Full moons of 2026-12-24 01:28 UT near perigee and 2026-05-31 08:45 UT (June 1st
    // in the east) near apogee: 14 % wider.
    const double perigee = days_since_j2000({2026, 12, 24, 1, 28, 0, 0});
    const double apogee = days_since_j2000({2026, 5, 31, 8, 45, 0, 0});
    const double near_km = moon_distance_km(perigee), far_km = moon_distance_km(apogee);
    EXPECT_LT(near_km, 357500);
    EXPECT_GT(far_km, 405500);
    const double ratio = moon_apparent_diameter(near_km) / moon_apparent_diameter(far_km);
    EXPECT_NEAR(ratio, 1.14, 0.005);
    EXPECT_NEAR(ratio, far_km / near_km, 1e-4);
}

TEST(MoonSize, DistanceStaysWithinTheKnownRange) {
    // Perigees and apogees of 2026-2030: from 356,400 km to 406,700 km, the extremes
    // within a thousand kilometres of those ends.
    const double start = days_since_j2000({2026, 1, 1, 0, 0, 0, 0});
    double nearest = 1e9, farthest = 0;
    for (double d = start; d < start + 5 * 365.25; d += 0.05) {
        const double km = moon_distance_km(d);
        nearest = std::min(nearest, km);
        farthest = std::max(farthest, km);
    }
    EXPECT_GT(nearest, 356400);
    EXPECT_LT(nearest, 357400);
    EXPECT_LT(farthest, 406700);
    EXPECT_GT(farthest, 405700);
}

TEST(MoonSize, TopocentricDiameterGrowsWithTheMoonsHeight) {
    const double d = days_since_j2000({2026, 12, 24, 1, 28, 0, 0});
    const double geo_km = moon_distance_km(d);
    const double geo = moon_apparent_diameter(geo_km);
    const double s = 6378.14 / geo_km;
    double previous = 0;
    for (double z : {90.0, 60.0, 30.0, 0.0}) {
        const ObserverPlace place = place_seeing_moon(d, z);
        const double km = moon_topocentric_distance_km(d, place);
        const double diameter = moon_apparent_diameter(km);
        EXPECT_GT(diameter, previous) << z;
        previous = diameter;
        if (z == 0) {
            // Overhead: an Earth radius closer, 1.8 % larger.
            EXPECT_NEAR(km, geo_km - 6378.14, 1e-6);
            EXPECT_NEAR(diameter / geo - 1, s / (1 - s), 1e-6);
        }
        if (z == 90) {
            // On the horizon the observer is a hair farther than the centre: smaller by
            // s^2 / 2 of itself, a fraction of an arcsecond.
            EXPECT_NEAR(km, std::hypot(geo_km, 6378.14), 1e-6);
            EXPECT_NEAR(diameter / geo - 1, -s * s / 2, 1e-7);
        }
    }
}

TEST(Almanac, MoonAsTheObserverSeesIt) {
    const struct {
        double latitude, longitude, offset;
        DateRecord utc;
    } cases[] = {
        {55.75, 37.62, 3, {2026, 12, 24, 20, 0, 0, 0}},
        {-33.87, 151.21, 10, {2026, 5, 31, 12, 30, 0, 0}},
        {78.22, 15.65, 1, {2026, 3, 20, 6, 15, 0, 0}},
    };
    for (const auto& c : cases) {
        const ObserverPlace place = {c.latitude, c.longitude};
        forget_almanac_day();
        update_almanac_at(c.utc, {place, c.offset});
        // The almanac takes the sidereal time from the record, which differs from the
        // day count's in the last digits.
        const double d = days_since_j2000(c.utc);
        const Libration lib = topocentric_libration(d, place);
        EXPECT_NEAR(gAlmanac.moon_libration_lon, lib.longitude, 1e-7) << c.latitude;
        EXPECT_NEAR(gAlmanac.moon_libration_lat, lib.latitude, 1e-7) << c.latitude;
        EXPECT_NEAR(gAlmanac.moon_diameter,
                    moon_apparent_diameter(moon_topocentric_distance_km(d, place)), 1e-8)
            << c.latitude;
        EXPECT_DOUBLE_EQ(gAlmanac.earth_lit_fraction, earth_lit_fraction(d)) << c.latitude;
        EXPECT_NEAR(gAlmanac.earth_lit_fraction + gAlmanac.moon_illumination, 1.0, 1e-15);
    }
}

TEST(EarthLitFraction, FullFromTheMoonAtNewMoon) {
    // New moon 2026-12-09 00:52 UT, first quarter 12-17 05:43, full 12-24 01:28 (UT).
    const struct {
        DateRecord utc;
        double lit, tolerance;
    } cases[] = {
        {{2026, 12, 9, 0, 52, 0, 0}, 1.0, 0.002},
        {{2026, 12, 17, 5, 43, 0, 0}, 0.5, 0.01},
        {{2026, 12, 24, 1, 28, 0, 0}, 0.0, 0.002},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(earth_lit_fraction(days_since_j2000(c.utc)), c.lit, c.tolerance) << c.utc.day;
    }
}

}  // namespace
