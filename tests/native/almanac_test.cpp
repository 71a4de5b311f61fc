// The almanac record: values, markers, the local day, the kept day and a sweep over
// the whole range of places and dates.
#include "ephemeris.h"
#include "test_places.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

DateRecord utc_of_local(double y, double mo, double d, double local_hour, double offset) {
    DateRecord r = {y, mo, d, local_hour - offset, 0, 0, 0};
    normalise_date(r);
    return r;
}

Almanac fresh_almanac(const DateRecord& utc, const Observer& observer) {
    forget_almanac_day();
    update_almanac_at(utc, observer);
    return gAlmanac;
}

bool is_time_or_marker(double v) {
    return (v >= 0 && v < 24) || v == kBeforeDay || v == kAfterDay;
}

TEST(Almanac, MoscowInJuneAtNoon) {
    const Observer moscow = {{55.0, 37.0}, 3.0};
    const Almanac a = fresh_almanac(utc_of_local(2006, 6, 10, 12.0, 3.0), moscow);
    EXPECT_NEAR(a.sun_rise, 3.75, 0.25);
    EXPECT_NEAR(a.sun_set, 21.15, 0.25);
    EXPECT_GT(a.sun_altitude, 50);
    EXPECT_NEAR(a.sun_azimuth, 0, 15);  // near the south at local noon
    EXPECT_TRUE(is_time_or_marker(a.moon_rise));
    EXPECT_TRUE(is_time_or_marker(a.moon_set));
    EXPECT_EQ(a.sun_sign, 2);  // Gemini
    EXPECT_GE(a.lunar_day_number, 1);
    EXPECT_GT(std::strlen(a.lunar_day_text), 0u);

    // The rising in the record is the day's search measured from local midnight.
    const DateRecord start = local_day_start(2006, 6, 10, 3.0);
    const RiseSet rs = find_rise_set(start, moscow.place, kSun, false);
    EXPECT_DOUBLE_EQ(a.sun_rise, (rs.rise - days_since_j2000(start)) * 24);
}

TEST(Almanac, HalfPastMidnightBelongsToTheNewDate) {
    const Observer moscow = {{55.0, 37.0}, 3.0};
    const Almanac night = fresh_almanac(utc_of_local(2006, 6, 11, 0.5, 3.0), moscow);
    const Almanac noon = fresh_almanac(utc_of_local(2006, 6, 11, 12.0, 3.0), moscow);
    const Almanac day_before = fresh_almanac(utc_of_local(2006, 6, 10, 12.0, 3.0), moscow);
    EXPECT_EQ(night.sun_rise, noon.sun_rise);
    EXPECT_EQ(night.moon_rise, noon.moon_rise);
    EXPECT_NE(night.sun_rise, day_before.sun_rise);
    // The record names the day its times are for, the local date, whichever the UTC date is.
    EXPECT_EQ(night.day_year * 10000 + night.day_month * 100 + night.day_day, 20060611);
    EXPECT_EQ(day_before.day_year * 10000 + day_before.day_month * 100 + day_before.day_day, 20060610);
    const Almanac west = fresh_almanac(utc_of_local(2026, 12, 31, 23.99, -4.0), {{-33.45, -70.67}, -4.0});
    EXPECT_EQ(west.day_year * 10000 + west.day_month * 100 + west.day_day, 20261231);
}

TEST(Almanac, PolarDayAndNightAreMarkers) {
    const Observer north = {{70.0, 25.0}, 2.0};
    const Almanac summer = fresh_almanac(utc_of_local(2006, 6, 21, 12.0, 2.0), north);
    EXPECT_EQ(summer.sun_rise, kAfterDay);
    EXPECT_EQ(summer.sun_set, kAfterDay);
    EXPECT_GT(summer.sun_altitude, 0);
    const Almanac winter = fresh_almanac(utc_of_local(2006, 12, 21, 12.0, 2.0), north);
    EXPECT_EQ(winter.sun_rise, kBeforeDay);
    EXPECT_EQ(winter.sun_set, kBeforeDay);
    EXPECT_LT(winter.sun_altitude, 0);
}

