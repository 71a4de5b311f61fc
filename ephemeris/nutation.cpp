// Fundamental arguments, nutation, obliquity and sidereal time: the Earth's orientation
// at an instant.
#include "ephemeris.h"
#include "series.h"

#include <cmath>

namespace {

// 1980 IAU theory of nutation (Seidelmann 1982; Explanatory Supplement to the
// Astronomical Almanac, 1992, table 3.222.1). Multipliers of l, l', F, D, Omega;
// longitude sine coefficient and its rate per century; obliquity cosine
// coefficient and its rate; units of 0.0001".
struct NutationTerm {
    // Every multiplier in the table lies between -4 and 4, so a signed char holds it. A row's
    // argument is the sum of the multipliers, each times its fundamental argument in radians.
    signed char l, lp, F, D, Om;
    // These stay in the table's units. compute_nutation scales each sum by 0.0001 only once, at
    // the end, so any row added here must use the same units.
    double psi, psi_rate, eps, eps_rate;
};

// The declared count must match the rows given. Too few initialisers leaves zero-filled rows,
// which add nothing to either sum; too many fails to compile.
constexpr NutationTerm kNutation[106] = {
    // l  l'  F   D  Om      psi     rate     eps   rate
    { 0,  0,  0,  0,  1, -171996, -174.2, 92025,  8.9},
    { 0,  0,  0,  0,  2,    2062,    0.2,  -895,  0.5},
    {-2,  0,  2,  0,  1,      46,    0.0,   -24,  0.0},
    { 2,  0, -2,  0,  0,      11,    0.0,     0,  0.0},
    {-2,  0,  2,  0,  2,      -3,    0.0,     1,  0.0},
    { 1, -1,  0, -1,  0,      -3,    0.0,     0,  0.0},
    { 0, -2,  2, -2,  1,      -2,    0.0,     1,  0.0},
    { 2,  0, -2,  0,  1,       1,    0.0,     0,  0.0},
    { 0,  0,  2, -2,  2,  -13187,   -1.6,  5736, -3.1},
    { 0,  1,  0,  0,  0,    1426,   -3.4,    54, -0.1},
    { 0,  1,  2, -2,  2,    -517,    1.2,   224, -0.6},
    { 0, -1,  2, -2,  2,     217,   -0.5,   -95,  0.3},
    { 0,  0,  2, -2,  1,     129,    0.1,   -70,  0.0},
    { 2,  0,  0, -2,  0,      48,    0.0,     1,  0.0},
    { 0,  0,  2, -2,  0,     -22,    0.0,     0,  0.0},
    { 0,  2,  0,  0,  0,      17,   -0.1,     0,  0.0},
    { 0,  1,  0,  0,  1,     -15,    0.0,     9,  0.0},
    { 0,  2,  2, -2,  2,     -16,    0.1,     7,  0.0},
    { 0, -1,  0,  0,  1,     -12,    0.0,     6,  0.0},
    {-2,  0,  0,  2,  1,      -6,    0.0,     3,  0.0},
    { 0, -1,  2, -2,  1,      -5,    0.0,     3,  0.0},
    { 2,  0,  0, -2,  1,       4,    0.0,    -2,  0.0},
    { 0,  1,  2, -2,  1,       4,    0.0,    -2,  0.0},
    { 1,  0,  0, -1,  0,      -4,    0.0,     0,  0.0},
    { 2,  1,  0, -2,  0,       1,    0.0,     0,  0.0},
    { 0,  0, -2,  2,  1,       1,    0.0,     0,  0.0},
    { 0,  1, -2,  2,  0,      -1,    0.0,     0,  0.0},
    { 0,  1,  0,  0,  2,       1,    0.0,     0,  0.0},
    {-1,  0,  0,  1,  1,       1,    0.0,     0,  0.0},
    { 0,  1,  2, -2,  0,      -1,    0.0,     0,  0.0},
    { 0,  0,  2,  0,  2,   -2274,   -0.2,   977, -0.5},
    { 1,  0,  0,  0,  0,     712,    0.1,    -7,  0.0},
    { 0,  0,  2,  0,  1,    -386,   -0.4,   200,  0.0},
    { 1,  0,  2,  0,  2,    -301,    0.0,   129, -0.1},
    { 1,  0,  0, -2,  0,    -158,    0.0,    -1,  0.0},
    {-1,  0,  2,  0,  2,     123,    0.0,   -53,  0.0},
    { 0,  0,  0,  2,  0,      63,    0.0,    -2,  0.0},
    { 1,  0,  0,  0,  1,      63,    0.1,   -33,  0.0},
    {-1,  0,  0,  0,  1,     -58,   -0.1,    32,  0.0},
    {-1,  0,  2,  2,  2,     -59,    0.0,    26,  0.0},
    { 1,  0,  2,  0,  1,     -51,    0.0,    27,  0.0},
    { 0,  0,  2,  2,  2,     -38,    0.0,    16,  0.0},
    { 2,  0,  0,  0,  0,      29,    0.0,    -1,  0.0},
    { 1,  0,  2, -2,  2,      29,    0.0,   -12,  0.0},
    { 2,  0,  2,  0,  2,     -31,    0.0,    13,  0.0},
    { 0,  0,  2,  0,  0,      26,    0.0,    -1,  0.0},
    {-1,  0,  2,  0,  1,      21,    0.0,   -10,  0.0},
    {-1,  0,  0,  2,  1,      16,    0.0,    -8,  0.0},
    { 1,  0,  0, -2,  1,     -13,    0.0,     7,  0.0},
    {-1,  0,  2,  2,  1,     -10,    0.0,     5,  0.0},
    { 1,  1,  0, -2,  0,      -7,    0.0,     0,  0.0},
    { 0,  1,  2,  0,  2,       7,    0.0,    -3,  0.0},
    { 0, -1,  2,  0,  2,      -7,    0.0,     3,  0.0},
    { 1,  0,  2,  2,  2,      -8,    0.0,     3,  0.0},
    { 1,  0,  0,  2,  0,       6,    0.0,     0,  0.0},
    { 2,  0,  2, -2,  2,       6,    0.0,    -3,  0.0},
    { 0,  0,  0,  2,  1,      -6,    0.0,     3,  0.0},
    { 0,  0,  2,  2,  1,      -7,    0.0,     3,  0.0},
    { 1,  0,  2, -2,  1,       6,    0.0,    -3,  0.0},
    { 0,  0,  0, -2,  1,      -5,    0.0,     3,  0.0},
    { 1, -1,  0,  0,  0,       5,    0.0,     0,  0.0},
    { 2,  0,  2,  0,  1,      -5,    0.0,     3,  0.0},
    { 0,  1,  0, -2,  0,      -4,    0.0,     0,  0.0},
    { 1,  0, -2,  0,  0,       4,    0.0,     0,  0.0},
    { 0,  0,  0,  1,  0,      -4,    0.0,     0,  0.0},
    { 1,  1,  0,  0,  0,      -3,    0.0,     0,  0.0},
    { 1,  0,  2,  0,  0,       3,    0.0,     0,  0.0},
    { 1, -1,  2,  0,  2,      -3,    0.0,     1,  0.0},
    {-1, -1,  2,  2,  2,      -3,    0.0,     1,  0.0},
    {-2,  0,  0,  0,  1,      -2,    0.0,     1,  0.0},
    { 3,  0,  2,  0,  2,      -3,    0.0,     1,  0.0},
    { 0, -1,  2,  2,  2,      -3,    0.0,     1,  0.0},
    { 1,  1,  2,  0,  2,       2,    0.0,    -1,  0.0},
    {-1,  0,  2, -2,  1,      -2,    0.0,     1,  0.0},
    { 2,  0,  0,  0,  1,       2,    0.0,    -1,  0.0},
    { 1,  0,  0,  0,  2,      -2,    0.0,     1,  0.0},
    { 3,  0,  0,  0,  0,       2,    0.0,     0,  0.0},
    { 0,  0,  2,  1,  2,       2,    0.0,    -1,  0.0},
    {-1,  0,  0,  0,  2,       1,    0.0,    -1,  0.0},
    { 1,  0,  0, -4,  0,      -1,    0.0,     0,  0.0},
    {-2,  0,  2,  2,  2,       1,    0.0,    -1,  0.0},
    {-1,  0,  2,  4,  2,      -2,    0.0,     1,  0.0},
    { 2,  0,  0, -4,  0,      -1,    0.0,     0,  0.0},
    { 1,  1,  2, -2,  2,       1,    0.0,    -1,  0.0},
    { 1,  0,  2,  2,  1,      -1,    0.0,     1,  0.0},
    {-2,  0,  2,  4,  2,      -1,    0.0,     1,  0.0},
    {-1,  0,  4,  0,  2,       1,    0.0,     0,  0.0},
    { 1, -1,  0, -2,  0,       1,    0.0,     0,  0.0},
    { 2,  0,  2, -2,  1,       1,    0.0,    -1,  0.0},
    { 2,  0,  2,  2,  2,      -1,    0.0,     0,  0.0},
    { 1,  0,  0,  2,  1,      -1,    0.0,     0,  0.0},
    { 0,  0,  4, -2,  2,       1,    0.0,     0,  0.0},
    { 3,  0,  2, -2,  2,       1,    0.0,     0,  0.0},
    { 1,  0,  2, -2,  0,      -1,    0.0,     0,  0.0},
    { 0,  1,  2,  0,  1,       1,    0.0,     0,  0.0},
    {-1, -1,  0,  2,  1,       1,    0.0,     0,  0.0},
    { 0,  0, -2,  0,  1,      -1,    0.0,     0,  0.0},
    { 0,  0,  2, -1,  2,      -1,    0.0,     0,  0.0},
    { 0,  1,  0,  2,  0,      -1,    0.0,     0,  0.0},
    { 1,  0, -2, -2,  0,      -1,    0.0,     0,  0.0},
    { 0, -1,  2,  0,  1,      -1,    0.0,     0,  0.0},
    { 1,  1,  0, -2,  1,      -1,    0.0,     0,  0.0},
    { 1,  0, -2,  2,  0,      -1,    0.0,     0,  0.0},
    { 2,  0,  0,  2,  0,       1,    0.0,     0,  0.0},
    { 0,  0,  2,  4,  2,      -1,    0.0,     0,  0.0},
    { 0,  1,  0,  1,  0,       1,    0.0,     0,  0.0},
};

// Nutation in obliquity of the older theory (epoch 1900, arguments below), used only
// for the cosine in the equation of the equinoxes. Of its 69 rows the 29 with a zero
// coefficient are left out. Multipliers of Omega1, M'1, M1, F1, D1; coefficient in
// arcseconds and its rate per century.
struct OldObliquityTerm {
    // These multipliers combine the 1900-epoch arguments that sidereal_obliquity derives itself,
    // not the values from fundamental_arguments.
    signed char Om, Mp, M, F, D;
    // Each row contributes (c + rate * T1) arcseconds times the cosine of its argument, with T1 in
    // centuries from 1900.
    double c, rate;
};

// Only cosines are taken from this table, so it yields an obliquity correction and no correction
// in longitude.
constexpr OldObliquityTerm kOldObliquity[40] = {
    {2, -2,  0, 2,  0,  0.0002,  0.0},
    {1,  0,  1, 2, -2, -0.0002,  0.0},
    {1,  2,  0, 0, -2, -0.0002,  0.0},
    {1,  0, -2, 2, -2,  0.0002,  0.0},
    {1,  0, -1, 2, -2,  0.0003,  0.0},
    {1, -2,  0, 0,  2,  0.0003,  0.0},
    {1,  0, -1, 0,  0,  0.0005,  0.0},
    {1,  0,  1, 0,  0,  0.0008,  0.0},
    {1, -2,  0, 2,  0, -0.0024,  0.0},
    {2,  0,  2, 2, -2,  0.0007,  0.0},
    {1,  0,  0, 2, -2, -0.0066,  0.0},
    {2,  0, -1, 2, -2, -0.0093,  0.00003},
    {2,  0,  1, 2, -2,  0.0216, -0.00006},
    {2,  0,  0, 0,  0, -0.0904,  0.00004},
    {2,  0,  0, 2, -2,  0.5522, -0.00029},
    {1,  0,  0, 0,  0,  9.2100,  0.00091},
    {1,  2,  0, 2,  0,  0.0002,  0.0},
    {1,  0,  0, 2,  2,  0.0003,  0.0},
    {1,  0,  0, 0, -2,  0.0003,  0.0},
    {1,  1,  0, 2, -2, -0.0003,  0.0},
    {1,  0,  0, 0,  2,  0.0003,  0.0},
    {2,  2,  0, 2, -2, -0.0002,  0.0},
    {2,  1,  0, 2,  2,  0.0003,  0.0},
    {2,  0, -1, 2,  0,  0.0003,  0.0},
    {2,  0,  1, 2,  0, -0.0003,  0.0},
    {1, -1,  0, 2,  2,  0.0005,  0.0},
    {1,  1,  0, 0, -2,  0.0007,  0.0},
    {1, -1,  0, 0,  2, -0.0007,  0.0},
    {1, -1,  0, 2,  0, -0.0010,  0.0},
    {2,  2,  0, 2,  0,  0.0011,  0.0},
    {2,  1,  0, 2, -2, -0.0011,  0.0},
    {2,  0,  0, 2,  2,  0.0014,  0.0},
    {1,  1,  0, 2,  0,  0.0023,  0.0},
    {2, -1,  0, 2,  2,  0.0022,  0.0},
    {1, -1,  0, 0,  0,  0.0030,  0.0},
    {1,  1,  0, 0,  0, -0.0031,  0.0},
    {2, -1,  0, 2,  0, -0.0050,  0.0},
    {2,  1,  0, 2,  0,  0.0113, -0.00001},
    {1,  0,  0, 2,  0,  0.0183,  0.0},
    {2,  0,  0, 2,  0,  0.0884, -0.00005},
};

// Both sums come out of one pass over the table, so the cache below can serve longitude and
// obliquity from a single evaluation.
struct NutationAngles {
    double psi;  // arcseconds
    double eps;  // arcseconds
};

// Each row adds its longitude coefficient times the sine of its argument and its obliquity
// coefficient times the cosine, both coefficients drifting linearly with T.
NutationAngles compute_nutation(double d) {
    const double T = d * kCenturiesPerDay;
    const FundamentalArguments fa = fundamental_arguments(d);
    // The multipliers are integers, so the reduction modulo 360 done in fundamental_arguments
    // changes no sine or cosine here.
    const double l = fa.l * kRadPerDeg, lp = fa.l_prime * kRadPerDeg, F = fa.F * kRadPerDeg,
                 D = fa.D * kRadPerDeg, Om = fa.Omega * kRadPerDeg;
    double psi = 0.0, eps = 0.0;
    for (const NutationTerm& term : kNutation) {
        const double arg = term.l * l + term.lp * lp + term.F * F + term.D * D + term.Om * Om;
        // Worked example: at T = 0.1 the first row gives -171996 - 17.42 = -172013.42 units. After
        // the final scaling that is about -17.20 arcseconds times sin(Omega).
        psi += (term.psi + term.psi_rate * T) * std::sin(arg);
        eps += (term.eps + term.eps_rate * T) * std::cos(arg);
    }
    // This turns table units into arcseconds. Callers divide by 3600 to get degrees, as
    // orientation_from and scan_rise_set do.
    return {0.0001 * psi, 0.0001 * eps};
}

// The rise and set search asks for nutation in longitude and in obliquity at the same
// instant up to three times per step; one remembered instant answers the repeats with
// the very same values.
NutationAngles nutation_at(double d) {
    // Starting as NaN forces a computation on the first call, because NaN compares unequal to
    // every value, itself included.
    static double last_d = NAN;
    // Only one instant is remembered and every caller shares it. Calls that alternate between two
    // instants therefore recompute on every call.
    static NutationAngles last = {0.0, 0.0};
    // Exact equality is required. The repeats get bit-identical values, while an instant that
    // differs by any rounding triggers a recomputation.
    if (!(d == last_d)) {
        last = compute_nutation(d);
        last_d = d;
    }
    return last;
}

}  // namespace

