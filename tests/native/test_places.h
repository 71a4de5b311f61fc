// Helpers shared by the ephemeris tests.
#pragma once

#include "ephemeris.h"

#include <gtest/gtest.h>

// Sets the observer's place for one test and puts the previous one back.
class ScopedPlace {
public:
    ScopedPlace(double latitude, double longitude) : saved_(gObserver) {
        gObserver = {latitude, longitude};
    }
    ~ScopedPlace() { gObserver = saved_; }

private:
    ObserverPlace saved_;
};

// Sets the process-wide UTC offset for one scope and puts the previous one back, also
// when an ASSERT leaves the test early.
class ScopedOffset {
public:
    explicit ScopedOffset(double hours) : saved_(local_offset_hours) {
        local_offset_hours = hours;
    }
    ~ScopedOffset() { local_offset_hours = saved_; }
    ScopedOffset(const ScopedOffset&) = delete;
    ScopedOffset& operator=(const ScopedOffset&) = delete;

private:
    double saved_;
};

// Geocentric apparent altitude of a body at day count t, as the search sees it.
inline double apparent_altitude(Body body, double t) {
    const double lambda = body == kMoon ? moon_longitude(t) : sun_longitude(t);
    const double beta = body == kMoon ? moon_latitude(t) : 0.0;
    const EquatorialPlace eq = apparent_place(lambda, beta, t);
    const double theta = sidereal_time_at(t) * 15.0 + gObserver.dLongitude;
    return equatorial_to_horizontal(eq.alpha, eq.delta, theta).altitude;
}
