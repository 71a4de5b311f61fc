// Rising and setting against liberfa: at every instant our search finds, the Sun's and
// the Moon's geocentric apparent altitude from liberfa's own ephemerides (eraEpv00,
// eraMoon98), precession-nutation (IAU 2006/2000A) and sidereal time must equal the
// threshold of the search, -h0, with h0 = refraction + semi-diameter - parallax, its
// semi-diameter and parallax taken from liberfa's distance at that instant.
//
// Tolerance, in degrees of altitude and in minutes of time (the altitude error divided by
// the body's rate of climb there): Sun 0.02 deg and 0.5 min, Moon 0.06 deg and 2 min.
// Our truncated series, the IAU 1980 frames and the day count taken as dynamical time
// (the Moon moves 0.01 deg in that minute) come to about 0.01 deg for the Sun and 0.04 deg
// for the Moon; a missing refraction, semi-diameter or parallax, or a wrong sign or
// frame, shows as a quarter of a degree or more.
#include "ephemeris.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct Tolerance {
    double degrees, minutes;
};
constexpr Tolerance kSunTolerance = {0.02, 0.5};
constexpr Tolerance kMoonTolerance = {0.06, 2.0};
constexpr double kEarthRadiusMetres = 6378136.0;
constexpr double kDegPerRad = 180.0 / ERFA_DPI;

struct ReferenceAltitude {
    double altitude;   // geocentric apparent altitude of the centre, degrees
    double threshold;  // -h0 for the distance at that instant, degrees
};

// Direction from the Earth's centre and distance in astronomical units, GCRS, apparent.
void apparent_direction(Body body, double tt1, double tt2, double direction[3],
                        double& distance) {
    if (body == kMoon) {
        // The Moon moves with the Earth: no annual aberration; light time is about a
        // second, well below what this test can see.
        double pv[2][3];
        eraMoon98(tt1, tt2, pv);
        eraPn(pv[0], &distance, direction);
        return;
    }
    double heliocentric[2][3], barycentric[2][3];
    eraEpv00(tt1, tt2, heliocentric, barycentric);
    double to_sun[3];
    eraSxp(-1.0, heliocentric[0], to_sun);
    double natural[3];
    eraPn(to_sun, &distance, natural);
    double velocity[3];
    eraSxp(ERFA_AULT / ERFA_DAYSEC, barycentric[1], velocity);  // in units of c
    const double bm1 = std::sqrt(1.0 - eraPm(velocity) * eraPm(velocity));
    eraAb(natural, velocity, distance, bm1, direction);
}

// d: our day count, taken as UT1 (the clock's UTC, within a second).
ReferenceAltitude reference_altitude(Body body, double d, const ObserverPlace& place) {
    int year, month, day;
    double fraction;
    eraJd2cal(ERFA_DJ00, d, &year, &month, &day, &fraction);
    double tai_minus_utc = 0;
    eraDat(year, month, day, fraction, &tai_minus_utc);
    const double tt2 = d + (tai_minus_utc + 32.184) / ERFA_DAYSEC;

    double direction[3], distance = 0;
    apparent_direction(body, ERFA_DJ00, tt2, direction, distance);
    double npb[3][3], of_date[3];
    eraPnm06a(ERFA_DJ00, tt2, npb);
    eraRxp(npb, direction, of_date);
    double ra, dec;
    eraC2s(of_date, &ra, &dec);
    const double hour_angle =
        eraGst06a(ERFA_DJ00, d, ERFA_DJ00, tt2) + place.dLongitude / kDegPerRad - ra;
    double azimuth, altitude;
    eraHd2ae(hour_angle, dec, place.dLatitude / kDegPerRad, &azimuth, &altitude);

    double h0 = 0.575;  // horizontal refraction
    if (body == kMoon) {
        const double parallax = std::asin(kEarthRadiusMetres / (distance * ERFA_DAU));
        h0 += std::asin(0.272493 * std::sin(parallax)) * kDegPerRad - parallax * kDegPerRad;
    } else {
        h0 += (961.18 - 8.794) / distance / 3600.0;  // semi-diameter minus parallax at 1 AU
    }
    return {altitude * kDegPerRad, -h0};
}

struct Spread {
    double sum_of_squares = 0;
    double worst = 0;
    int count = 0;
    void add(double e) {
        sum_of_squares += e * e;
        worst = std::max(worst, std::fabs(e));
        ++count;
    }
    double rms() const { return count ? std::sqrt(sum_of_squares / count) : 0; }
};

TEST(RiseSetReference, EventsLieOnTheThresholdOfAnIndependentEphemeris) {
    const struct {
        double latitude, longitude, offset;
    } places[] = {{-45, 170.5, 12}, {0, -78.5, -5}, {35, 139.7, 9}, {55, 37.6, 3}, {65, -18.1, 0}};
    Spread altitude_error[2], time_error[2];
    for (const auto& p : places) {
        const ObserverPlace place = {p.latitude, p.longitude};
        // Every fifth day over six years: all seasons and all phases of the Moon.
        for (int k = 0; k < 440; ++k) {
            DateRecord day = {2019, 1, 1.0 + 5 * k, 12, 0, 0, 0};
            normalise_date(day);
            const DateRecord start = local_day_start(day.year, day.month, day.day, p.offset);
            for (Body body : {kSun, kMoon}) {
                const RiseSet rs = find_rise_set(start, place, body, true);
                for (double t : {rs.rise, rs.set}) {
                    if (is_rise_set_marker(t)) continue;
                    SCOPED_TRACE(testing::Message() << "lat " << p.latitude << " body "
                                                    << char(body) << " d " << t);
                    const ReferenceAltitude at = reference_altitude(body, t, place);
                    const double error = at.altitude - at.threshold;
                    // Rate of climb from a minute either side, degrees per minute.
                    const double minute = 1.0 / 1440.0;
                    const double rate = (reference_altitude(body, t + minute, place).altitude -
                                         reference_altitude(body, t - minute, place).altitude) /
                                        2.0;
                    const int b = body == kSun ? 0 : 1;
                    altitude_error[b].add(error);
                    time_error[b].add(error / rate);
                    const Tolerance& tolerance = body == kSun ? kSunTolerance : kMoonTolerance;
                    EXPECT_LT(std::fabs(error), tolerance.degrees);
                    EXPECT_LT(std::fabs(error / rate), tolerance.minutes);
                }
            }
        }
    }
    // Nearly every day of these places has both events of both bodies.
    EXPECT_GT(altitude_error[0].count, 4000);
    EXPECT_GT(altitude_error[1].count, 3800);
    const char* names[] = {"sun", "moon"};
    for (int b = 0; b < 2; ++b) {
        const std::string n = names[b];
        RecordProperty(n + "_events", std::to_string(altitude_error[b].count));
        RecordProperty(n + "_rms_altitude_deg", std::to_string(altitude_error[b].rms()));
        RecordProperty(n + "_max_altitude_deg", std::to_string(altitude_error[b].worst));
        RecordProperty(n + "_rms_time_min", std::to_string(time_error[b].rms()));
        RecordProperty(n + "_max_time_min", std::to_string(time_error[b].worst));
    }
}

}  // namespace