// Each argument is a cubic in T in arcseconds, divided by 3600 to give degrees. For example, at T
// = 0 Omega is 450160.28 / 3600 = 125.0445 degrees.
FundamentalArguments fundamental_arguments(double d) {
    // IAU 1980 expressions in arcseconds.
    const double T = d * kCenturiesPerDay;
    const double T2 = T * T, T3 = T * T * T;
    FundamentalArguments fa;
    fa.l = reduce_degrees((485866.733 + 1717915922.633 * T + 31.31 * T2 + 0.064 * T3) / 3600.0);
    fa.l_prime =
        reduce_degrees((1287099.804 + 129596581.224 * T - 0.577 * T2 - 0.012 * T3) / 3600.0);
    fa.F = reduce_degrees((335778.877 + 1739527263.137 * T - 13.257 * T2 + 0.011 * T3) / 3600.0);
    fa.D = reduce_degrees((1072261.307 + 1602961601.328 * T - 6.891 * T2 + 0.019 * T3) / 3600.0);
    // Omega is the only argument with a negative linear rate, so it decreases as T grows.
    fa.Omega = reduce_degrees((450160.28 - 6962890.539 * T + 7.455 * T2 + 0.008 * T3) / 3600.0);
    return fa;
}

// Both this and nutation_in_obliquity read the cached pair, so asking for both at one d costs one
// pass over the table.
double nutation_in_longitude(double d) { return nutation_at(d).psi; }

