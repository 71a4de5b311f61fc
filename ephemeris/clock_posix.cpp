// The clock of the native build (tools and tests on Linux): the same fields as the
// Windows reader, with the offset from the C library's zone.
#include "ephemeris.h"

#include <ctime>

void read_clock(DateRecord& ut, double& offset_hours) {
    const std::time_t now = std::time(nullptr);
    std::tm utc = {}, local = {};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);  // the same second: its offset includes daylight saving
    ut.year = utc.tm_year + 1900;
    ut.month = utc.tm_mon + 1;
    ut.day = utc.tm_mday;
    ut.hour = utc.tm_hour;
    ut.minute = utc.tm_min;
    ut.second = utc.tm_sec;
    offset_hours = static_cast<double>(local.tm_gmtoff) / 3600.0;
}
