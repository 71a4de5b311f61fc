// Shared inside the ephemeris: the Moon's longitude and latitude from one evaluation of
// the fundamental arguments (the same values moon_longitude and moon_latitude give).
#pragma once

struct EclipticPlace {
    double lambda;  // degrees, [0, 360)
    double beta;    // degrees, signed
};

EclipticPlace moon_ecliptic_place(double d);
