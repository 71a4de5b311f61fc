// The Moon's geometric longitude, latitude and horizontal parallax: a truncated
// trigonometric theory in the four fundamental arguments l, l', F, D. The terms in l'
// are used as they stand (no factor for the eccentricity of the Earth's orbit).
#include "ephemeris.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>

namespace {

// Multipliers of l, l', F, D; longitude sine and parallax cosine coefficients, ".
// Rows whose multipliers repeat (20/24, 27/59, 30/33) are separate terms.
struct LongitudeTerm {
    // Each term's angle is these multipliers applied to the four arguments in radians and summed,
    // so one row serves both the longitude sine sum and the parallax cosine sum.
    signed char l, lp, F, D;
    // lon feeds longitude_from and par feeds moon_parallax, both in arcseconds; a par of 0 leaves
    // the parallax untouched by that row.
    double lon, par;
};

// With a fixed bound, listing fewer than 60 rows would zero-fill the rest, which then add nothing
// to any sum, and listing more would not compile.
constexpr LongitudeTerm kLongitude[60] = {
    {1, 0, 0, 0, 22639.5, 186.5398},
    {1, 0, 0, -2, -4586.426, 34.11169},
    {0, 0, 0, 2, 2369.902, 28.2333},
    {2, 0, 0, 0, 769.016, 10.1657},
    {0, 1, 0, 0, -668.111, -0.3997},
    {0, 0, 2, 0, -441.608, -0.0124},
    {2, 0, 0, -2, -211.656, -0.3039},
    {1, 1, 0, -2, -205.962, 1.4437},
    {1, 0, 0, 2, 191.953, 3.0861},
    {0, 1, 0, -2, -165.145, 1.9178},
    {1, -1, 0, 0, 147.693, 1.1528},
    {0, 0, 0, 1, -125.154, -0.9781},
    {1, 1, 0, 0, -109.667, -0.949},
    {0, 0, 2, -2, -55.173, -0.1052},
    {1, 0, 2, 0, -45.099, -0.001},
    {1, 0, -2, 0, 39.532, -0.7136},
    {1, 0, 0, -4, -38.428, 0.6008},
    {3, 0, 0, 0, 36.124, 0.6215},
    {2, 0, 0, -4, -30.773, 0.3722},
    {1, -1, 0, -2, 28.475, -0.2257},
    {0, 1, 0, 2, -24.42, -0.3},
    {1, 0, 0, -1, 18.609, 0.0118},
    {0, 1, 0, 1, 18.023, 0.1494},
    {1, -1, 0, -2, 14.577, 0.2302},
    {2, 0, 0, 2, 14.387, 0.2833},
    {0, 0, 0, 4, 13.902, 0.2607},
    {3, 0, 0, 2, -13.193, -0.1187},
    {2, -1, 0, 0, 9.703, 0.1268},
    {1, 0, -2, -2, 9.366, 0},
    {2, 1, 0, 0, -8.627, -0.1038},
    {1, 0, 0, 1, -8.466, -0.1093},
    {0, 2, 0, -2, -8.096, 0.0918},
    {2, 1, 0, 0, -7.649, 0},
    {0, 2, 0, 0, -7.486, -0.0086},
    {1, 2, 0, -2, -7.412, 0.0484},
    {1, 0, -2, 2, -6.382, -0.0481},
    {0, 0, 2, 2, -5.741, 0},
    {1, 1, 0, -4, -4.391, 0.0673},
    {2, 0, 2, 0, -3.996, 0},
    {1, 0, 0, -3, 3.125, -0.0386},
    {1, 1, 0, 2, -2.921, -0.0484},
    {2, 1, 0, -4, -2.74, -0.0324},
    {1, -2, 0, 0, 2.58, 0.0196},
    {1, -2, 0, -2, 2.533, -0.0212},
    {2, -1, 0, -2, -2.494, -0.0017},
    {0, 1, 2, -2, -2.152, -0.0066},
    {4, 0, 0, 0, 1.938, 0.0401},
    {1, 0, 0, 4, 1.919, 0.0433},
    {0, 1, 0, -4, -1.877, 0.0339},
    {2, 0, 0, -1, 1.75, 0.0155},
    {0, 1, -2, 2, -1.44, 0.0014},
    {2, 0, -2, 0, 1.298, 0},
    {1, 1, 0, 1, 1.267, 0.0164},
    {2, 0, 0, -3, 1.225, 0.0088},
    {3, 0, 0, -4, 1.187, 0.0074},
    {2, -1, 0, 2, 1.181, 0.0213},
    {1, 2, 0, 0, -1.167, -0.0106},
    {1, -1, 0, -1, -1.089, 0},
    {3, 0, 0, 2, 1.06, 0.0243},
    {1, 0, 2, 2, -0.992, 0},
};

// Multipliers of l, l', F, D; latitude sine coefficient, ".
struct LatitudeTerm {
    // Every row in kLatitude has an odd F multiplier (1 or 3), so each term, and the whole
    // latitude, changes sign when F moves by 180 degrees.
    signed char l, lp, F, D;
    double lat;
};

// latitude_from sums all 45 rows; the sum of their absolute coefficients is about 21900", so the
// latitude never exceeds roughly 6.1 degrees either way.
constexpr LatitudeTerm kLatitude[45] = {
    {0, 0, 1, 0, 18461.48},
    {1, 0, 1, 0, 1010.18},
    {-1, 0, 1, 0, -999.6948},
    {0, 0, 1, -2, -623.658},
    {-1, 0, 1, 2, 199.485},
    {1, 0, 1, -2, -166.577},
    {0, 0, 1, 2, 117.262},
    {2, 0, 1, 0, 61.91299},
    {-1, 0, 1, -2, -33.35899},
    {-2, 0, 1, 0, -31.76299},
    {0, 1, 1, -2, -29.689},
    {2, 0, 1, -2, -15.565},
    {1, 0, 1, 2, 15.122},
    {0, -1, 1, -2, 12.14},
    {0, -1, 1, 2, 8.000999},
    {-1, -1, 1, 2, 8.901999},
    {1, 1, 1, -2, -7.462999},
    {1, -1, 1, 0, 6.756},
    {1, 0, 1, -4, -6.58},
    {0, 0, 3, 0, -6.299},
    {0, 1, 1, 0, -6.492},
    {-1, 1, 1, 0, -5.655},
    {0, 0, 1, 1, -5.356999},
    {1, 1, 1, 0, -5.330999},
    {-1, -1, 1, 0, 5.096},
    {0, -1, 1, 0, 4.863},
    {0, 0, 1, -1, 4.794999},
    {3, 0, 1, 0, 3.983999},
    {0, 0, 1, -4, -3.674999},
    {-1, 0, 1, 4, 3},
    {-1, 0, 3, 0, -2.813999},
    {-2, 0, 1, 4, 2.412999},
    {0, 0, 3, -2, -2.184999},
    {-2, 0, 1, -2, -2.146},
    {-1, 1, 1, -2, -1.773},
    {-2, 0, 1, 2, -1.624},
    {-3, 0, 1, 0, -1.584999},
    {2, 0, 1, 2, 1.523},
    {3, 0, 1, -2, -1.516},
    {-1, 1, 1, 2, -1.323},
    {0, 1, 1, 2, -1.268999},
    {0, 0, 1, 4, 1.191999},
    {1, -1, 1, 2, 1.141},
    {0, 2, 1, -2, -1.096},
    {1, 0, 3, 0, -1.021},
};

// Holds the arguments already in radians, so the 60 or 45 terms reuse one conversion instead of
// converting per term.
struct Radians {
    double l, lp, F, D;
};

// Computes the fundamental arguments for day count d and converts each from degrees;
// moon_ecliptic_place calls this once and shares the result between longitude and latitude.
Radians arguments_in_radians(double d) {
    const FundamentalArguments fa = fundamental_arguments(d);
    return {fa.l * kRadPerDeg, fa.l_prime * kRadPerDeg, fa.F * kRadPerDeg, fa.D * kRadPerDeg};
}

// Needs d as well as the arguments because the mean longitude is taken from d directly; the
// periodic sum is in arcseconds and becomes degrees by the division by 3600.
double longitude_from(double d, const Radians& a) {
    double sum = 0.0;
    for (const LongitudeTerm& t : kLongitude) {
        sum += t.lon * std::sin(t.l * a.l + t.lp * a.lp + t.F * a.F + t.D * a.D);
    }
    // fmod keeps the sign of a negative total, so the next line lifts it into [0, 360); for
    // example -5 becomes 355.
    double lambda = std::fmod(moon_mean_longitude(d) + sum / 3600.0, 360.0);
    if (lambda < 0) lambda += 360.0;
    return lambda;
}

double latitude_from(const Radians& a) {
    double sum = 0.0;
    for (const LatitudeTerm& t : kLatitude) {
        sum += t.lat * std::sin(t.l * a.l + t.lp * a.lp + t.F * a.F + t.D * a.D);
    }
    return std::fmod(sum / 3600.0, 360.0);  // the sign stays: south is negative
}

}  // namespace

