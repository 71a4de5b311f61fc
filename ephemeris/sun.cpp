// The Sun's geometric longitude and distance: an analytical solar theory with the
// equation of the centre, planetary perturbations by Venus, Mars, Jupiter and Saturn,
// one long-period term and the Moon's perturbation (coefficients in radians for the
// longitude, in units of log10 of the distance in AU).
#include "ephemeris.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>

namespace {

// Multipliers of l', M_V, M_M, M_J, M_S; longitude sine and cosine; log R sine and
// cosine. The time-dependent coefficients of rows 1 to 4 are filled in per call.
struct PlanetaryTerm {
    signed char lp, V, Ma, J, S;
    double lon_sin, lon_cos, logr_sin, logr_cos;
};

constexpr PlanetaryTerm kPlanetary[49] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},      // 1: constant of log R (time-dependent)
    {1, 0, 0, 0, 0, 0, 0, 0, 0},      // 2: equation of the centre (time-dependent)
    {2, 0, 0, 0, 0, 0, 0, 0, 0},      // 3: (time-dependent)
    {3, 0, 0, 0, 0, 0.000005, 0, 0, 0},  // 4: log R cosine time-dependent
    {0, 1, 0, 0, 0, 0, 0, 0, 0.000000085},
    {1, -1, 0, 0, 0, -0.00002, 0.000011, -0.000001146, -0.000002062},
    {1, -2, 0, 0, 0, 0, 0, 0.000000136, 0.000000084},
    {2, -2, 0, 0, 0, 0.000014, 0.000009, 0.000005822, 0.000003593},
    {3, -2, 0, 0, 0, -0.000008, -0.000003, -0.000000632, -0.000000596},
    {3, -3, 0, 0, 0, 0, 0, 0.000001044, 0},
    {4, -3, 0, 0, 0, -0.000002, 0.000007, -0.000001448, -0.000000381},
    {5, -3, 0, 0, 0, -0.000003, 0.000004, 0.000000148, 0.000000126},
    {4, -4, 0, 0, 0, 0, -0.000001, 0.000000337, -0.000000166},
    {5, -4, 0, 0, 0, 0, 0, 0.000000189, 0},
    {6, -4, 0, 0, 0, 0, 0.000001, -0.000000091, 0},
    {5, -5, 0, 0, 0, 0, 0, 0.000000093, -0.000000134},
    {6, -6, 0, 0, 0, 0, 0, 0, -0.00000008},
    {7, -5, 0, 0, 0, 0, 0, 0.000000136, 0},
    {8, -5, 0, 0, 0, 0, 0.000001, 0, 0},
    {1, 0, -1, 0, 0, 0.000001, -0.000001, -0.000000119, -0.000000092},
    {2, 0, -2, 0, 0, 0.000003, 0.00001, 0.000001976, -0.000000573},
    {1, 0, -2, 0, 0, 0.000003, -0.000008, 0.000000137, 0},
    {2, 0, -3, 0, 0, 0.000001, 0.000002, 0.000000201, -0.000000077},
    {2, 0, -4, 0, 0, 0.000001, 0.000003, -0.000000096, 0},
    {3, 0, -4, 0, 0, -0.000002, 0, -0.000000125, 0.000000461},
    {3, 0, -5, 0, 0, -0.000001, 0, 0, 0.000000087},
    {3, 0, -3, 0, 0, 0, 0, 0, -0.000000154},
    {4, 0, -3, 0, 0, 0, 0, -0.000000094, -0.000000102},
    {4, 0, -5, 0, 0, 0, 0, 0, 0.000000087},
    {0, 0, 0, 1, 0, -0.000013, -0.000001, -0.000000089, 0.000000227},
    {1, 0, 0, -3, 0, -0.000001, 0, 0, 0.000000172},
    {1, 0, 0, -2, 0, -0.000007, -0.000003, -0.000000486, 0.000001376},
    {1, 0, 0, -1, 0, 0, -0.000035, -0.000007067, 0},
    {1, 0, 0, 1, 0, 0, 0, 0, 0.000000079},
    {2, 0, 0, -4, 0, 0, 0, 0, 0.00000011},
    {2, 0, 0, -3, 0, -0.000003, 0, 0.000000104, 0.000000796},
    {2, 0, 0, -2, 0, -0.000013, 0, 0.000000203, 0.000004021},
    {2, 0, 0, -1, 0, 0, -0.000001, -0.000000193, -0.000000078},
    {3, 0, 0, -4, 0, 0, 0, -0.000000073, 0},
    {3, 0, 0, -3, 0, 0, -0.000001, -0.000000278, 0},
    {3, 0, 0, -2, 0, 0, 0, 0, 0.000000102},
    {0, 0, 0, 0, 1, -0.000002, 0, 0, 0},
    {1, 0, 0, 0, -2, 0, 0, 0, -0.000000103},
    {1, 0, 0, 0, -1, -0.000002, 0, -0.000000079, 0.000000422},
    {2, 0, 0, 0, -2, 0, 0, 0, -0.000000152},
    {0, 0, 0, 0, 1, 0, 0, 0, 0.000000091},
    {1, 0, 0, 0, -2, 0.000025, 0.000018, 0, 0},
    {1, 0, 0, 0, -1, 0, 0, 0, -0.000000091},
    {2, 0, 0, 0, -2, 0, -0.000001, 0, 0},
};

