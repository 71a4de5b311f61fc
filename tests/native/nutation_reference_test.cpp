// Our 106-term nutation against liberfa's eraNut80 (the same IAU 1980 series). The
// two compute the fundamental arguments differently, which alone moves the result by
// far less than 1e-8"; a wrong or missing row shows as 1e-4" or more.
#include "ephemeris.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

TEST(NutationReference, AgreesWithTheIau1980Series) {
    constexpr double kArcsecPerRad = 206264.80624709636;
    double worst_psi = 0, worst_eps = 0;
    for (double d = -36525.0; d <= 36525.0; d += 36525.0 / 997.3) {
        double dpsi = 0, deps = 0;
        eraNut80(2451545.0, d, &dpsi, &deps);
        const double psi_err = std::fabs(nutation_in_longitude(d) - dpsi * kArcsecPerRad);
        const double eps_err = std::fabs(nutation_in_obliquity(d) - deps * kArcsecPerRad);
        worst_psi = std::max(worst_psi, psi_err);
        worst_eps = std::max(worst_eps, eps_err);
        ASSERT_LT(psi_err, 1e-8) << "d = " << d;
        ASSERT_LT(eps_err, 1e-8) << "d = " << d;
    }
    RecordProperty("worst_dpsi_arcsec", std::to_string(worst_psi));
    RecordProperty("worst_deps_arcsec", std::to_string(worst_eps));
}

}  // namespace
