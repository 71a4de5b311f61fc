/*
 * Writes each panel value into the caller's buffer with snprintf, so text longer than `size` is
 * cut, and returns that buffer so a call can be passed straight to the text drawing. Values that
 * cannot be shown become "--", and every rounding goes through round_half_up on a whole count of
 * minutes, seconds or percent.
 */
#include "panel_format.h"

#include "ephemeris.h"

#include <cmath>
#include <cstdio>

namespace {

void write_dashes(char* buffer, std::size_t size) { std::snprintf(buffer, size, "--"); }

// Splits a whole number of minutes into hours and minutes without wrapping at a day: 1439 gives
// "23:59" and 1440 gives "24:00".
void write_minutes(long long total, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "%02d:%02d", static_cast<int>(total / 60),
                  static_cast<int>(total % 60));
}

}  // namespace

char* format_time_hm(double hours, char* buffer, std::size_t size) {
    if (is_rise_set_marker(hours)) {
        write_dashes(buffer, size);
    } else {
        // 7.5 hours gives 450 minutes, which prints as "07:30".
        write_minutes(round_half_up(hours * 60.0), buffer, size);
    }
    return buffer;
}

char* format_angle_dms(double degrees, char* buffer, std::size_t size) {
    // Any finite angle the panel shows lies within a turn; the bound keeps the
    // integer conversion defined for anything else.
    if (!(std::fabs(degrees) <= 1e6)) {
        write_dashes(buffer, size);
        return buffer;
    }
    // The angle is rounded once, as whole seconds of its magnitude. For example, -0.5 degrees
    // gives 1800 seconds: 0 degrees, 30 minutes and 0 seconds. Whole degrees wrap at 360.
    const long long s = round_half_up(std::fabs(degrees) * 3600.0);
    const int whole = static_cast<int>((s / 3600) % 360);
    const int minutes = static_cast<int>((s / 60) % 60);
    const int seconds = static_cast<int>(s % 60);
    // An int zero has no sign, so a negative angle under one degree takes this branch to keep its
    // minus.
    if (degrees < 0 && whole == 0) {
        std::snprintf(buffer, size, "-00\xB0 %02d' %02d\"", minutes, seconds);
    } else {
        std::snprintf(buffer, size, "%02d\xB0 %02d' %02d\"", degrees < 0 ? -whole : whole,
                      minutes, seconds);
    }
    return buffer;
}

char* format_day_length(double sun_up_hours, char* buffer, std::size_t size) {
    if (sun_up_hours >= 0.0 && sun_up_hours <= 24.0) {
        write_minutes(round_half_up(sun_up_hours * 60.0), buffer, size);
    } else {
        write_dashes(buffer, size);
    }
    return buffer;
}

char* format_phase(const char* name, double illuminated, char* buffer, std::size_t size) {
    // NaN and negative fractions become 0 and values above 1 become 1, so the percentage always
    // lies in 0..100.
    if (!(illuminated >= 0.0)) illuminated = 0.0;
    if (illuminated > 1.0) illuminated = 1.0;
    std::snprintf(buffer, size, "%s, %d %%", name,
                  static_cast<int>(round_half_up(illuminated * 100.0)));
    return buffer;
}
