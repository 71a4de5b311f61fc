// An independent Moon and Sun for the ephemeris tests, from liberfa: the Moon's
// geocentric position (eraMoon98), the Earth's orbit (eraEpv00), precession and
// nutation (eraPnm80, IAU 1976/1980) and apparent sidereal time (eraGst94). Vectors are
// unit vectors on the true equator and equinox of date. Instants are day counts d
// (days since J2000.0, UT); the positions take TT = UT + 69.2 s.
#pragma once

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <vector>

namespace reference {

constexpr double kDeltaTDays = 69.2 / 86400.0;
constexpr double kEarthRadiusKm = 6378.14;
constexpr double kDegPerRad = 57.29577951308232;

struct Vec {
    double x, y, z;
};
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec unit(Vec a) {
    const double n = std::sqrt(dot(a, a));
    return {a.x / n, a.y / n, a.z / n};
}

struct Sky {
    Vec moon;            // unit vector, true equator of date
    Vec sun;
    double moon_km;      // distances from the Earth's centre
    double sun_km;
    double obliquity;    // true obliquity, radians
    double nutation;     // in longitude, radians
    double gast;         // apparent sidereal time at Greenwich, radians
};

inline Vec apply(const double m[3][3], const double v[3]) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

inline Sky sky_at(double d) {
    const double tt = d + kDeltaTDays;
    double npb[3][3];
    eraPnm80(ERFA_DJ00, tt, npb);
    double moon_pv[2][3];
    eraMoon98(ERFA_DJ00, tt, moon_pv);
    double earth_h[2][3], earth_b[2][3];
    eraEpv00(ERFA_DJ00, tt, earth_h, earth_b);
    const double sun_gcrs[3] = {-earth_h[0][0], -earth_h[0][1], -earth_h[0][2]};
    Sky s;
    const Vec moon = apply(npb, moon_pv[0]);
    const Vec sun = apply(npb, sun_gcrs);
    s.moon_km = std::sqrt(dot(moon, moon)) * ERFA_DAU / 1000.0;
    s.sun_km = std::sqrt(dot(sun, sun)) * ERFA_DAU / 1000.0;
    s.moon = unit(moon);
    s.sun = unit(sun);
    double dpsi = 0, deps = 0;
    eraNut80(ERFA_DJ00, tt, &dpsi, &deps);
    s.obliquity = eraObl80(ERFA_DJ00, tt) + deps;
    s.nutation = dpsi;
    s.gast = eraGst94(ERFA_DJ00, d);
    return s;
}

// Ecliptic longitude of date of a true-equatorial unit vector, degrees [0, 360).
inline double ecliptic_longitude(Vec v, double obliquity) {
    const double y = v.y * std::cos(obliquity) + v.z * std::sin(obliquity);
    double l = std::atan2(y, v.x) * kDegPerRad;
    return l < 0 ? l + 360.0 : l;
}

inline double elongation(const Sky& s) {
    double e = ecliptic_longitude(s.moon, s.obliquity) - ecliptic_longitude(s.sun, s.obliquity);
    return e < 0 ? e + 360.0 : e;
}

// Geocentric illuminated fraction from the Sun-Moon-Earth angle.
inline double illuminated_fraction(const Sky& s) {
    const Vec moon = {s.moon.x * s.moon_km, s.moon.y * s.moon_km, s.moon.z * s.moon_km};
    const Vec sun = {s.sun.x * s.sun_km, s.sun.y * s.sun_km, s.sun.z * s.sun_km};
    const Vec to_sun = unit({sun.x - moon.x, sun.y - moon.y, sun.z - moon.z});
    const Vec to_earth = unit({-moon.x, -moon.y, -moon.z});
    return (1.0 + dot(to_sun, to_earth)) / 2.0;
}

// Zenith of a place (degrees) at that instant, true equator of date.
inline Vec zenith(const Sky& s, double latitude, double longitude) {
    const double phi = latitude / kDegPerRad, lst = s.gast + longitude / kDegPerRad;
    return {std::cos(phi) * std::cos(lst), std::cos(phi) * std::sin(lst), std::sin(phi)};
}

// The Moon's geocentric altitude above the rise/set threshold of the saver's search:
// refraction 0.575 degrees, the semi-diameter and the parallax from the distance.
inline double moon_height_above_threshold(double d, double latitude, double longitude) {
    const Sky s = sky_at(d);
    const double parallax = std::asin(kEarthRadiusKm / s.moon_km);
    const double semi_diameter = std::asin(0.272493 * std::sin(parallax));
    const double h0 = 0.575 + (semi_diameter - parallax) * kDegPerRad;
    return std::asin(dot(s.moon, zenith(s, latitude, longitude))) * kDegPerRad + h0;
}

// Position angle at the Moon's place of a direction, from celestial north through east,
// degrees.
inline double position_angle(Vec moon, Vec direction) {
    const Vec east = unit(cross({0, 0, 1}, moon));
    const Vec north = cross(moon, east);
    return std::atan2(dot(direction, east), dot(direction, north)) * kDegPerRad;
}

// The Moon's rotation axis by Cassini's laws: inclined 1.54242 degrees to the pole of the
// ecliptic, on the far side from the orbit's pole (which leans towards the longitude of
// the orbit's node less 90 degrees), with the node from eraFaom03 and the true equinox.
inline Vec moon_axis(const Sky& s, double d) {
    const double I = 1.54242 / kDegPerRad;
    const double node = eraFaom03((d + kDeltaTDays) / 36525.0) + s.nutation;
    const Vec ecliptic = {-std::sin(I) * std::sin(node), std::sin(I) * std::cos(node), std::cos(I)};
    const double e = s.obliquity;
    return {ecliptic.x, ecliptic.y * std::cos(e) - ecliptic.z * std::sin(e),
            ecliptic.y * std::sin(e) + ecliptic.z * std::cos(e)};
}

struct Crossing {
    double when;
    bool rising;
};

// Every crossing of the threshold from d_from to d_to: samples every step days, then
// bisection to a tenth of a second.
template <typename Height>
std::vector<Crossing> crossings(Height height, double d_from, double d_to, double step) {
    std::vector<Crossing> found;
    double a = d_from, ha = height(a);
    while (a < d_to) {
        const double b = a + step, hb = height(b);
        if ((ha < 0) != (hb < 0)) {
            double lo = a, hi = b, hlo = ha;
            while (hi - lo > 1e-6) {
                const double mid = 0.5 * (lo + hi), hm = height(mid);
                if ((hm < 0) == (hlo < 0)) {
                    lo = mid;
                    hlo = hm;
                } else {
                    hi = mid;
                }
            }
            found.push_back({0.5 * (lo + hi), ha < 0});
        }
        a = b;
        ha = hb;
    }
    return found;
}

}  // namespace reference
