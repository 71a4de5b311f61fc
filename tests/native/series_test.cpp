// Sun and Moon series, nutation, sidereal time and frames against reference values.
// The tight checks are the worked values of our own theory (four or more decimals);
// published values from other theories agree only as far as the theories do.
#include "ephemeris.h"
#include "series.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Azimuths, the Moon's turn and the searches' steps share this wrap; both edges give +180.
TEST(WrapDegrees180, IntoMinus180To180) {
    const struct {
        double in, out;
    } cases[] = {
        {0.0, 0.0},       {179.5, 179.5},   {180.0, 180.0},     {-180.0, 180.0},
        {180.25, -179.75}, {-180.25, 179.75}, {359.0, -1.0},      {-359.0, 1.0},
        {540.0, 180.0},   {-540.0, 180.0},  {600.0, -120.0},    {-600.0, 120.0},
        {720.0, 0.0},     {-0.5, -0.5},     {1e6 + 0.5, -79.5},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_degrees_180(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(wrap_degrees_180(NAN)));
}

TEST(FundamentalArguments, AtJ2000AreTheConstantTerms) {
    const FundamentalArguments fa = fundamental_arguments(0.0);
    EXPECT_NEAR(fa.l, 485866.733 / 3600, 1e-12);
    EXPECT_NEAR(fa.l_prime, 1287099.804 / 3600, 1e-12);
    EXPECT_NEAR(fa.F, 335778.877 / 3600, 1e-12);
    EXPECT_NEAR(fa.D, 1072261.307 / 3600 - 0.0, 1e-12);
    EXPECT_NEAR(fa.Omega, 450160.28 / 3600, 1e-12);
    // Every argument stays in [0, 360) far from the epoch too.
    for (double d = -36500; d <= 36500; d += 1234.567) {
        const FundamentalArguments f = fundamental_arguments(d);
        for (double a : {f.l, f.l_prime, f.F, f.D, f.Omega}) {
            EXPECT_GE(a, 0.0);
            EXPECT_LT(a, 360.0);
        }
    }
}

TEST(Nutation, AtJ2000) {
    // IAU 1980 at 2000-01-01 12h: dpsi = -13.92", deps = -5.77" (two decimals).
    EXPECT_NEAR(nutation_in_longitude(0.0), -13.92, 0.005);
    EXPECT_NEAR(nutation_in_obliquity(0.0), -5.77, 0.005);
    EXPECT_NEAR(true_obliquity(0.0), 84381.448 / 3600 + nutation_in_obliquity(0.0) / 3600, 1e-12);
    EXPECT_NEAR(true_obliquity(0.0), 23.437688, 2e-6);
    // Newcomb's mean obliquity at J2000 (23.4392811) plus the older nutation.
    EXPECT_NEAR(sidereal_obliquity(0.0), 23.4392811 - 5.77 / 3600, 0.0005);
}

TEST(Nutation, MeeusExample22a) {
    // 1987 April 10, 0h TD (d = -4649.5): dpsi = -3.788", deps = +9.443" (Meeus,
    // Astronomical Algorithms, example 22.a, full IAU 1980 series).
    EXPECT_NEAR(nutation_in_longitude(-4649.5), -3.788, 0.001);
    EXPECT_NEAR(nutation_in_obliquity(-4649.5), 9.443, 0.001);
}

TEST(SiderealTime, ReferenceInstants) {
    // GMST at 2000-01-01 0h UT is 6h 39m 52.27s (6.6645 h); the equation of the
    // equinoxes adds less than 1.2 seconds of time.
    const double gast = sidereal_time_at(-0.5);
    EXPECT_NEAR(gast, 6.6645, 1.2 / 3600 + 1e-4);
    // Meeus example 12.a: 1987 April 10, 0h UT: mean 13h10m46.3668s, apparent
    // 13h10m46.1351s.
    EXPECT_NEAR(sidereal_time_at(-4649.5), 13 + 10 / 60.0 + 46.1351 / 3600, 0.0005 / 3600);
    // The record form agrees with the day-count form.
    DateRecord r = {1987, 4, 10, 19, 21, 0, 0};
    sidereal_time_of(r);
    EXPECT_NEAR(r.sidereal, sidereal_time_at(days_since_j2000(r)), 1e-8);
    // 0h splits correctly for negative day counts, where the elapsed part runs backwards.
    for (double d : {-0.7, -0.3, -1000.2, -1000.8, 0.2, 0.7}) {
        DateRecord rec = {};
        date_from_days(d, rec);
        sidereal_time_of(rec);
        EXPECT_NEAR(sidereal_time_at(d), rec.sidereal, 1e-8) << d;
        EXPECT_GE(sidereal_time_at(d), 0.0);
        EXPECT_LT(sidereal_time_at(d), 24.0);
    }
}

TEST(Sun, WorkedValues) {
    EXPECT_NEAR(sun_mean_longitude(0.0), 280.4632917, 1e-7);
    EXPECT_NEAR(sun_longitude(0.0), 280.3777, 0.00005);
    EXPECT_NEAR(sun_distance(0.0), 0.983326, 0.0000005);
    EXPECT_NEAR(sun_longitude(2191.5), 280.4253, 0.00005);
    EXPECT_NEAR(sun_distance(2191.5), 0.983351, 0.0000005);
    // Meeus example 25.b, 1992 October 13, 0h TD, from VSOP87: true geometric
    // longitude 199.907372, R = 0.99760775. Another theory, and TD against UT: 0.003 deg.
    EXPECT_NEAR(sun_longitude(-2636.5), 199.907372, 0.003);
    EXPECT_NEAR(sun_distance(-2636.5), 0.99760775, 0.000003);
}

TEST(Sun, LongitudeStaysInRangeWhereTheMeanLongitudeWraps) {
    // Around each March equinox the mean longitude wraps past 360.
    for (double d = -36500; d < 36500; d += 0.37) {
        const double l = sun_longitude(d);
        ASSERT_GE(l, 0.0) << d;
        ASSERT_LT(l, 360.0) << d;
    }
}

TEST(Moon, WorkedValues) {
    EXPECT_NEAR(moon_mean_longitude(0.0), 218.3164325, 1e-7);
    EXPECT_NEAR(moon_longitude(0.0), 223.3177, 0.00005);
    EXPECT_NEAR(moon_latitude(0.0), 5.1700, 0.00005);
    EXPECT_NEAR(moon_parallax(0.0), 0.90796, 0.000005);
    EXPECT_NEAR(moon_longitude(2191.5), 292.3810, 0.00005);
    EXPECT_NEAR(moon_latitude(2191.5), -4.8629, 0.00005);
    EXPECT_NEAR(moon_parallax(2191.5), 1.00809, 0.000005);
    // Meeus example 47.a, 1992 April 12, 0h TD: lambda 133.162655, beta -3.229126,
    // parallax 0.991990 (a fuller theory, and TD against UT: about 0.01 deg).
    EXPECT_NEAR(moon_longitude(-2820.5), 133.162655, 0.02);
    EXPECT_NEAR(moon_latitude(-2820.5), -3.229126, 0.01);
    EXPECT_NEAR(moon_parallax(-2820.5), 0.991990, 0.001);
}

TEST(Moon, LatitudeKeepsItsSignAndLongitudeItsRange) {
    bool saw_south = false;
    for (double d = -36500; d < 36500; d += 0.71) {
        const double lon = moon_longitude(d), lat = moon_latitude(d);
        ASSERT_GE(lon, 0.0) << d;
        ASSERT_LT(lon, 360.0) << d;
        ASSERT_LT(std::fabs(lat), 5.4) << d;
        saw_south = saw_south || lat < 0;
    }
    EXPECT_TRUE(saw_south);
}

TEST(Frames, EclipticToEquatorial) {
    const double eps = 23.44;
    EquatorialPlace p = ecliptic_to_equatorial(90.0, 0.0, eps);
    EXPECT_NEAR(p.alpha, 90.0, 1e-9);
    EXPECT_NEAR(p.delta, eps, 1e-9);
    p = ecliptic_to_equatorial(270.0, 0.0, eps);
    EXPECT_NEAR(p.alpha, 270.0, 1e-9);
    EXPECT_NEAR(p.delta, -eps, 1e-9);  // negative, never 360 - eps
    p = ecliptic_to_equatorial(0.0, 90.0, eps);  // ecliptic pole: the sine rounds past 1
    EXPECT_FALSE(std::isnan(p.delta));
    EXPECT_NEAR(p.delta, 90.0 - eps, 1e-9);
    // Meeus example 13.a: Pollux, lambda 113.215630, beta 6.684170, eps 23.4392911:
    // alpha 116.328942, delta 28.026183.
    p = ecliptic_to_equatorial(113.215630, 6.684170, 23.4392911);
    EXPECT_NEAR(p.alpha, 116.328942, 2e-6);
    EXPECT_NEAR(p.delta, 28.026183, 2e-6);
}

TEST(Frames, EquatorialToHorizontal) {
    const ObserverPlace place = {52.0, 0.0};
    // On the meridian south of the zenith: azimuth 0 (south), altitude 90 - phi + delta.
    HorizontalPlace h = equatorial_to_horizontal(100.0, 20.0, 100.0, place);
    EXPECT_NEAR(h.azimuth, 0.0, 1e-9);
    EXPECT_NEAR(h.altitude, 90.0 - 52.0 + 20.0, 1e-9);
    // Below the pole: azimuth 180 (north).
    h = equatorial_to_horizontal(100.0, 60.0, 280.0, place);
    EXPECT_NEAR(h.azimuth, 180.0, 1e-9);
    EXPECT_NEAR(h.altitude, 60.0 - (90.0 - 52.0), 1e-9);
    // Six hours west of the meridian on the equator: west of south.
    h = equatorial_to_horizontal(0.0, 0.0, 90.0, place);
    EXPECT_NEAR(h.azimuth, 90.0, 1e-9);
    EXPECT_NEAR(h.altitude, 0.0, 1e-9);
    // A body in the zenith stays defined (the sine may round past 1).
    h = equatorial_to_horizontal(10.0, 33.3, 10.0, {33.3, 0.0});
    EXPECT_FALSE(std::isnan(h.altitude));
    EXPECT_NEAR(h.altitude, 90.0, 1e-6);
    h = equatorial_to_horizontal(10.0, 90.0, 123.0, {90.0, 0.0});
    EXPECT_FALSE(std::isnan(h.altitude));
}

// The one range check of the saver's places (city files, stored settings, the tool's
// arguments, the dialog): the edges are in, not-a-number and the infinities are out.
TEST(ObserverPlace, RangeOfLatitudeAndLongitude) {
    const double nan = std::nan(""), inf = INFINITY;
    const struct {
        double degrees;
        bool latitude, longitude;
    } cases[] = {
        {0.0, true, true},          {-0.0, true, true},
        {90.0, true, true},         {-90.0, true, true},
        {90.000001, false, true},   {-90.000001, false, true},
        {180.0, false, true},       {-180.0, false, true},
        {180.000001, false, false}, {-180.000001, false, false},
        {1e300, false, false},      {nan, false, false},
        {-nan, false, false},       {inf, false, false},
        {-inf, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(latitude_in_range(c.degrees), c.latitude) << c.degrees;
        EXPECT_EQ(longitude_in_range(c.degrees), c.longitude) << c.degrees;
    }
    static_assert(latitude_in_range(kDefaultLatitude), "the default place lies on the globe");
}

TEST(Frames, ApparentPlaceAddsNutationInLongitude) {
    const double d = 1234.5;
    const EquatorialPlace apparent = apparent_place(45.0, 2.0, d);
    const EquatorialPlace direct =
        ecliptic_to_equatorial(45.0 + nutation_in_longitude(d) / 3600, 2.0, true_obliquity(d));
    EXPECT_DOUBLE_EQ(apparent.alpha, direct.alpha);
    EXPECT_DOUBLE_EQ(apparent.delta, direct.delta);
}

}  // namespace
