// Lunar eclipses: the geocentric Moon against the Earth's shadow at the Moon's distance.
//
// The shadow's axis runs from the Sun through the Earth's centre, so its centre on the
// sky is the geometric antisolar point; aberration would move the Moon and that point
// alike, so both stay geometric, as the series give them. The radii follow Danjon: the
// Earth's radius enlarged by 1/85 for its atmosphere.
#include "ephemeris.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>

namespace {

constexpr double kDanjonEnlargement = 1.0 + 1.0 / 85.0;
constexpr double kSunSemiDiameterAt1Au = 959.63 / 3600.0;  // degrees
constexpr double kSunParallaxAt1Au = 8.794 / 3600.0;       // degrees
constexpr double kMoonRadiusInEarthRadii = 0.272493;

// A full moon more than this far from the ecliptic (degrees) misses the penumbra: its
// radius plus the Moon's stays below 1.6 degrees.
constexpr double kEclipseLatitudeLimit = 1.7;

struct ShadowGeometry {
    double separation;  // degrees, the Moon's centre from the shadow's centre
    double umbra;       // radii, degrees
    double penumbra;
    double moon;
};

double separation_of(const EclipticPlace& a, double lambda_b, double beta_b) {
    // atan2 of the chord's parts keeps small separations exact.
    const double l1 = a.lambda * kRadPerDeg, b1 = a.beta * kRadPerDeg;
    const double l2 = lambda_b * kRadPerDeg, b2 = beta_b * kRadPerDeg;
    const double x = std::cos(b1) * std::cos(l1) - std::cos(b2) * std::cos(l2);
    const double y = std::cos(b1) * std::sin(l1) - std::cos(b2) * std::sin(l2);
    const double z = std::sin(b1) - std::sin(b2);
    const double chord = std::sqrt(x * x + y * y + z * z);
    return 2.0 * clamped_asin(0.5 * chord) * kDegPerRad;
}

ShadowGeometry shadow_from(const EclipticPlace& moon, double moon_parallax_deg,
                           double sun_lambda, double sun_distance_au) {
    ShadowGeometry g;
    g.separation = separation_of(moon, sun_lambda + 180.0, 0.0);
    const double parallaxes = kDanjonEnlargement * (moon_parallax_deg + kSunParallaxAt1Au / sun_distance_au);
    const double sun_radius = kSunSemiDiameterAt1Au / sun_distance_au;
    g.umbra = parallaxes - sun_radius;
    g.penumbra = parallaxes + sun_radius;
    g.moon = std::asin(kMoonRadiusInEarthRadii * std::sin(moon_parallax_deg * kRadPerDeg)) *
             kDegPerRad;
    return g;
}

ShadowGeometry shadow_at(double d) {
    const SunPlace sun = sun_place(d);
    return shadow_from(moon_ecliptic_place(d), moon_parallax(d), sun.lambda, sun.distance);
}

// Total when the whole disc lies in the umbra, partial when some of it does, penumbral
// when some of it lies in the penumbra.
LunarEclipseKind kind_of(const ShadowGeometry& g) {
    if (!(g.separation - g.moon < g.penumbra)) return kEclipseNone;
    if (!(g.separation - g.moon < g.umbra)) return kEclipsePenumbral;
    if (g.separation + g.moon <= g.umbra) return kEclipseTotal;
    return kEclipsePartial;
}

// The instant of least separation within [a, b] by golden-section search; near a
// full moon the separation has a single minimum within a quarter of a day.
double least_separation(double a, double b) {
    const double r = 0.6180339887498949;
    double x1 = b - r * (b - a), x2 = a + r * (b - a);
    double f1 = shadow_at(x1).separation, f2 = shadow_at(x2).separation;
    while (b - a > 1e-6) {  // a tenth of a second
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - r * (b - a);
            f1 = shadow_at(x1).separation;
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + r * (b - a);
            f2 = shadow_at(x2).separation;
        }
    }
    return 0.5 * (a + b);
}

