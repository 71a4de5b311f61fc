// Small numeric helpers shared by the ephemeris sources (not part of the public surface).
#pragma once

#include <cmath>

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDeg = kPi / 180.0;
constexpr double kDegPerRad = 180.0 / kPi;
constexpr double kCenturiesPerDay = 2.7378507871321012e-05;  // 1 / 36525
constexpr double kEarthRadiusKm = 6378.14;  // equatorial
constexpr double kMoonRadiusKm = 0.272493 * kEarthRadiusKm;  // the ratio of the radii

// fmod by 360, then +360 when negative. A value a hair below zero can come out as
// exactly 360; callers that index by the angle allow for it.
inline double reduce_degrees(double x) {
    x = std::fmod(x, 360.0);
    if (x < 0) x += 360.0;
    return x;
}

// fmod by 360, then one turn towards zero: (-180, 180], so exactly 180 and -180 both
// give +180. Every step is exact for a finite x.
inline double wrap_degrees_180(double x) {
    x = std::fmod(x, 360.0);
    if (x > 180.0) x -= 360.0;
    else if (x <= -180.0) x += 360.0;
    return x;
}

// Rounding can push a sine a hair past +-1 for a body at the zenith or the pole;
// clamping keeps the angle defined instead of NaN.
inline double clamped_asin(double s) {
    if (s > 1.0) s = 1.0;
    if (s < -1.0) s = -1.0;
    return std::asin(s);
}
