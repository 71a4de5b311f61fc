// The Moon's turn and phase against liberfa's positions over 2026. The turn's reference
// is built from vectors: the axis by Cassini's laws with liberfa's node of the orbit, its
// position angle and the zenith's (the parallactic angle) at liberfa's Moon.
#include "ephemeris.h"
#include "erfa_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// std::remainder folds the difference into -180..180 before fabs, so angles across the wrap
// compare as close: 359 against 1 gives remainder(358, 360) = -2, hence 2 degrees.
double angle_difference(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

TEST(MoonFaceReference, TurnAgreesWithLiberfaOverAYear) {
    const struct {
        double latitude, longitude;
    } places[] = {{-33.87, 151.21}, {1.29, 103.85}, {55.75, 37.62}, {69.35, 88.2}, {-54.8, -68.3}};
    const double start = days_since_j2000({2026, 1, 1, 0, 0, 0, 0});
    double worst_p = 0, worst_q = 0, worst_turn = 0;
    for (const auto& p : places) {
        const ObserverPlace place = {p.latitude, p.longitude};
        // A step of 0.737 days does not divide a day, so about 495 samples per place drift through
        // every hour of the day and every phase of the Moon.
        for (double d = start; d < start + 365; d += 0.737) {
            const reference::Sky sky = reference::sky_at(d);
            const reference::Vec zenith = reference::zenith(sky, p.latitude, p.longitude);
            // Near the zenith (or the nadir) the parallactic angle turns fast with any small
            // error in the place; those instants say nothing about the formulas.
            if (std::fabs(reference::dot(zenith, sky.moon)) > std::cos(5.0 / reference::kDegPerRad)) {
                continue;
            }
            const double P = reference::position_angle(sky.moon, reference::moon_axis(sky, d));
            const double q = reference::position_angle(sky.moon, zenith);
            const MoonOrientation o = moon_orientation(d, place);
            worst_p = std::max(worst_p, angle_difference(o.axis_angle, P));
            worst_q = std::max(worst_q, angle_difference(o.parallactic_angle, q));
            // The north turn is checked against the reference's P - q, the same difference of
            // angles.
            worst_turn = std::max(worst_turn, angle_difference(o.north_turn, P - q));
        }
    }
    // RecordProperty writes the worst errors into the test report, so the margin under each bound
    // can be read without a failure.
    RecordProperty("worst_axis_angle_deg", std::to_string(worst_p));
    RecordProperty("worst_parallactic_angle_deg", std::to_string(worst_q));
    EXPECT_LT(worst_p, 0.05);
    EXPECT_LT(worst_q, 0.3);
    EXPECT_LT(worst_turn, 0.3);
}

TEST(MoonFaceReference, PhaseAgreesWithLiberfaOverAYear) {
    const double start = days_since_j2000({2026, 1, 1, 0, 0, 0, 0});
    // The reference's principal phases: where the elongation passes 0, 90, 180, 270.
    std::vector<std::pair<double, int>> principal;
    for (int k = 0; k < 4; ++k) {
        // from_target is the signed distance of the elongation from 90k degrees, folded into
        // -180..180; it rises through zero at the phase and jumps from +180 to -180 half a month
        // away.
        const auto from_target = [k](double d) {
            return std::remainder(reference::elongation(reference::sky_at(d)) - 90.0 * k, 360.0);
        };
        for (const auto& c : reference::crossings(from_target, start - 1, start + 366, 0.25)) {
            // Keeping rising crossings whose value is near zero drops the jump from +180 to -180,
            // which a crossing search can report as a sign change.
            if (c.rising && std::fabs(from_target(c.when)) < 1) principal.push_back({c.when, k});
        }
    }
    // A 367-day window holds about 12.4 lunations, so each of the four phases appears at least 12
    // times: 48 in all.
    ASSERT_GE(principal.size(), 48u);
    double worst_fraction = 0, worst_instant_minutes = 0;
    for (const auto& [when, k] : principal) {
        worst_instant_minutes = std::max(
            worst_instant_minutes, std::fabs(find_moon_phase(when - 2.1, 90.0 * k) - when) * 1440);
    }
    int names_compared = 0;
    for (int day = 0; day < 365; ++day) {
        const double d0 = start + day, noon = d0 + 0.5;
        const reference::Sky sky = reference::sky_at(noon);
        const double fraction = reference::illuminated_fraction(sky);
        worst_fraction = std::max(worst_fraction, std::fabs(moon_illuminated_fraction(noon) - fraction));

        int principal_today = -1;
        bool near_midnight = false;
        for (const auto& [when, k] : principal) {
            if (when >= d0 && when < d0 + 1) principal_today = k;
            // A phase within 5 minutes of either midnight may fall on either day within the
            // 5-minute tolerance, so the name for that day is not compared.
            near_midnight |= std::fabs(when - d0) < 5.0 / 1440 || std::fabs(when - d0 - 1) < 5.0 / 1440;
        }
        // Fractions within 0.003 of a half sit on the boundary between crescent and gibbous, where
        // an allowed fraction error of 0.002 could tip the name.
        if (near_midnight || std::fabs(fraction - 0.5) < 0.003) continue;
        ++names_compared;
        DateRecord utc = {};
        date_from_days(noon, utc);
        // At longitude 0 with offset 0 the almanac's local day is the UT day, the same day used
        // for principal_today.
        update_almanac_at(utc, {{0.0, 0.0}, 0.0});
        EXPECT_EQ(gAlmanac.moon_phase,
                  moon_phase(principal_today, fraction, reference::elongation(sky)))
            << "day " << day;
    }
    RecordProperty("worst_fraction", std::to_string(worst_fraction));
    EXPECT_LT(worst_fraction, 0.002);
    EXPECT_LT(worst_instant_minutes, 5.0);
    EXPECT_GT(names_compared, 350);
}

}  // namespace