double nutation_in_obliquity(double d) { return nutation_at(d).eps; }

// This is a mean obliquity polynomial in arcseconds plus the nutation in obliquity, converted to
// degrees. At T = 0, before nutation, it gives 84381.448 / 3600 = 23.4393 degrees.
double true_obliquity(double d) {
    const double T = d * kCenturiesPerDay;
    return reduce_degrees(
        (84381.448 - 46.815 * T - 0.00059 * T * T + 0.001813 * T * T * T + nutation_in_obliquity(d)) /
        3600.0);
}

// Adding 1.0 moves T one century earlier, so T1 counts from 1900 rather than from the epoch of d.
// At d = 0, T1 is 1.
double sidereal_obliquity(double d) {
    // Newcomb's mean obliquity with the older nutation series, in centuries since
    // 1900 January 0.5.
    const double T1 = d * kCenturiesPerDay + 1.0;
    const double T1_2 = T1 * T1, T1_3 = T1 * T1 * T1;
    // Each older argument is a cubic in T1 in degrees. It is reduced and converted to radians
    // before the table's multipliers combine it inside a cosine.
    const double Om = reduce_degrees(259.183275 - 1934.1420083 * T1 + 0.0020777 * T1_2 +
                                     0.000022 * T1_3) * kRadPerDeg;
    const double Mp = reduce_degrees(296.1046083 + 477198.84910833 * T1 + 0.0091916666 * T1_2 +
                                     0.0000143889 * T1_3) * kRadPerDeg;
    const double M = reduce_degrees(358.475833333 + 35999.04975 * T1 - 0.00015 * T1_2 -
                                    0.00000333 * T1_3) * kRadPerDeg;
    const double F = reduce_degrees(11.250888889 + 483202.02515 * T1 - 0.003211111 * T1_2 -
                                    0.0000033 * T1_3) * kRadPerDeg;
    const double D = reduce_degrees(350.73748611 + 445267.1142166667 * T1 - 0.0014361111 * T1_2 +
                                    0.000089 * T1_3) * kRadPerDeg;
    // deps accumulates in arcseconds, the table's unit.
    double deps = 0.0;
    for (const OldObliquityTerm& term : kOldObliquity) {
        deps += (term.c + term.rate * T1) *
                std::cos(term.Om * Om + term.Mp * Mp + term.M * M + term.F * F + term.D * D);
    }
    // At T1 = 1 the polynomial alone gives about 23.43928 degrees. deps / 3600 then adds the older
    // nutation in obliquity.
    return reduce_degrees(23.452294 - 0.0130125 * T1 - 0.00000164 * T1_2 + 0.000000503 * T1_3 +
                          deps / 3600.0);
}

