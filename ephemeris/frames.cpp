// The frames: ecliptic places into equatorial ones and into the observer's sky, and the
// Sun's place in that sky into the light that shows the phase on the globe.
#include "ephemeris.h"
#include "series.h"

#include <cmath>

EquatorialPlace apparent_place(double lambda, double beta, double d) {
    // Nutation only: no aberration, no light time.
    const double lambda_apparent = lambda + nutation_in_longitude(d) / 3600.0;
    return ecliptic_to_equatorial(lambda_apparent, beta, true_obliquity(d));
}

EquatorialPlace ecliptic_to_equatorial(double lambda, double beta, double epsilon) {
    const double l = lambda * kRadPerDeg, b = beta * kRadPerDeg, e = epsilon * kRadPerDeg;
    const double sin_delta = std::cos(e) * std::sin(b) + std::sin(e) * std::cos(b) * std::sin(l);
    EquatorialPlace place;
    place.delta = clamped_asin(sin_delta) * kDegPerRad;
    place.alpha = reduce_degrees(
        std::atan2(std::cos(b) * std::sin(l) * std::cos(e) - std::sin(b) * std::sin(e),
                   std::cos(b) * std::cos(l)) *
        kDegPerRad);
    return place;
}

HorizontalPlace equatorial_to_horizontal(double alpha, double delta, double theta,
                                         const ObserverPlace& place) {
    const double phi = place.dLatitude * kRadPerDeg;
    const double H = (theta - alpha) * kRadPerDeg;
    const double dl = delta * kRadPerDeg;
    HorizontalPlace sky;
    sky.altitude = clamped_asin(std::sin(phi) * std::sin(dl) +
                                std::cos(phi) * std::cos(dl) * std::cos(H)) *
                   kDegPerRad;
    sky.azimuth = reduce_degrees(
        std::atan2(std::sin(H) * std::cos(dl),
                   std::sin(phi) * std::cos(H) * std::cos(dl) - std::cos(phi) * std::sin(dl)) *
        kDegPerRad);
    return sky;
}

void rotate_vector(double& x, double& y, double& z, double angle, char axis) {
    const double c = std::cos(angle * kRadPerDeg), s = std::sin(angle * kRadPerDeg);
    const double x0 = x, y0 = y, z0 = z;
    switch (axis) {
        case 'x':
            y = y0 * c + z0 * s;
            z = z0 * c - y0 * s;
            break;
        case 'y':
            x = x0 * c - z0 * s;
            z = x0 * s + z0 * c;
            break;
        case 'z':
            x = x0 * c + y0 * s;
            y = y0 * c - x0 * s;
            break;
        default:
            break;
    }
}

Vector3 light_direction(double sun_azimuth, double sun_altitude, double moon_azimuth,
                        double moon_altitude) {
    // The Sun's direction (x west, y zenith, z north), turned so that the Moon lies
    // straight ahead at (0, 0, -1): the globe is then lit from where the Sun stands.
    const double A = sun_azimuth * kRadPerDeg, h = sun_altitude * kRadPerDeg;
    Vector3 v = {std::cos(h) * std::sin(A) * 1e19, std::sin(h) * 1e19,
                 -std::cos(h) * std::cos(A) * 1e19};
    rotate_vector(v.x, v.y, v.z, -moon_azimuth, 'y');
    rotate_vector(v.x, v.y, v.z, moon_altitude, 'x');
    return v;
}
