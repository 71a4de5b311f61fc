// The Moon's phase as a number and a name: the illuminated fraction, the instants of the
// principal phases and the name the panel shows.
#include "ephemeris.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>

namespace {

constexpr double kAstronomicalUnitKm = 149597870.7;
constexpr double kMeanElongationRate = 360.0 / 29.530589;  // degrees per day

}  // namespace

double moon_elongation(double d) { return reduce_degrees(moon_longitude(d) - sun_longitude(d)); }

double phase_angle_from(const EclipticPlace& moon, double parallax, double sun_lambda,
                        double sun_distance_au) {
    const double beta = moon.beta * kRadPerDeg;
    const double moon_km = distance_from_parallax(parallax);
    const double sun_km = sun_distance_au * kAstronomicalUnitKm;
    // psi: the geocentric angle between the two; i: the Sun-Moon-Earth angle.
    const double cos_psi = std::cos(beta) * std::cos((moon.lambda - sun_lambda) * kRadPerDeg);
    const double sin_psi = std::sqrt(std::fmax(0.0, 1.0 - cos_psi * cos_psi));
    return std::atan2(sun_km * sin_psi, moon_km - sun_km * cos_psi);
}

double illuminated_fraction_from(const EclipticPlace& moon, double parallax, double sun_lambda,
                                 double sun_distance_au) {
    return (1.0 + std::cos(phase_angle_from(moon, parallax, sun_lambda, sun_distance_au))) / 2.0;
}

double moon_illuminated_fraction(double d) {
    return illuminated_fraction_from(moon_ecliptic_place(d), moon_parallax(d), sun_longitude(d),
                                     sun_distance(d));
}

double earth_lit_fraction(double d) {
    const double i = phase_angle_from(moon_ecliptic_place(d), moon_parallax(d), sun_longitude(d),
                                      sun_distance(d));
    return (1.0 - std::cos(i)) / 2.0;
}

double find_moon_phase(double from, double elongation) {
    // Forward to the first estimate at the mean rate, then Newton steps with the rate
    // measured once, as the new-moon search does.
    double x = from + reduce_degrees(elongation - moon_elongation(from)) / kMeanElongationRate;
    double rate = wrap_degrees_180(moon_elongation(x + 0.5) - moon_elongation(x - 0.5));
    if (!(rate > 9.0 && rate < 17.0)) rate = kMeanElongationRate;
    for (int n = 0; n < 100; ++n) {
        const double g = wrap_degrees_180(moon_elongation(x) - elongation);
        if (std::fabs(g) <= 0.00001) break;
        x -= g / rate;
    }
    return x;
}

int principal_phase_on_day(double day_start) {
    // The next multiple of 90 degrees of elongation from the day's start; the Moon
    // needs about a week for each, so a day holds one at most.
    const double quarter = std::ceil(moon_elongation(day_start) / 90.0);
    const double instant = find_moon_phase(day_start, std::fmod(quarter * 90.0, 360.0));
    if (!(instant < day_start + 1.0)) return -1;
    return static_cast<int>(quarter) % 4;
}

MoonPhase moon_phase(int principal_today, double illuminated, double elongation) {
    if (principal_today >= kPhaseNewMoon && principal_today <= kPhaseLastQuarter) {
        return static_cast<MoonPhase>(principal_today);
    }
    const bool waxing = elongation < 180.0;
    if (illuminated < 0.5) return waxing ? kPhaseWaxingCrescent : kPhaseWaningCrescent;
    return waxing ? kPhaseWaxingGibbous : kPhaseWaningGibbous;
}
