// How far away the Moon is and how large it looks, from the Earth's centre and from the
// observer.
#include "ephemeris.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>

double distance_from_parallax(double parallax) {
    return kEarthRadiusKm / std::sin(parallax * kRadPerDeg);
}

double topocentric_distance_from(double distance_km, double altitude) {
    // The observer stands an Earth radius from the centre, at the geocentric zenith
    // distance 90 - altitude of the Moon: closer by up to that radius when it is high.
    const double s = kEarthRadiusKm / distance_km;
    return distance_km * std::sqrt(1.0 + s * s - 2.0 * s * std::sin(altitude * kRadPerDeg));
}

double moon_distance_km(double d) { return distance_from_parallax(moon_parallax(d)); }

double moon_topocentric_distance_km(double d, const ObserverPlace& place) {
    const EclipticPlace moon = moon_ecliptic_place(d);
    const EquatorialPlace apparent = apparent_place(moon.lambda, moon.beta, d);
    const HorizontalPlace seen = equatorial_to_horizontal(
        apparent.alpha, apparent.delta, sidereal_time_at(d) * 15.0 + place.dLongitude, place);
    return topocentric_distance_from(moon_distance_km(d), seen.altitude);
}

double moon_apparent_diameter(double distance_km) {
    return 2.0 * std::asin(kMoonRadiusKm / distance_km) * kDegPerRad * 60.0;
}