// The position angle of the Moon's centre seen from the shadow's centre, on the sky of
// date: both places with the same nutation and obliquity.
double shadow_position_angle(const EclipticPlace& moon, double sun_lambda, double d) {
    const double nutation = nutation_in_longitude(d) / 3600.0;
    const double epsilon = true_obliquity(d);
    const EquatorialPlace m = ecliptic_to_equatorial(moon.lambda + nutation, moon.beta, epsilon);
    const EquatorialPlace s = ecliptic_to_equatorial(sun_lambda + 180.0 + nutation, 0.0, epsilon);
    const double da = (m.alpha - s.alpha) * kRadPerDeg;
    const double dm = m.delta * kRadPerDeg, ds = s.delta * kRadPerDeg;
    return reduce_degrees(
        std::atan2(std::cos(dm) * std::sin(da),
                   std::sin(dm) * std::cos(ds) - std::cos(dm) * std::sin(ds) * std::cos(da)) *
        kDegPerRad);
}

LunarEclipse eclipse_of(const ShadowGeometry& g) {
    LunarEclipse e;
    e.kind = kind_of(g);
    e.separation = g.separation;
    e.position_angle = 0.0;
    e.umbra_radius = g.umbra;
    e.penumbra_radius = g.penumbra;
    e.moon_radius = g.moon;
    return e;
}

}  // namespace

LunarEclipse lunar_eclipse_from(const EclipticPlace& moon, double moon_parallax_deg,
                                double sun_lambda, double sun_distance_au, double d) {
    LunarEclipse e = eclipse_of(shadow_from(moon, moon_parallax_deg, sun_lambda, sun_distance_au));
    if (e.kind != kEclipseNone) e.position_angle = shadow_position_angle(moon, sun_lambda, d);
    return e;
}

LunarEclipse lunar_eclipse_at(double d) {
    const EclipticPlace moon = moon_ecliptic_place(d);
    const SunPlace sun = sun_place(d);
    LunarEclipse e = eclipse_of(shadow_from(moon, moon_parallax(d), sun.lambda, sun.distance));
    e.position_angle = shadow_position_angle(moon, sun.lambda, d);
    return e;
}

MoonShadow moon_shadow_on_screen(const LunarEclipse& e, double parallactic_angle) {
    MoonShadow s = {};
    if (e.kind == kEclipseNone || !(e.moon_radius > 0)) return s;
    s.offset = e.separation / e.moon_radius;
    // The shadow's centre lies opposite the Moon's centre seen from it; a position angle
    // is turned onto the screen (up = the zenith) by the parallactic angle, as the Moon's
    // axis is.
    s.turn = wrap_degrees_180(e.position_angle + 180.0 - parallactic_angle);
    s.umbra = e.umbra_radius / e.moon_radius;
    s.penumbra = e.penumbra_radius / e.moon_radius;
    return s;
}

LunarEclipseEvent next_lunar_eclipse(double after) {
    // Each full moon from the one before the instant on: the least separation lies
    // within hours of the opposition in longitude. An eclipse season comes every six
    // months, so a penumbral eclipse turns up within eight lunations.
    double full = find_moon_phase(after - 1.0, 180.0);
    for (int lunation = 0; lunation < 24; ++lunation) {
        if (std::fabs(moon_ecliptic_place(full).beta) < kEclipseLatitudeLimit) {
            const double greatest = least_separation(full - 0.25, full + 0.25);
            const LunarEclipseKind kind = kind_of(shadow_at(greatest));
            if (greatest > after && kind != kEclipseNone) return {greatest, kind};
        }
        full = find_moon_phase(full + 1.0, 180.0);
    }
    return {NAN, kEclipseNone};
}

const char* lunar_eclipse_name(LunarEclipseKind kind) {
    switch (kind) {
        case kEclipsePenumbral: return "penumbral";
        case kEclipsePartial: return "partial";
        case kEclipseTotal: return "total";
        case kEclipseNone: break;
    }
    return "none";
}
