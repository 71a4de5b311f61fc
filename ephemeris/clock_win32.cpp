// The saver's clock: UTC from the system clock, the offset from the Windows time zone.
#include "ephemeris.h"

#include <windows.h>

#include <ctime>

void read_clock(DateRecord& ut, double& offset_hours) {
    const __time64_t now = _time64(nullptr);
    std::tm utc = {}, local = {};
    _gmtime64_s(&utc, &now);
    // The C library's view of the same second, only for whether daylight saving is on.
    _localtime64_s(&local, &now);
    ut.year = utc.tm_year + 1900;
    ut.month = utc.tm_mon + 1;
    ut.day = utc.tm_mday;
    ut.hour = utc.tm_hour;
    ut.minute = utc.tm_min;
    ut.second = utc.tm_sec;

    TIME_ZONE_INFORMATION zone = {};
    GetTimeZoneInformation(&zone);
    const long bias = local.tm_isdst > 0 ? zone.Bias + zone.DaylightBias
                                         : zone.Bias + zone.StandardBias;
    offset_hours = -static_cast<double>(bias) / 60.0;
}
