// Shared inside the ephemeris: the Moon's longitude and latitude from one evaluation of
// the fundamental arguments (the same values moon_longitude and moon_latitude give), and
// the Moon's face from places the almanac has already computed.
#pragma once

#include "ephemeris.h"

struct EclipticPlace {
    double lambda;  // degrees, [0, 360)
    double beta;    // degrees, signed
};

EclipticPlace moon_ecliptic_place(double d);

// The Sun's longitude and distance (astronomical units) from one evaluation of its series.
struct SunPlace {
    double lambda;
    double distance;
};
SunPlace sun_place(double d);

// Geocentric illuminated fraction from the Moon's place and parallax and the Sun's
// longitude and distance (astronomical units).
double illuminated_fraction_from(const EclipticPlace& moon, double parallax, double sun_lambda,
                                 double sun_distance_au);
// The Moon's turn at d from its geometric and apparent places and the local sidereal
// angle theta (degrees) of the place, whose latitude gives the parallactic angle.
MoonOrientation orientation_from(double d, const EclipticPlace& moon,
                                 const EquatorialPlace& apparent, double theta,
                                 const ObserverPlace& place);
// The lunar eclipse's kind from the places the almanac has already computed.
LunarEclipseKind lunar_eclipse_kind_from(const EclipticPlace& moon, double moon_parallax_deg,
                                         double sun_lambda, double sun_distance_au);
