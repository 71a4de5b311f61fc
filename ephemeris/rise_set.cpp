// Rising and setting of the Moon and the Sun within one local day: iteration on the
// hour angle with apparent places and apparent sidereal time, separately for the
// rising and the setting.
#include "ephemeris.h"
#include "moon_series.h"
#include "series.h"

#include <cmath>

namespace {

constexpr double kObserverHeightKm = 0.0;
constexpr double kHorizontalRefraction = 0.575;  // degrees
constexpr double kSiderealToSolar = 0.9972695664;
constexpr double kConverged = 0.00001;           // hours between successive corrections

EclipticPlace body_place(Body body, double t) {
    if (body == kMoon) return moon_ecliptic_place(t);
    return {sun_longitude(t), 0.0};
}

// One loop of the iteration, for the rising or the setting, from the middle of the day.
double iterate_event(double day_start, const ObserverPlace& place, Body body,
                     double zenith_distance, bool rising) {
    const double phi = place.dLatitude * kRadPerDeg;
    const double cos_z = std::cos(zenith_distance * kRadPerDeg);
    double t = day_start + 0.5;
    double previous = 0.0;
    double change = 10.0;
    int steps = 0, forward_moves = 0, backward_moves = 0;
    while ((change > kConverged || change < -kConverged) && steps < kRiseSetMaxSteps) {
        ++steps;
        const EclipticPlace ecl = body_place(body, t);
        const EquatorialPlace eq = apparent_place(ecl.lambda, ecl.beta, t);
        double theta = sidereal_time_at(t) * 15.0 + place.dLongitude;
        if (rising) {
            if (theta < 0) theta += 360.0;
            theta = std::fmod(theta, 360.0);
        }

        const double delta = eq.delta * kRadPerDeg;
        const double C = (cos_z - std::sin(delta) * std::sin(phi)) / (std::cos(delta) * std::cos(phi));
        if (C > 1) return kStaysBelow;
        if (C < -1) return kStaysAbove;

        const double H0 = std::acos(C) * kDegPerRad;
        double correction_deg;
        if (rising) {
            double a = eq.alpha - H0;
            if (a < 0) a += 360.0;
            correction_deg = a - theta;
        } else {
            correction_deg = (eq.alpha + H0) - std::fmod(theta, 360.0);
        }
        if (steps > 1) correction_deg = wrap_degrees_180(correction_deg);

        const double q = correction_deg * kSiderealToSolar / 15.0;  // solar hours
        change = q - previous;
        previous = q;
        t = t + q / 24.0;

        // Keep t in the day, three moves each way at most.
        if (forward_moves < 3 && backward_moves < 3) {
            if (t < day_start) {
                t = t + 1.0;
                ++forward_moves;
            }
            if (t > day_start + 1.0) {
                t = t - 1.0;
                ++backward_moves;
            }
        }
    }
    return t;
}

// Height of the body's centre above the threshold altitude -h0, degrees.
double height_above_threshold(const ObserverPlace& place, Body body, double t, double h0) {
    const EclipticPlace ecl = body_place(body, t);
    const EquatorialPlace eq = apparent_place(ecl.lambda, ecl.beta, t);
    const double theta = sidereal_time_at(t) * 15.0 + place.dLongitude;
    return equatorial_to_horizontal(eq.alpha, eq.delta, theta, place).altitude + h0;
}

// For sampling a day: nutation and obliquity held at the day's start and the sidereal
// angle advanced at its mean rate, which moves the height by far less than a second of
// arc; only the crossings found are bisected with the full computation.
struct SamplingFrame {
    ObserverPlace place;
    double d0;
    double nutation;   // degrees
    double obliquity;  // degrees
    double theta0;     // local sidereal angle at d0, degrees
};

double sampled_height(Body body, double t, double h0, const SamplingFrame& f) {
    const EclipticPlace ecl = body_place(body, t);
    const EquatorialPlace eq = ecliptic_to_equatorial(ecl.lambda + f.nutation, ecl.beta, f.obliquity);
    const double theta = f.theta0 + (t - f.d0) * 360.98564736629;
    return equatorial_to_horizontal(eq.alpha, eq.delta, theta, f.place).altitude + h0;
}

// The instant within (a, b] at which the height changes sign, halving the interval
// down to well under a second; NaN when the full computation sees no change there.
double bisect_crossing(const ObserverPlace& place, Body body, double h0, double a, double b) {
    double height_a = height_above_threshold(place, body, a, h0);
    if ((height_a >= 0) == (height_above_threshold(place, body, b, h0) >= 0)) return NAN;
    for (int i = 0; i < 40 && b - a > 1e-7; ++i) {
        const double mid = 0.5 * (a + b);
        const double height = height_above_threshold(place, body, mid, h0);
        if ((height >= 0) == (height_a >= 0)) {
            a = mid;
            height_a = height;
        } else {
            b = mid;
        }
    }
    return b;
}

// The instant of the least (sign +1) or the greatest (sign -1) height within [a, b],
// by golden-section search down to a second.
double turn_of_height(const ObserverPlace& place, Body body, double h0, double a, double b,
                      double sign) {
    const double r = 0.6180339887498949;
    double x1 = b - r * (b - a), x2 = a + r * (b - a);
    double f1 = sign * height_above_threshold(place, body, x1, h0);
    double f2 = sign * height_above_threshold(place, body, x2, h0);
    while (b - a > 1e-5) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - r * (b - a);
            f1 = sign * height_above_threshold(place, body, x1, h0);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + r * (b - a);
            f2 = sign * height_above_threshold(place, body, x2, h0);
        }
    }
    return 0.5 * (a + b);
}