namespace {

// Sidereal time from 0h UT of day count d0, the hours elapsed since then, and the
// instant at which the equation of the equinoxes is taken.
double apparent_sidereal_time(double d0, double elapsed_hours, double d) {
    // T0 is taken at 0h UT, so the polynomial gives mean sidereal time at that midnight. Time
    // after midnight is added separately at the sidereal rate.
    const double T0 = d0 * kCenturiesPerDay;
    // IAU 1982 mean sidereal time at 0h UT, seconds.
    const double s0 = 24110.54841 + 8640184.812866 * T0 + 0.093104 * T0 * T0 -
                      0.0000062 * T0 * T0 * T0;
    // The nutation in longitude in arcseconds times the cosine of the obliquity, divided by 15,
    // gives seconds of time, since 15 arcseconds make one second. It is evaluated at d, the
    // instant itself, not at d0.
    const double equation_of_equinoxes =
        nutation_in_longitude(d) * std::cos(sidereal_obliquity(d) * kRadPerDeg) / 15.0;
    // Seconds become hours through the division by 3600. Elapsed solar hours are scaled to
    // sidereal hours, so 6 elapsed hours add 6.0164.
    double gast = (s0 + equation_of_equinoxes) / 3600.0 + elapsed_hours * 1.0027379093;
    gast = std::fmod(gast, 24.0);
    // std::fmod keeps the sign of its dividend. A negative total, possible for T0 well before the
    // epoch, is shifted by 24 to land in [0, 24).
    if (gast < 0) gast += 24.0;
    return gast;
}

}  // namespace

