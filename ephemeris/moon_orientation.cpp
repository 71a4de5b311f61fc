// Which way the Moon's north points in the observer's sky: the position angle of the
// Moon's axis (Meeus, Astronomical Algorithms, ch. 53, without the physical librations)
// less the parallactic angle (ch. 14).
#include "ephemeris.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>

namespace {

constexpr double kLunarEquatorInclination = 1.54242;  // to the ecliptic, degrees

}  // namespace

MoonOrientation orientation_from(double d, const EclipticPlace& moon,
                                 const EquatorialPlace& apparent, double theta,
                                 const ObserverPlace& place) {
    const FundamentalArguments fa = fundamental_arguments(d);
    const double nutation = nutation_in_longitude(d) / 3600.0;
    const double I = kLunarEquatorInclination * kRadPerDeg;
    const double beta = moon.beta * kRadPerDeg;

    // Optical libration in latitude: the selenographic latitude of the Earth.
    const double W = (moon.lambda - fa.Omega) * kRadPerDeg;
    const double b = clamped_asin(-std::sin(W) * std::cos(beta) * std::sin(I) -
                                  std::sin(beta) * std::cos(I));

    // The axis' direction, and its position angle at the Moon's apparent place.
    const double V = (fa.Omega + nutation) * kRadPerDeg;
    const double epsilon = true_obliquity(d) * kRadPerDeg;
    const double X = std::sin(I) * std::sin(V);
    const double Y = std::sin(I) * std::cos(V) * std::cos(epsilon) - std::cos(I) * std::sin(epsilon);
    const double omega = std::atan2(X, Y);
    const double alpha = apparent.alpha * kRadPerDeg;
    MoonOrientation o;
    o.axis_angle = clamped_asin(std::sqrt(X * X + Y * Y) * std::cos(alpha - omega) / std::cos(b)) *
                   kDegPerRad;

    // Parallactic angle from the local hour angle; the form without tan(latitude)
    // holds at the poles too.
    const double phi = place.dLatitude * kRadPerDeg;
    const double delta = apparent.delta * kRadPerDeg;
    const double H = theta * kRadPerDeg - alpha;
    o.parallactic_angle =
        std::atan2(std::sin(H) * std::cos(phi),
                   std::sin(phi) * std::cos(delta) - std::cos(phi) * std::sin(delta) * std::cos(H)) *
        kDegPerRad;

    o.north_turn = wrap_degrees_180(o.axis_angle - o.parallactic_angle);
    return o;
}

MoonOrientation moon_orientation(double d, const ObserverPlace& place) {
    const EclipticPlace moon = moon_ecliptic_place(d);
    return orientation_from(d, moon, apparent_place(moon.lambda, moon.beta, d),
                            sidereal_time_at(d) * 15.0 + place.dLongitude, place);
}