DateRecord shifted_day(const DateRecord& day_start, double days) {
    DateRecord shifted = day_start;
    shifted.day += days;
    normalise_date(shifted);
    return shifted;
}

}  // namespace

double rise_set_threshold(Body body, double d) {
    // Dip of the horizon for the observer's height (zero at ground level).
    const double k = kEarthRadiusKm / (kEarthRadiusKm + std::fabs(kObserverHeightKm));
    double dip = std::asin(std::sqrt(1.0 - k * k)) * kDegPerRad;
    if (kObserverHeightKm < 0) dip = -dip;
    double h0 = kHorizontalRefraction + dip;
    if (body == kMoon) {
        const double parallax = moon_parallax(d);
        const double semi_diameter =
            std::asin(0.272493 * std::sin(parallax * kRadPerDeg)) * kDegPerRad;
        h0 = h0 + semi_diameter - parallax;
    } else {
        // Semi-diameter minus parallax, from their values at 1 AU in arcseconds.
        const double r = sun_distance(d);
        h0 = h0 + (961.18 / r) / 3600.0 - (8.794 / r) / 3600.0;
    }
    return h0;
}

RiseSet iterate_rise_set(const DateRecord& start, const ObserverPlace& place, Body body,
                         double h0) {
    DateRecord work = start;
    work.sidereal = 0.0;
    normalise_date(work);
    const double d_s = days_since_j2000(work);
    const double z = 90.0 + h0;
    return {iterate_event(d_s, place, body, z, true), iterate_event(d_s, place, body, z, false)};
}

RiseSet scan_rise_set(const DateRecord& day_start, const ObserverPlace& place, Body body) {
    const double d0 = days_since_j2000(day_start);
    const double h0 = rise_set_threshold(body, d0);
    RiseSet found = {kNoCrossing, kNoCrossing};
    const SamplingFrame frame = {place, d0, nutation_in_longitude(d0) / 3600.0, true_obliquity(d0),
                                 sidereal_time_at(d0) * 15.0 + place.dLongitude};
    double t = d0;
    double height = sampled_height(body, t, h0, frame);
    for (int i = 1; i <= kScanSamples; ++i) {
        const double next_t = d0 + static_cast<double>(i) / kScanSamples;
        const double next_height = sampled_height(body, next_t, h0, frame);
        const bool rising = height < 0 && next_height >= 0;
        const bool setting = height >= 0 && next_height < 0;
        // A crossing at the very end of the day belongs to the next one.
        if ((rising && found.rise == kNoCrossing) || (setting && found.set == kNoCrossing)) {
            const double at = bisect_crossing(place, body, h0, t, next_t);
            if (at < d0 + 1.0) (rising ? found.rise : found.set) = at;
        }
        t = next_t;
        height = next_height;
    }
    return found;
}

