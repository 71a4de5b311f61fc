// Day counts, calendar normalisation and clock text.
#include "ephemeris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// One row of the day-count table: a calendar record, the day count it must give, and a label that
// names the row when it fails.
struct DayCountCase {
    DateRecord date;
    double expected;
    const char* source;
};

TEST(DaysSinceJ2000, MatchesJulianDates) {
    // Julian dates of well-known instants (JD - 2451545.0).
    const DayCountCase cases[] = {
        {{2000, 1, 1, 12, 0, 0, 0}, 0.0, "J2000.0"},
        {{2000, 1, 1, 0, 0, 0, 0}, -0.5, "2000-01-01 0h"},
        {{2001, 1, 1, 0, 0, 0, 0}, 365.5, "2001-01-01 0h"},
        {{2006, 1, 1, 0, 0, 0, 0}, 2191.5, "2006-01-01 0h"},
        {{1957, 10, 4, 19, 26, 24, 0}, 2436116.31 - 2451545.0, "Sputnik 1, JD 2436116.31"},
        {{1901, 1, 1, 0, 0, 0, 0}, 2415385.5 - 2451545.0, "1901-01-01, JD 2415385.5"},
        {{2099, 12, 31, 0, 0, 0, 0}, 2488068.5 - 2451545.0, "2099-12-31, JD 2488068.5"},
        {{1582, 10, 15, 0, 0, 0, 0}, 2299171.0 - 2451545.0 - 0.5, "threshold stays Julian"},
        {{1582, 10, 16, 0, 0, 0, 0}, 2299162.0 - 2451545.0 - 0.5, "first Gregorian count"},
        // Out-of-range fields are taken linearly.
        {{2000, 1, 1, 36, 0, 0, 0}, 1.0, "hour 36"},
        {{2000, 1, 0.5, 0, 0, 0, 0}, -1.0, "fractional day"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A 1e-9 day tolerance is about 86 microseconds. For example, the Sputnik row's 19:26:24
        // is 0.81 of a day past midnight, so its JD fraction .31 must come out far closer than a
        // second.
        EXPECT_NEAR(days_since_j2000(c.date), c.expected, 1e-9);
    }
}

// Pairs an out-of-range record with the record normalise_date must turn it into; both name the
// same instant.
struct NormaliseCase {
    DateRecord in;
    DateRecord out;
    const char* what;
};

TEST(NormaliseDate, BringsEveryFieldIntoRange) {
    // Checks for the longer rows: "four cycles on" is day 1 + 5844 + 59. Since 1461 days is four
    // years with one leap day, 5844 days after 2000-01-01 is 2016-01-01, and 59 more days reach 29
    // February. "cycles back" goes 4383 days to 1988-01-01 and one more to 1987-12-31. Day -365 of
    // 2000 is 366 days before 1 January, past all 365 days of 1999, so it lands on 1998-12-31.
    const NormaliseCase cases[] = {
        {{2006, 1, 32, 0, 0, 0, 0}, {2006, 2, 1, 0, 0, 0, 0}, "day 32"},
        {{2006, 3, 1, -3, 0, 0, 0}, {2006, 2, 28, 21, 0, 0, 0}, "hour -3"},
        {{2006, 3, 0, 0, 0, 0, 0}, {2006, 2, 28, 0, 0, 0, 0}, "day 0"},
        {{2004, 2, 29, 0, 0, 0, 0}, {2004, 2, 29, 0, 0, 0, 0}, "leap day stays"},
        {{2005, 2, 29, 0, 0, 0, 0}, {2005, 3, 1, 0, 0, 0, 0}, "no leap day in 2005"},
        {{2006, 5, 10, 12, 10, -30, 0}, {2006, 5, 10, 12, 9, 30, 0}, "second -30"},
        {{2006, 5, 10, 12, 10, 60, 0}, {2006, 5, 10, 12, 11, 0, 0}, "second 60"},
        {{2006, 12, 31, 23, 59, 60, 0}, {2007, 1, 1, 0, 0, 0, 0}, "carry into the new year"},
        {{2006, 1, 1, -0.5, 0, 0, 0}, {2005, 12, 31, 23, 30, 0, 0}, "fraction of a negative hour"},
        {{2006, 1, 1.75, 0, 0, 0, 0}, {2006, 1, 1, 18, 0, 0, 0}, "fraction of a day"},
        {{2000, 1, 1, 0, 0, 0, 0}, {2000, 1, 1, 0, 0, 0, 0}, "already normal"},
        {{2000, 1, 1 + 4 * 1461 + 59, 0, 0, 0, 0}, {2016, 2, 29, 0, 0, 0, 0}, "four cycles on"},
        {{2000, 1, 1 - 3 * 1461 - 1, 0, 0, 0, 0}, {1987, 12, 31, 0, 0, 0, 0}, "cycles back"},
        {{2000, 1, -365, 0, 0, 0, 0}, {1998, 12, 31, 0, 0, 0, 0}, "a whole year back"},
        {{2008, 13 - 12, 366, 0, 0, 0, 0}, {2008, 12, 31, 0, 0, 0, 0}, "day 366 of a leap year"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DateRecord d = c.in;
        // A positive return means the record was accepted; refusal is -1, as the next test shows.
        EXPECT_GT(normalise_date(d), 0);
        EXPECT_DOUBLE_EQ(d.year, c.out.year);
        EXPECT_DOUBLE_EQ(d.month, c.out.month);
        EXPECT_DOUBLE_EQ(d.day, c.out.day);
        // Time fields take a tolerance because carrying fractions such as -0.5 hour or 0.75 day
        // leaves rounding error, while year, month and day must come out as exact whole values.
        EXPECT_NEAR(d.hour, c.out.hour, 1e-9);
        EXPECT_NEAR(d.minute, c.out.minute, 1e-9);
        EXPECT_NEAR(d.second, c.out.second, 1e-6);
        // Normalising never moves the instant.
        EXPECT_NEAR(days_since_j2000(d), days_since_j2000(c.in), 1e-9);
    }
}

// Day and time fields carry, but a month outside 1..12 is refused rather than rolled into the
// year, and so is any NaN or infinite field.
TEST(NormaliseDate, RejectsBadMonthsAndNonFiniteFields) {
    DateRecord thirteen = {2006, 13, 1, 0, 0, 0, 0};
    EXPECT_EQ(normalise_date(thirteen), -1);
    DateRecord zero = {2006, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(normalise_date(zero), -1);
    DateRecord nan_day = {2006, 1, NAN, 0, 0, 0, 0};
    EXPECT_EQ(normalise_date(nan_day), -1);
    DateRecord inf_hour = {2006, 1, 1, INFINITY, 0, 0, 0};
    EXPECT_EQ(normalise_date(inf_hour), -1);
}

TEST(DateFromDays, InvertsTheDayCount) {
    DateRecord d = {};
    date_from_days(0.0, d);
    EXPECT_EQ(d.year, 2000);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_NEAR(d.hour, 12, 1e-9);
    // -0.25 day from noon of 2000-01-01 is 06:00 on the same day.
    date_from_days(-0.25, d);
    EXPECT_EQ(d.day, 1);
    EXPECT_NEAR(d.hour, 6, 1e-9);
    // Round trip across the whole range, at odd times of day.
    for (double x = -36160.3; x < 36500.0; x += 97.137) {
        // The loop covers about 99 years each side of J2000.0 in roughly 690 steps of 97.137 days,
        // a step that lands on a different time of day each time; each result must map back to x
        // within 1e-8 day and keep its hour in [0, 24).
        date_from_days(x, d);
        EXPECT_NEAR(days_since_j2000(d), x, 1e-8) << x;
        EXPECT_GE(d.hour, 0);
        EXPECT_LT(d.hour, 24);
    }
}

TEST(LocalDayStart, IsLocalMidnightInUT) {
    // With a zone 3 hours ahead of UT, local midnight of 10 June 2006 is 21:00 UT on 9 June.
    const DateRecord start = local_day_start(2006, 6, 10, 3.0);
    // Only the instant is compared here, because the returned fields need not be in range; the
    // fields are checked on a normalised copy below.
    EXPECT_NEAR(days_since_j2000(start), days_since_j2000({2006, 6, 9, 21, 0, 0, 0}), 1e-12);
    DateRecord normalised = start;
    normalise_date(normalised);
    EXPECT_EQ(normalised.day, 9);
    EXPECT_EQ(normalised.hour, 21);
    EXPECT_NEAR(days_since_j2000(normalised), days_since_j2000(start), 1e-12);
}

// Minutes are rounded half up from the hour value, so 5.999 h = 359.94 min shows 06:00, and 7 h
// 30.5 min shows 07:31. Hours past 24 are not wrapped, so 30.5 shows 30:30. Negative and NaN input
// show 00:00, and 1e200 is held to 99999:00.
TEST(FormatClock, RoundsMinutesHalfUpAndNeverShowsANegativeTime) {
    const struct {
        double hours;
        const char* text;
    } cases[] = {
        {5.999, "06:00"}, {0.0, "00:00"},  {30.5, "30:30"},  {23.999999, "24:00"},
        {12.25, "12:15"}, {-0.17, "00:00"}, {-5.5, "00:00"}, {NAN, "00:00"},
        {7.0 + 30.5 / 60, "07:31"}, {7.0 + 30.49 / 60, "07:30"}, {6.0 + 36.7 / 60, "06:37"},
        {1e200, "99999:00"},
    };
    for (const auto& c : cases) {
        char buffer[kClockTextSize];
        EXPECT_STREQ(format_clock(buffer, sizeof buffer, c.hours), c.text) << c.hours;
    }
    // A 3-byte buffer holds two characters and the terminator, so the text is cut to "12".
    char tiny[3];
    EXPECT_STREQ(format_clock(tiny, sizeof tiny, 12.5), "12");  // cut, never overrun
}

// Halves round toward positive infinity, so 2.5 gives 3 and -2.5 gives -2. NaN gives 0, and
// results stay within plus or minus 10^15, so 1e300 and -infinity give those bounds.
TEST(RoundHalfUp, HalvesGoUpAndEveryInputGivesADefinedNumber) {
    const struct {
        double value;
        long long rounded;
    } cases[] = {
        {2.5, 3},      {-2.5, -2},  {2.4999999, 2}, {-2.5000001, -3}, {0.0, 0},
        {-0.0, 0},     {86399.5, 86400}, {NAN, 0},  {1e300, 1000000000000000LL},
        {-INFINITY, -1000000000000000LL},
    };
    for (const auto& c : cases) EXPECT_EQ(round_half_up(c.value), c.rounded) << c.value;
}

}  // namespace