// Example: for d = 100.3, n is 100 and f is 0.3, which is below 0.5. So d0 is 99.5 and u is 0.8,
// giving 19.2 hours since 0h UT.
double sidereal_time_at(double d) {
    // 0h UT falls on day counts ending in .5.
    const double n = std::trunc(d);
    const double f = d - n;
    double d0, u;
    // Fractions of 0.5 or more are already past the midnight at n + 0.5. Smaller ones count from
    // the midnight at n - 0.5.
    if (f >= 0.5) {
        d0 = n + 0.5;
        u = f - 0.5;
    } else {
        d0 = n - 0.5;
        u = f + 0.5;
    }
    // 24 * u turns the day fraction into hours, and the unchanged d fixes the instant for the
    // equation of the equinoxes.
    return apparent_sidereal_time(d0, 24.0 * u, d);
}

// The result is written into date.sidereal in hours. All other work happens on a copy, so the
// caller's date and time fields stay as they were.
void sidereal_time_of(DateRecord& date) {
    DateRecord midnight = date;
    // Zeroing the time of day on the copy makes days_since_j2000 return that date's 0h UT day
    // count, which becomes d0.
    midnight.hour = midnight.minute = midnight.second = 0.0;
    const double d0 = days_since_j2000(midnight);
    // Example: 18h 30m 36s gives 18 + 0.5 + 0.01 = 18.51 elapsed hours.
    const double elapsed = date.hour + date.minute / 60.0 + date.second / 3600.0;
    date.sidereal = apparent_sidereal_time(d0, elapsed, days_since_j2000(date));
}