// On the first day of a polar day (or night) the neighbouring day still has its
// events; the day's own code must win, or the panel would show a stray time instead
// of a day of 24 hours. Only a crossing within the day itself (the Sun dipping below
// the horizon for minutes after midnight) may take the marker's place.
TEST(Almanac, FirstDayOfPolarDayAndNightKeepsItsMarkers) {
    for (double lat : {67.5, 68.5, 69.6, -67.5, -69.6}) {
        const Observer observer = {{lat, 15.0}, 1.0};
        int switches = 0;
        bool previous_had_events = true;
        for (int day = 0; day < 366; ++day) {
            DateRecord start = local_day_start(2007, 1, 1 + day, 1.0);
            normalise_date(start);
            const DateRecord day_start = local_day_start(start.year, start.month, start.day, 1.0);
            const RiseSet own = find_rise_set(day_start, observer.place, kSun, false);
            const bool polar = is_rise_set_marker(own.rise) && is_rise_set_marker(own.set);
            if (polar && previous_had_events) {
                ++switches;
                const Almanac a =
                    fresh_almanac(utc_of_local(start.year, start.month, start.day, 12.0, 1.0),
                                  observer);
                const double marker = own.rise > 0 ? kAfterDay : kBeforeDay;
                const double d0 = days_since_j2000(day_start);
                const double h0 = rise_set_threshold(kSun, d0);
                for (double shown : {a.sun_rise, a.sun_set}) {
                    if (shown == marker) continue;
                    ASSERT_GE(shown, 0.0) << lat << " day " << day;
                    ASSERT_LT(shown, 24.0) << lat << " day " << day;
                    EXPECT_NEAR(apparent_altitude(kSun, d0 + shown / 24, observer.place), -h0,
                                1e-3)
                        << lat << " day " << day;
                }
            }
            previous_had_events = !polar;
        }
        EXPECT_GE(switches, 2) << lat;  // the polar day and the polar night begin
    }
}

TEST(Almanac, AzimuthIsSignedFromTheSouth) {
    // Over a day the Moon passes east (-90), south (0) and west (+90).
    const Observer observer = {{10.0, 0.0}, 0.0};
    double min_az = 0, max_az = 0;
    for (int h = 0; h < 48; ++h) {
        const Almanac a = fresh_almanac({2024, 4, 20, h / 2.0, 0, 0, 0}, observer);
        ASSERT_GT(a.moon_azimuth, -180);
        ASSERT_LE(a.moon_azimuth, 180);
        min_az = std::fmin(min_az, a.moon_azimuth);
        max_az = std::fmax(max_az, a.moon_azimuth);
    }
    EXPECT_LT(min_az, -80);
    EXPECT_GT(max_az, 80);
}

// Reykjavik, 2026-02-24: the iteration reports the Moon above all day, yet it sets at
// 06:37 and rises at 07:31; the crossing search finds both, and the lunar-day text shows
// the rise at the same minute as the panel.
TEST(Almanac, CrossingSearchFindsWhatTheIterationMisses) {
    const struct {
        double latitude, longitude, offset;
        int month, day;
        const char *rise, *set;
    } cases[] = {
        {64.15, -21.94, 0.0, 2, 24, "07:31", "06:37"},
        {62.03, 129.73, 9.0, 3, 11, "05:29", "06:20"},  // Yakutsk
    };
    for (const auto& c : cases) {
        const Observer observer = {{c.latitude, c.longitude}, c.offset};
        const DateRecord start = local_day_start(2026, c.month, c.day, c.offset);
        const RiseSet iterated = find_rise_set(start, observer.place, kMoon, false);
        // What the fallback is for: the iteration gives no event on the day.
        ASSERT_TRUE(is_rise_set_marker(iterated.rise) && is_rise_set_marker(iterated.set));

        const Almanac a =
            fresh_almanac(utc_of_local(2026, c.month, c.day, 12.0, c.offset), observer);
        char text[32];
        EXPECT_STREQ(format_clock(text, sizeof text, a.moon_rise), c.rise);
        EXPECT_STREQ(format_clock(text, sizeof text, a.moon_set), c.set);
        EXPECT_NE(std::strstr(a.lunar_day_text, (std::string("(") + c.rise + ")").c_str()), nullptr)
            << a.lunar_day_text;
        // At the instants found the Moon's centre stands on the threshold.
        const double d0 = days_since_j2000(start);
        const double h0 = rise_set_threshold(kMoon, d0);
        EXPECT_NEAR(apparent_altitude(kMoon, d0 + a.moon_rise / 24, observer.place), -h0, 1e-3);
        EXPECT_NEAR(apparent_altitude(kMoon, d0 + a.moon_set / 24, observer.place), -h0, 1e-3);
    }
}

