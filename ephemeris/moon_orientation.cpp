// Which way the Moon's north points in the observer's sky: the position angle of the
// Moon's axis (Meeus, Astronomical Algorithms, ch. 53, without the physical librations)
// less the parallactic angle (ch. 14); and which point of the Moon faces the observer,
// the optical libration of the same chapter with its topocentric corrections.
#include "ephemeris.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>

namespace {

constexpr double kLunarEquatorInclination = 1.54242;  // to the ecliptic, degrees

// The Moon's direction from the Earth in the frame of the lunar equator, radians: A, its
// angle from the node, and b, the selenographic latitude of the Earth. The apparent
// longitude less the nutation in longitude (W = lambda - dpsi - Omega) is the series'
// geometric longitude, so the nutation drops out.
struct EarthOnTheMoon {
    double A;
    double b;
};

EarthOnTheMoon earth_on_the_moon(const FundamentalArguments& fa, const EclipticPlace& moon) {
    const double I = kLunarEquatorInclination * kRadPerDeg;
    const double beta = moon.beta * kRadPerDeg;
    const double W = (moon.lambda - fa.Omega) * kRadPerDeg;
    EarthOnTheMoon e;
    e.A = std::atan2(std::sin(W) * std::cos(beta) * std::cos(I) - std::sin(beta) * std::sin(I),
                     std::cos(W) * std::cos(beta));
    e.b = clamped_asin(-std::sin(W) * std::cos(beta) * std::sin(I) -
                       std::sin(beta) * std::cos(I));
    return e;
}

}  // namespace

Libration libration_from(const FundamentalArguments& fa, const EclipticPlace& moon) {
    const EarthOnTheMoon e = earth_on_the_moon(fa, moon);
    return {wrap_degrees_180(e.A * kDegPerRad - fa.F), e.b * kDegPerRad};
}

Libration topocentric_libration_from(const Libration& geocentric, const MoonOrientation& o,
                                     double altitude, double parallax) {
    // Seen from the Moon the observer stands off the Earth's centre by the parallax in
    // altitude p (exact for a spherical Earth, where the textbook takes
    // pi (sin z + 0.0084 sin 2z)), towards the zenith, which lies at position angle q on the
    // disc; the axis lies at P. Along the axis that moves b, across it l (east on the Moon
    // is west in the sky).
    const double h = altitude * kRadPerDeg;
    const double sin_pi = std::sin(parallax * kRadPerDeg);
    const double p = std::atan2(sin_pi * std::cos(h), 1.0 - sin_pi * std::sin(h));
    const double angle = (o.parallactic_angle - o.axis_angle) * kRadPerDeg;
    const double b = geocentric.latitude * kRadPerDeg;
    Libration topocentric;
    topocentric.longitude =
        wrap_degrees_180(geocentric.longitude - p * std::sin(angle) / std::cos(b) * kDegPerRad);
    topocentric.latitude = geocentric.latitude + p * std::cos(angle) * kDegPerRad;
    return topocentric;
}

MoonOrientation orientation_from(double d, const EclipticPlace& moon,
                                 const EquatorialPlace& apparent, double theta,
                                 const ObserverPlace& place) {
    const FundamentalArguments fa = fundamental_arguments(d);
    const double nutation = nutation_in_longitude(d) / 3600.0;
    const double I = kLunarEquatorInclination * kRadPerDeg;

    // Optical libration in latitude: the selenographic latitude of the Earth.
    const double b = earth_on_the_moon(fa, moon).b;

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

Libration geocentric_libration(double d) {
    return libration_from(fundamental_arguments(d), moon_ecliptic_place(d));
}

Libration topocentric_libration(double d, const ObserverPlace& place) {
    const EclipticPlace moon = moon_ecliptic_place(d);
    const EquatorialPlace apparent = apparent_place(moon.lambda, moon.beta, d);
    const double theta = sidereal_time_at(d) * 15.0 + place.dLongitude;
    const HorizontalPlace seen = equatorial_to_horizontal(apparent.alpha, apparent.delta, theta, place);
    return topocentric_libration_from(libration_from(fundamental_arguments(d), moon),
                                      orientation_from(d, moon, apparent, theta, place),
                                      seen.altitude, moon_parallax(d));
}
