// The panel's number formats, markers and day length.
#include "panel_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each helper formats into a stack buffer and copies the returned text into a std::string before
// the buffer goes out of scope.
std::string time_hm(double v) {
    char b[kPanelTextSize];
    return format_time_hm(v, b, sizeof b);
}

std::string dms(double v) {
    char b[kPanelTextSize];
    return format_angle_dms(v, b, sizeof b);
}

std::string day_length(double hours_up) {
    char b[kPanelTextSize];
    return format_day_length(hours_up, b, sizeof b);
}

TEST(FormatTimeHm, RoundsHalfUpAndHidesMarkers) {
    const struct {
        double hours;
        const char* text;
    } cases[] = {{5.5, "05:30"}, {5.9999, "06:00"}, {0.0, "00:00"},  {23.99, "23:59"},
                 {1e200, "--"},  {-1e200, "--"},    {4e100, "--"},   {NAN, "--"},
                 {INFINITY, "--"}, {12.0 + 0.5 / 60, "12:01"}};
    for (const auto& c : cases) EXPECT_EQ(time_hm(c.hours), c.text) << c.hours;
}

TEST(FormatAngleDms, DegreesMinutesSecondsWithTheSignKept) {
    const struct {
        double degrees;
        const char* text;
    } cases[] = {
        {55.5, "55\xB0 30' 00\""},     {0.000139, "00\xB0 00' 01\""},
        {-5.25, "-5\xB0 15' 00\""},    {-0.5, "-00\xB0 30' 00\""},
        {179.99999, "180\xB0 00' 00\""}, {359.9999999, "00\xB0 00' 00\""},
        {NAN, "--"},                   {1e200, "--"},
    };
    for (const auto& c : cases) EXPECT_EQ(dms(c.degrees), c.text) << c.degrees;
}

// The almanac sums the hours up (see the almanac's day-length tests); the panel
// prints them to the minute.
TEST(FormatDayLength, FromTheHoursUp) {
    const struct {
        double hours_up;
        const char* text;
    } cases[] = {
        {14.75, "14:45"},   {24.0, "24:00"}, {0.0, "00:00"},   {22.7, "22:42"},
        {23.0 + 59.5 / 60, "24:00"}, {1e200, "--"}, {-1e200, "--"}, {-0.5, "--"},
        {24.5, "--"},      {NAN, "--"},     {INFINITY, "--"},
    };
    for (const auto& c : cases) EXPECT_EQ(day_length(c.hours_up), c.text) << c.hours_up;
}

TEST(FormatPhase, NameAndPercentRoundedHalfUp) {
    const struct {
        double illuminated;
        const char* text;
    } cases[] = {{0.78, "Waxing gibbous, 78 %"}, {0.7849, "Waxing gibbous, 78 %"},
                 {0.785, "Waxing gibbous, 79 %"}, {0.0, "Waxing gibbous, 0 %"},
                 {1.0, "Waxing gibbous, 100 %"}, {1.2, "Waxing gibbous, 100 %"},
                 {NAN, "Waxing gibbous, 0 %"}};
    for (const auto& c : cases) {
        char b[64];
        EXPECT_STREQ(format_phase("Waxing gibbous", c.illuminated, b, sizeof b), c.text)
            << c.illuminated;
    }
}

}  // namespace