// Wherever the iteration gives an event within the day, the almanac shows exactly it.
TEST(Almanac, ConvergedEventsStayAsTheIterationGivesThem) {
    for (double latitude : {55.75, 64.15, 69.0}) {
        const Observer observer = {{latitude, 37.6}, 3.0};
        int compared = 0;
        for (int day = 1; day <= 365; day += 4) {
            DateRecord start = local_day_start(2026, 1, day, 3.0);
            normalise_date(start);
            start = local_day_start(start.year, start.month, start.day, 3.0);
            const double d0 = days_since_j2000(start);
            const RiseSet own = find_rise_set(start, observer.place, kMoon, false);
            const Almanac a =
                fresh_almanac(utc_of_local(start.year, start.month, start.day, 15.0, 3.0),
                              observer);
            if (own.rise >= d0 && own.rise < d0 + 1) {
                EXPECT_EQ(a.moon_rise, (own.rise - d0) * 24) << latitude << " day " << day;
                ++compared;
            }
            if (own.set >= d0 && own.set < d0 + 1) {
                EXPECT_EQ(a.moon_set, (own.set - d0) * 24) << latitude << " day " << day;
            }
        }
        EXPECT_GT(compared, 40);
    }
}

void expect_same(const Almanac& a, const Almanac& b) {
    // Bit for bit: a kept day must give exactly what a fresh computation gives.
    EXPECT_EQ(std::memcmp(&a.moon_azimuth, &b.moon_azimuth, 9 * sizeof(double)), 0);
    EXPECT_STREQ(a.lunar_day_text, b.lunar_day_text);
    EXPECT_EQ(a.moon_sign, b.moon_sign);
    EXPECT_EQ(a.sun_sign, b.sun_sign);
    EXPECT_EQ(a.moon_illumination, b.moon_illumination);
    EXPECT_EQ(a.moon_phase, b.moon_phase);
    EXPECT_EQ(a.moon_north_turn, b.moon_north_turn);
    EXPECT_EQ(a.moon_libration_lon, b.moon_libration_lon);
    EXPECT_EQ(a.moon_libration_lat, b.moon_libration_lat);
    EXPECT_EQ(a.moon_diameter, b.moon_diameter);
    EXPECT_EQ(a.earth_lit_fraction, b.earth_lit_fraction);
}

TEST(Almanac, KeptDayGivesTheSameValuesAsAFreshOne) {
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> lat(-89.0, 89.0), lon(-180.0, 180.0);
    std::uniform_int_distribution<int> year(1902, 2098), month(1, 12), day(1, 28);
    const double offsets[] = {-12, -3.5, 0, 1, 3, 5.5, 9.75, 14};
    for (int place_index = 0; place_index < 12; ++place_index) {
        const double latitude = place_index == 0 ? 89.9 : lat(random);
        const Observer observer = {{latitude, lon(random)}, offsets[place_index % 8]};
        const DateRecord base = {double(year(random)), double(month(random)),
                                 double(day(random)), 0, 0, 0, 0};
        // Walk through two local days in uneven steps, crossing local midnight, then
        // change the offset within the same day.
        forget_almanac_day();
        for (double minutes = 0; minutes < 2 * 1440; minutes += 97.3) {
            DateRecord now = base;
            now.minute = std::floor(minutes);
            normalise_date(now);
            update_almanac_at(now, observer);
            const Almanac kept = gAlmanac;
            SCOPED_TRACE(testing::Message() << "lat " << latitude << " offset "
                                            << observer.offset_hours << " minute " << minutes);
            expect_same(kept, fresh_almanac(now, observer));
            update_almanac_at(now, observer);  // warm again after the fresh one
        }
        DateRecord now = base;
        now.hour = 11;
        Observer moved = observer;
        moved.offset_hours += 1.0;
        update_almanac_at(now, observer);
        update_almanac_at(now, moved);
        const Almanac moved_almanac = gAlmanac;
        expect_same(moved_almanac, fresh_almanac(now, moved));
        // And a change of place on the same day.
        Observer elsewhere = observer;
        elsewhere.place.dLongitude = elsewhere.place.dLongitude / 2;
        update_almanac_at(now, observer);
        update_almanac_at(now, elsewhere);
        const Almanac elsewhere_almanac = gAlmanac;
        expect_same(elsewhere_almanac, fresh_almanac(now, elsewhere));
    }
}

