// Lunar eclipses: the kind at an instant, the greatest eclipse the search finds, and the
// direction of the Moon from the shadow's centre.
#include "ephemeris.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double day_count(int y, int mo, int d, int h, int mi, int s) {
    return days_since_j2000({double(y), double(mo), double(d), double(h), double(mi), double(s), 0});
}

struct EclipseCase {
    int year, month, day, hour, minute, second;
    LunarEclipseKind kind;
};

// Greatest eclipses of 2026-2028 in UT, with their kinds.
const EclipseCase kEclipses[] = {
    {2026, 3, 3, 11, 33, 40, kEclipseTotal},      {2026, 8, 28, 4, 12, 49, kEclipsePartial},
    {2027, 2, 20, 23, 12, 44, kEclipsePenumbral}, {2027, 8, 17, 7, 13, 44, kEclipsePenumbral},
    {2028, 1, 12, 4, 13, 0, kEclipsePartial},     {2028, 7, 6, 18, 19, 38, kEclipsePartial},
    {2028, 12, 31, 16, 51, 54, kEclipseTotal},
};
constexpr double kFiveMinutes = 5.0 / 1440.0;
// 2027-07-18 about 16:03: the Moon grazes the penumbra, an eclipse by some rules only.
const double kGraze = day_count(2027, 7, 18, 16, 3, 0);

TEST(LunarEclipse, KindAtGreatestAndNoneWellAway) {
    for (const auto& c : kEclipses) {
        const double greatest = day_count(c.year, c.month, c.day, c.hour, c.minute, c.second);
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(lunar_eclipse_at(greatest).kind, c.kind);
        // Every eclipse is over within four hours of its greatest phase either side.
        EXPECT_EQ(lunar_eclipse_at(greatest - 0.25).kind, kEclipseNone);
        EXPECT_EQ(lunar_eclipse_at(greatest + 0.25).kind, kEclipseNone);
        // A total one passes through the partial phases on its way in and out.
        if (c.kind == kEclipseTotal) {
            EXPECT_EQ(lunar_eclipse_at(greatest - 1.2 / 24).kind, kEclipsePartial);
            EXPECT_EQ(lunar_eclipse_at(greatest + 1.2 / 24).kind, kEclipsePartial);
        }
    }
    // A fortnight away the Moon is new: nowhere near the shadow.
    EXPECT_EQ(lunar_eclipse_at(day_count(2026, 3, 18, 12, 0, 0)).kind, kEclipseNone);
}

TEST(LunarEclipse, SearchFindsEachGreatestEclipseInTurn) {
    double from = day_count(2026, 1, 1, 0, 0, 0);
    for (const auto& c : kEclipses) {
        const double greatest = day_count(c.year, c.month, c.day, c.hour, c.minute, c.second);
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        LunarEclipseEvent found = next_lunar_eclipse(from);
        if (std::fabs(found.greatest - kGraze) < 0.1) {  // either answer for the graze
            EXPECT_EQ(found.kind, kEclipsePenumbral);
            found = next_lunar_eclipse(found.greatest);
        }
        EXPECT_NEAR(found.greatest, greatest, kFiveMinutes);
        EXPECT_EQ(found.kind, c.kind);
        // Just after one greatest eclipse the search moves on to the next.
        from = found.greatest + 1.0 / 86400.0;
    }
    // From within an eclipse but before its greatest phase, that one is next.
    const double first = day_count(2026, 3, 3, 11, 33, 40);
    EXPECT_NEAR(next_lunar_eclipse(first - 1.0 / 24).greatest, first, kFiveMinutes);
}

