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

TEST(LunarEclipse, Names) {
    EXPECT_STREQ(lunar_eclipse_name(kEclipseNone), "none");
    EXPECT_STREQ(lunar_eclipse_name(kEclipsePenumbral), "penumbral");
    EXPECT_STREQ(lunar_eclipse_name(kEclipsePartial), "partial");
    EXPECT_STREQ(lunar_eclipse_name(kEclipseTotal), "total");
}

}  // namespace
