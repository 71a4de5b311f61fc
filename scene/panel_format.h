// Number formats of the saver's panel: clock times, angles and the day length.
// Portable (no platform header), shared with the almanac tool.
#pragma once

#include <cstddef>

// Room for the longest text any of these writes, with its terminating zero.
constexpr std::size_t kPanelTextSize = 32;

// "%02d:%02d" of hours rounded half up to the minute; "--" for a rise/set marker
// (is_rise_set_marker: beyond 1e100 or not a number).
char* format_time_hm(double hours, char* buffer, std::size_t size);

// "%02d° %02d' %02d\"" with the degree sign as byte 176 (code page 1251), seconds
// rounded half up. The degrees carry the sign of the angle, also when they are zero
// ("-00° 30' 00\""). "--" for a value that is not a finite angle.
char* format_angle_dms(double degrees, char* buffer, std::size_t size);

// The Sun's day length from the almanac's hours up (Almanac::sun_up_hours) rounded to
// the minute: 24:00 when the Sun stays up, 00:00 when it stays down; "--" for a value
// outside 0..24 or not a number.
char* format_day_length(double sun_up_hours, char* buffer, std::size_t size);

// The phase row's value: "%s, %d %%" of the phase's name and the illuminated fraction
// as a percentage rounded half up (a fraction outside 0..1 is held to it).
char* format_phase(const char* name, double illuminated, char* buffer, std::size_t size);