// No place on Earth and no day of the supported range may hang the computation or
// leave a field that is not a number. A coarse grid, dense at the poles and the polar
// circles, with instants near the range's ends.
TEST(AlmanacSweep, EveryPlaceAndDayGivesFiniteValues) {
    const double latitudes[] = {-90,  -89.99, -85, -78,  -70, -67.5, -66.8, -66.56, -66.3, -65,
                                -55,  -35,    -10, 0,    10,  35,    55,    65,     66.3,  66.56,
                                66.8, 67.5,   70,  78,   85,  89.99, 90};
    const double offsets[] = {-12, -5, 0, 3, 5.5, 9, 14};
    std::mt19937 random(1901);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    int evaluations = 0;
    for (size_t i = 0; i < sizeof latitudes / sizeof latitudes[0]; ++i) {
        for (int k = 0; k < 120; ++k) {
            // Dates from 1901-01-01 to 2099-12-31, moving through the seasons.
            const double d = days_since_j2000({1901, 1, 1, 0, 0, 0, 0}) +
                             (k * 605.3 + i * 37.7);
            DateRecord now = {};
            date_from_days(std::fmin(d, days_since_j2000({2099, 12, 31, 23, 59, 59, 0})), now);
            now.second = std::floor(now.second);
            const double offset = offsets[(i + k) % 7];
            const Observer observer = {{latitudes[i], k == 0 ? 180.0 : lon(random)}, offset};
            SCOPED_TRACE(testing::Message() << "lat " << latitudes[i] << " d " << d);
            const Almanac a = fresh_almanac(now, observer);
            ++evaluations;
            for (double v : {a.moon_azimuth, a.moon_altitude, a.sun_azimuth, a.sun_altitude}) {
                ASSERT_TRUE(std::isfinite(v));
            }
            EXPECT_TRUE(is_time_or_marker(a.moon_rise)) << a.moon_rise;
            EXPECT_TRUE(is_time_or_marker(a.moon_set)) << a.moon_set;
            EXPECT_TRUE(is_time_or_marker(a.sun_rise)) << a.sun_rise;
            EXPECT_TRUE(is_time_or_marker(a.sun_set)) << a.sun_set;
            EXPECT_TRUE(a.lunar_day_number >= 1 && a.lunar_day_number <= 31)
                << a.lunar_day_number;
            EXPECT_GE(a.moon_sign, 0);
            EXPECT_LE(a.moon_sign, 11);
            EXPECT_GE(a.sun_sign, 0);
            EXPECT_LE(a.sun_sign, 11);
            // The face and the size, the poles included (where the zenith is the axis).
            EXPECT_LE(std::fabs(a.moon_libration_lon), 9.2) << a.moon_libration_lon;
            EXPECT_LE(std::fabs(a.moon_libration_lat), 8.0) << a.moon_libration_lat;
            // From 406,700 km plus an Earth radius (the Moon at apogee under the observer's
            // feet) to 356,400 km less one (at perigee overhead).
            EXPECT_TRUE(a.moon_diameter > 28.9 && a.moon_diameter < 34.2) << a.moon_diameter;
            EXPECT_TRUE(a.earth_lit_fraction >= 0 && a.earth_lit_fraction <= 1)
                << a.earth_lit_fraction;
            const Vector3 light =
                light_direction(a.sun_azimuth, a.sun_altitude, a.moon_azimuth, a.moon_altitude);
            EXPECT_TRUE(std::isfinite(light.x) && std::isfinite(light.y) && std::isfinite(light.z));
        }
    }
    EXPECT_EQ(evaluations, 27 * 120);
}

// The range's ends, with offsets that carry the local date outside it.
TEST(AlmanacSweep, EndsOfTheRange) {
    const ObserverPlace sydney = {-33.9, 151.2};
    for (const auto& [when, offset] : {std::pair<DateRecord, double>{{1901, 1, 1, 0, 0, 0, 0}, -12},
                                       {{1901, 1, 1, 0, 0, 0, 0}, 14},
                                       {{2099, 12, 31, 23, 59, 59, 0}, 14},
                                       {{2099, 12, 31, 23, 59, 59, 0}, -12}}) {
        const Almanac a = fresh_almanac(when, {sydney, offset});
        EXPECT_TRUE(std::isfinite(a.moon_altitude));
        EXPECT_TRUE(is_time_or_marker(a.sun_rise));
        EXPECT_TRUE(is_time_or_marker(a.moon_rise));
        EXPECT_GE(a.lunar_day_number, 1);
    }
}

}  // namespace