// At greatest eclipse the Moon's centre is closest to the shadow's, so its direction
// from it turns through the minimum: before and after it points to opposite sides of
// the Moon's path. And it lies where the separation says: the geocentric Moon and the
// antisolar point are 180 degrees of longitude apart at the opposition.
TEST(LunarEclipse, OffsetFromTheShadowsCentre) {
    const double greatest = day_count(2026, 3, 3, 11, 33, 40);
    const LunarEclipse at = lunar_eclipse_at(greatest);
    EXPECT_LT(at.separation, at.umbra_radius - at.moon_radius);
    EXPECT_GE(at.position_angle, 0.0);
    EXPECT_LT(at.position_angle, 360.0);
    // The Moon moves eastwards through the shadow: west of its centre before, east after.
    const LunarEclipse before = lunar_eclipse_at(greatest - 0.1);
    const LunarEclipse after = lunar_eclipse_at(greatest + 0.1);
    EXPECT_GT(before.position_angle, 180.0);  // west: position angles 180..360
    EXPECT_LT(after.position_angle, 180.0);   // east: 0..180
    EXPECT_GT(before.separation, at.separation);
    EXPECT_GT(after.separation, at.separation);

    // Danjon's radii: the umbra and the penumbra differ by the Sun's diameter, and at
    // the Moon's mean distance the umbra is about 0.7 and the penumbra about 1.25 degrees.
    EXPECT_NEAR(at.penumbra_radius - at.umbra_radius, 2 * 959.63 / 3600, 0.02);
    EXPECT_NEAR(at.umbra_radius, 0.7, 0.08);
    EXPECT_NEAR(at.penumbra_radius, 1.25, 0.08);
    EXPECT_NEAR(at.moon_radius, 0.26, 0.02);
}

// The shadow on the observer's screen: its centre where the antisolar point lies from the
// geocentric Moon in the observer's sky (x along the horizon towards the west, which is
// screen-right for someone facing the Moon, y towards the zenith), at a distance of the
// separation in the Moon's radii. Sydney sees the 2026-03-03 eclipse high in the night
// sky; before and after greatest the shadow lies on opposite sides of the Moon.
TEST(LunarEclipse, ShadowOnTheObserversScreen) {
    const ObserverPlace sydney = {-33.87, 151.21};
    const double greatest = day_count(2026, 3, 3, 11, 33, 40);
    for (double hours : {-1.0, -0.5, 0.5, 1.0}) {
        const double d = greatest + hours / 24;
        SCOPED_TRACE(testing::Message() << hours << " h from greatest");
        const DateRecord utc = [&] { DateRecord r = {}; date_from_days(d, r); return r; }();
        update_almanac_at(utc, {sydney, 11.0});
        const MoonShadow& shadow = gAlmanac.moon_shadow;
        ASSERT_NE(gAlmanac.lunar_eclipse, kEclipseNone);

        const double theta = sidereal_time_at(d) * 15.0 + sydney.dLongitude;
        const double sun_lambda = sun_longitude(d);
        const EquatorialPlace moon_eq = apparent_place(moon_longitude(d), moon_latitude(d), d);
        const EquatorialPlace anti_eq = apparent_place(sun_lambda + 180.0, 0.0, d);
        const HorizontalPlace moon = equatorial_to_horizontal(moon_eq.alpha, moon_eq.delta, theta, sydney);
        const HorizontalPlace anti = equatorial_to_horizontal(anti_eq.alpha, anti_eq.delta, theta, sydney);
        double daz = anti.azimuth - moon.azimuth;
        daz -= 360.0 * std::floor(daz / 360.0 + 0.5);
        const double x = daz * std::cos(moon.altitude * 3.14159265358979 / 180);
        const double y = anti.altitude - moon.altitude;
        const double expected_turn = std::atan2(-x, y) * 180 / 3.14159265358979;
        double off = shadow.turn - expected_turn;
        off -= 360.0 * std::floor(off / 360.0 + 0.5);
        EXPECT_NEAR(off, 0.0, 2.0);
        const LunarEclipse e = lunar_eclipse_at(d);
        EXPECT_NEAR(shadow.offset, std::hypot(x, y) / e.moon_radius, 0.05);
        EXPECT_NEAR(shadow.umbra, e.umbra_radius / e.moon_radius, 1e-9);
        EXPECT_NEAR(shadow.penumbra, e.penumbra_radius / e.moon_radius, 1e-9);
    }
    // Well away from any eclipse there is no shadow.
    DateRecord away = {};
    date_from_days(greatest + 5, away);
    update_almanac_at(away, {sydney, 11.0});
    EXPECT_EQ(gAlmanac.moon_shadow.offset, 0.0);
    EXPECT_EQ(gAlmanac.moon_shadow.umbra, 0.0);
}

TEST(LunarEclipse, Names) {
    EXPECT_STREQ(lunar_eclipse_name(kEclipseNone), "none");
    EXPECT_STREQ(lunar_eclipse_name(kEclipsePenumbral), "penumbral");
    EXPECT_STREQ(lunar_eclipse_name(kEclipsePartial), "partial");
    EXPECT_STREQ(lunar_eclipse_name(kEclipseTotal), "total");
}

}  // namespace
