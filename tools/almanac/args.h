// Command line of corvelle-almanac:
//   corvelle-almanac [--lat DEG] [--lon DEG] [--utc YYYY-MM-DDTHH:MM:SS] [--offset HOURS] [--json]
//   corvelle-almanac --help | --version
#pragma once

#include <string>

struct AlmanacArgs {
    bool has_latitude = false;
    double latitude = 0.0;     // [-90, 90]
    bool has_longitude = false;
    double longitude = 0.0;    // [-180, 180]
    bool has_utc = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // 1901..2099
    bool has_offset = false;
    double offset_hours = 0.0; // [-14, 14]
    bool json = false;
    bool help = false;
    bool version = false;
};

// Fills args from argv[1..argc-1]. On a bad argument returns false with a one-line
// message in error; args is then unspecified.
bool parse_almanac_args(int argc, const char* const* argv, AlmanacArgs& args, std::string& error);

extern const char* const kAlmanacUsage;