namespace {

// At the edges of the polar day the Sun dips below the horizon for minutes around
// midnight, while the iteration, at the day's midday declination, finds it up all day.
// The Sun grazes the threshold there, so a hundredth of a degree in it moves a crossing
// by a minute: the almanac's threshold (0.575 deg of refraction) sits that much below
// the references' upper limb at -0 deg 34', hence the tolerance of two minutes and a half.
TEST(Almanac, SunCrossingsAtTheEdgesOfThePolarDay) {
    const struct {
        const char* place;
        double latitude, longitude, offset;
        int month, day;
        double set, rise;  // hours, NAN where the day has none
        double hours_up;
    } cases[] = {
        {"Murmansk", 68.97, 33.08, 3.0, 5, 21, 23.0 / 60, 1 + 4.0 / 60, 24 - 41.0 / 60},
        {"Murmansk", 68.97, 33.08, 3.0, 5, 20, 5.0 / 60, 1 + 23.0 / 60, 22.7},
        {"Tromso", 69.65, 18.96, 2.0, 5, 18, 0.5, 50.0 / 60, 24 - 20.0 / 60},
        {"Tromso", 69.65, 18.96, 1.0, 7, 25, 23 + 36.0 / 60, NAN, 23 + 36.0 / 60},
    };
    constexpr double kTolerance = 2.5 / 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.place << " " << c.month << "-" << c.day);
        const Observer observer = {{c.latitude, c.longitude}, c.offset};
        const Almanac a = fresh_almanac(utc_of_local(2026, c.month, c.day, 12.0, c.offset), observer);
        EXPECT_NEAR(a.sun_set, c.set, kTolerance);
        if (std::isnan(c.rise)) {
            EXPECT_TRUE(is_rise_set_marker(a.sun_rise)) << a.sun_rise;
        } else {
            EXPECT_NEAR(a.sun_rise, c.rise, kTolerance);
        }
        EXPECT_NEAR(a.sun_up_hours, c.hours_up, 2 * kTolerance);
        // The times found are crossings of the threshold.
        const double d0 = days_since_j2000(local_day_start(2026, c.month, c.day, c.offset));
        const double h0 = rise_set_threshold(kSun, d0);
        EXPECT_NEAR(apparent_altitude(kSun, d0 + a.sun_set / 24, observer.place), -h0, 1e-3);
    }
}

// The Sun's hours up within the day, summed over its spans, each from its ends on the
// minute as the panel shows them: an ordinary day gives the shown set minus the shown
// rise, a polar day 24 and a polar night 0, and a day on which the Sun sets and rises
// again around midnight the day less the dip.
TEST(Almanac, SunHoursUpSumEverySpanWithinTheDay) {
    const struct {
        double latitude, longitude, offset;
        int month, day;
        double hours_up;  // NAN: the shown set minus the shown rise
    } cases[] = {
        {55.75, 37.62, 3.0, 6, 21, NAN}, {-33.87, 151.21, 10.0, 6, 21, NAN},
        {0.0, 0.0, 0.0, 3, 20, NAN},     {70.0, 25.0, 2.0, 6, 21, 24.0},
        {70.0, 25.0, 2.0, 12, 21, 0.0},  {-70.0, 25.0, 2.0, 12, 21, 24.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.month << "-" << c.day);
        const Observer observer = {{c.latitude, c.longitude}, c.offset};
        const Almanac a = fresh_almanac(utc_of_local(2026, c.month, c.day, 12.0, c.offset), observer);
        if (std::isnan(c.hours_up)) {
            const double shown = static_cast<double>(round_half_up(a.sun_set * 60) -
                                                     round_half_up(a.sun_rise * 60)) / 60;
            EXPECT_EQ(a.sun_up_hours, shown);
        } else {
            EXPECT_EQ(a.sun_up_hours, c.hours_up);
        }
    }
    // Over a year at the polar circles the hours stay within the day, and wherever the
    // panel shows a sunrise before a sunset the day is exactly their difference.
    for (double lat : {66.0, 67.5, 68.97, 69.65, -68.0}) {
        for (int day = 0; day < 365; day += 3) {
            const Observer observer = {{lat, 20.0}, 1.0};
            const Almanac a = fresh_almanac(utc_of_local(2026, 1, 1 + day, 12.0, 1.0), observer);
            ASSERT_GE(a.sun_up_hours, 0.0) << lat << " day " << day;
            ASSERT_LE(a.sun_up_hours, 24.0) << lat << " day " << day;
            if (!is_rise_set_marker(a.sun_rise) && !is_rise_set_marker(a.sun_set) &&
                a.sun_rise < a.sun_set) {
                EXPECT_GE(a.sun_up_hours * 60 + 0.5,
                          round_half_up(a.sun_set * 60) - round_half_up(a.sun_rise * 60));
            }
        }
    }
}

}  // namespace