// T is d scaled by kCenturiesPerDay; the polynomial is in arcseconds. At d = 0, T = 0 and the
// result is 785939.157 / 3600 = 218.316... degrees.
double moon_mean_longitude(double d) {
    const double T = d * kCenturiesPerDay;
    return reduce_degrees(
        (785939.157 + 1732564372.598 * T - 5.802 * T * T + 0.019 * T * T * T) / 3600.0);
}

// Each of these single calls computes the arguments afresh; moon_ecliptic_place avoids doing that
// twice.
double moon_longitude(double d) { return longitude_from(d, arguments_in_radians(d)); }

double moon_latitude(double d) { return latitude_from(arguments_in_radians(d)); }

// Reads the par column of the longitude table as cosine terms added to a constant, all in
// arcseconds; lunar_eclipse passes the result on as the parallax in degrees.
double moon_parallax(double d) {
    const Radians a = arguments_in_radians(d);
    double sum = 0.0;
    for (const LongitudeTerm& t : kLongitude) {
        sum += t.par * std::cos(t.l * a.l + t.lp * a.lp + t.F * a.F + t.D * a.D);
    }
    return reduce_degrees((3422.451 + sum) / 3600.0);
}

EclipticPlace moon_ecliptic_place(double d) {
    const Radians a = arguments_in_radians(d);
    return {longitude_from(d, a), latitude_from(a)};
}