DayCrossings scan_day_crossings(const DateRecord& day_start, const ObserverPlace& place,
                                Body body) {
    // A turn hides a pair of crossings between two samples only when it comes this close
    // to the threshold (degrees): the height changes far less than that within a sample.
    constexpr double kNearThreshold = 0.5;
    constexpr double kStep = 1.0 / kScanSamples;
    const double d0 = days_since_j2000(day_start);
    const double h0 = rise_set_threshold(body, d0);
    const SamplingFrame frame = {place, d0, nutation_in_longitude(d0) / 3600.0, true_obliquity(d0),
                                 sidereal_time_at(d0) * 15.0 + place.dLongitude};
    DayCrossings found = {};
    found.up_at_start = height_above_threshold(place, body, d0, h0) >= 0;
    auto add = [&](double at, bool rising) {
        if (!(at >= d0 && at < d0 + 1.0) || found.count == kMaxDayCrossings) return;
        found.at[found.count] = at;
        found.rising[found.count] = rising;
        ++found.count;
    };

    // From one sample before the day to one after, so that a turn at midnight is seen.
    double previous = sampled_height(body, d0 - kStep, h0, frame);
    double height = sampled_height(body, d0, h0, frame);
    for (int i = 0; i <= kScanSamples; ++i) {
        const double t = d0 + static_cast<double>(i) / kScanSamples;
        const double next = sampled_height(body, t + kStep, h0, frame);
        const bool low_turn = height >= 0 && height < kNearThreshold && height < previous &&
                              height <= next;
        const bool high_turn = height < 0 && height > -kNearThreshold && height > previous &&
                               height >= next;
        if (low_turn || high_turn) {
            const double turn = turn_of_height(place, body, h0, t - kStep, t + kStep,
                                               low_turn ? 1.0 : -1.0);
            const double at_turn = height_above_threshold(place, body, turn, h0);
            if ((at_turn >= 0) != (height >= 0)) {
                add(bisect_crossing(place, body, h0, t - kStep, turn), high_turn);
                add(bisect_crossing(place, body, h0, turn, t + kStep), low_turn);
            }
        } else if ((height >= 0) != (next >= 0)) {
            add(bisect_crossing(place, body, h0, t, t + kStep), height < 0);
        }
        previous = height;
        height = next;
    }
    return found;
}

RiseSet find_rise_set(const DateRecord& day_start, const ObserverPlace& place, Body body,
                      bool check_day) {
    const double d0 = days_since_j2000(day_start);
    const double h0 = rise_set_threshold(body, d0);

    RiseSet found = iterate_rise_set(day_start, place, body, h0);
    RiseSet first = found;
    // Codes order like day counts: -4e100 before every day, +4e100 after.
    if (found.rise < d0 || found.set < d0) {
        const RiseSet next = iterate_rise_set(shifted_day(day_start, 1.0), place, body, h0);
        found.rise = next.rise < d0 + 1.0 ? next.rise : first.rise;
        found.set = next.set < d0 + 1.0 ? next.set : first.set;
        first = found;
    }
    if (found.rise >= d0 + 1.0 || found.set >= d0 + 1.0) {
        const RiseSet previous = iterate_rise_set(shifted_day(day_start, -1.0), place, body, h0);
        found.rise = previous.rise >= d0 ? previous.rise : first.rise;
        found.set = previous.set >= d0 ? previous.set : first.set;
    }
    if (check_day) {
        if (found.rise < d0 || found.rise > d0 + 1.0) found.rise = kRiseOffDay;
        if (found.set < d0 || found.set > d0 + 1.0) found.set = kSetOffDay;
    }
    return found;
}
