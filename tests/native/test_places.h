// Helpers shared by the ephemeris tests.
#pragma once

#include "ephemeris.h"

// Geocentric apparent altitude of a body at day count t, as the search sees it.
inline double apparent_altitude(Body body, double t, const ObserverPlace& place) {
    const double lambda = body == kMoon ? moon_longitude(t) : sun_longitude(t);
    const double beta = body == kMoon ? moon_latitude(t) : 0.0;
    const EquatorialPlace eq = apparent_place(lambda, beta, t);
    const double theta = sidereal_time_at(t) * 15.0 + place.dLongitude;
    return equatorial_to_horizontal(eq.alpha, eq.delta, theta, place).altitude;
}