// The Moon's perturbation: multipliers of l, l', F, D; longitude sine; log R cosine.
struct LunarTerm {
    signed char l, lp, F, D;
    double lon_sin, logr_cos;
};

constexpr LunarTerm kLunar[4] = {
    {0, 0, 0, 1, 0.000031, 0.00001336},
    {1, 0, 0, 1, 0.000001, 0},
    {1, 0, 0, -1, 0.000002, -0.00000133},
    {0, 1, 0, -1, -0.000001, 0},
};

// Mean anomaly of a planet from its mean longitude and perihelion in arcseconds;
// each is reduced on its own and the difference is not reduced again.
double mean_anomaly(double L_arcsec, double perihelion_arcsec) {
    return reduce_degrees(L_arcsec / 3600.0) - reduce_degrees(perihelion_arcsec / 3600.0);
}

struct SolarSeries {
    double longitude;  // degrees, [0, 360)
    double log_r;      // log10 of the distance in AU
};

SolarSeries solar_series(double d) {
    const double T = d * kCenturiesPerDay;
    const double T2 = T * T, T3 = T * T * T;
    const double T1 = T + 1.0;  // centuries since 1900 January 0.5

    const double MV = mean_anomaly(655127.283 + 210669166.909 * T + 1.1182 * T2 + 0.0001 * T3,
                                   473629.346 + 5047.994 * T - 3.8618 * T2 - 0.0189 * T3) *
                      kRadPerDeg;
    const double MM = mean_anomaly(1279559.789 + 68910107.309 * T + 1.1195 * T2 + 0.0001 * T3,
                                   1209816.842 + 6627.759 * T + 0.4864 * T2 + 0.001 * T3) *
                      kRadPerDeg;
    const double MJ = mean_anomaly(123665.342 + 10930690.04 * T + 0.8055 * T2 + 0.0001 * T3,
                                   51592.713 + 5805.497 * T + 3.7132 * T2 - 0.0159 * T3) *
                      kRadPerDeg;
    const double MS = mean_anomaly(180278.897 + 4404639.651 * T + 1.8703 * T2,
                                   335004.434 + 7069.538 * T + 3.015 * T2 + 0.0181 * T3) *
                      kRadPerDeg;

    const FundamentalArguments fa = fundamental_arguments(d);
    const double l = fa.l * kRadPerDeg, lp = fa.l_prime * kRadPerDeg, F = fa.F * kRadPerDeg,
                 D = fa.D * kRadPerDeg;

    double s_lon = 0.0, s_r = 0.0;
    for (int k = 0; k < 49; ++k) {
        const PlanetaryTerm& term = kPlanetary[k];
        double lon_sin = term.lon_sin, logr_cos = term.logr_cos;
        switch (k) {  // the coefficients that move with time
            case 0: logr_cos = 0.00003057 - 0.00000015 * T1; break;
            case 1:
                lon_sin = 0.033502 - 0.00008358 * T1 - 0.00000025 * T1 * T1;
                logr_cos = -0.00727412 + 0.00001814 * T1 + 0.000000005 * T1 * T1;
                break;
            case 2:
                lon_sin = 0.000351 - 0.00000175 * T1;
                logr_cos = -0.00009138 + 0.00000046 * T1;
                break;
            case 3: logr_cos = -0.00000145 + 0.00000001 * T1; break;
            default: break;
        }
        const double A = term.lp * lp + term.V * MV + term.Ma * MM + term.J * MJ + term.S * MS;
        const double sin_a = std::sin(A), cos_a = std::cos(A);
        s_lon += lon_sin * sin_a + term.lon_cos * cos_a;
        s_r += term.logr_sin * sin_a + logr_cos * cos_a;
    }

    // Long-period term; its rate 0.0785398 rad per century is kept per day of d + 36525.
    const double G = 13.0 * lp - 8.0 * MV + 3.8990655 + 2.1503025325119783e-06 * (d + 36525.0);
    s_lon += 0.000007 * std::sin(G) + 0.000006 * std::cos(G);

    for (const LunarTerm& term : kLunar) {
        const double A = term.l * l + term.lp * lp + term.F * F + term.D * D;
        s_lon += term.lon_sin * std::sin(A);
        s_r += term.logr_cos * std::cos(A);
    }

    double longitude = std::fmod(sun_mean_longitude(d) + s_lon * kDegPerRad, 360.0);
    if (longitude < 0) longitude += 360.0;
    return {longitude, s_r};
}

}  // namespace

double sun_mean_longitude(double d) {
    const double T = d * kCenturiesPerDay;
    return reduce_degrees((1009667.85 + 129602771.27 * T + 1.089 * T * T) / 3600.0);
}

double sun_longitude(double d) { return solar_series(d).longitude; }

double sun_distance(double d) { return std::pow(10.0, solar_series(d).log_r); }

SunPlace sun_place(double d) {
    const SolarSeries series = solar_series(d);
    return {series.longitude, std::pow(10.0, series.log_r)};
}
