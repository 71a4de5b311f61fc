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

// Geocentric phase angle i (the Sun-Moon-Earth angle) in radians, from the same values.
double phase_angle_from(const EclipticPlace& moon, double parallax, double sun_lambda,
                        double sun_distance_au);
// Geocentric optical libration from the fundamental arguments and the geometric place.
Libration libration_from(const FundamentalArguments& fa, const EclipticPlace& moon);
// The observer's shift from the geocentric libration: altitude (geocentric) and parallax
// of the Moon, degrees, and the turn whose position angles P and q place it on the disc.
Libration topocentric_libration_from(const Libration& geocentric, const MoonOrientation& o,
                                     double altitude, double parallax);
// From the Earth's centre in km by the parallax, and from the observer with the altitude.
double distance_from_parallax(double parallax);
double topocentric_distance_from(double distance_km, double altitude);
// The lunar eclipse at instant d from the places the almanac has already computed; the
// position angle only while there is one (0 otherwise).
LunarEclipse lunar_eclipse_from(const EclipticPlace& moon, double moon_parallax_deg,
                                double sun_lambda, double sun_distance_au, double d);
