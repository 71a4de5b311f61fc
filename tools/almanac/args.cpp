/*
 * Turns corvelle-almanac's command line into AlmanacArgs and holds the usage text printed for
 * --help and after errors. parse_almanac_args walks argv once: --json, --help or -h and --version
 * only set flags, while --lat, --lon, --utc and --offset consume the next argument, which
 * parse_utc or parse_number checks for form before its range is checked and the matching has_ flag
 * set. The first bad argument ends the walk with a one-line message. A repeated option overwrites
 * its earlier value.
 */
#include "args.h"

#include "ephemeris.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Printed as it is by main for --help and, after the error line, for every parse failure; the
// ranges it gives for --utc and --offset are the ones parse_almanac_args enforces.
const char* const kAlmanacUsage =
    "usage: corvelle-almanac [--lat DEG] [--lon DEG] [--utc YYYY-MM-DDTHH:MM:SS]"
    " [--offset HOURS] [--json]\n"
    "       corvelle-almanac --help | --version\n"
    "  --lat      observer's latitude, -90..90, north positive (default 40)\n"
    "  --lon      observer's longitude, -180..180, east positive (default: from the time zone)\n"
    "  --utc      the instant in UTC, 1901..2099 (default: now)\n"
    "  --offset   local time minus UTC in hours, -14..14 (default: the system's time zone)\n"
    "  --json     one JSON object with every field of the almanac\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Times are hours after local midnight; angles are degrees, azimuths counted from the\n"
    "south towards the west. Heights are geocentric: the Moon is seen up to about 1 degree\n"
    "lower than the panel says. In --json a rise or set that does not happen on the day\n"
    "is a marker: -1e200 (it lies before the day, or the body stays down) or +1e200 (after\n"
    "the day, or the body stays up); any magnitude above 1e100 means no time. \"light\"\n"
    "is the direction of the Sun as seen from the Moon in the viewer's frame (x right,\n"
    "y up towards the zenith, z towards the viewer, the Moon at (0, 0, -1)), length 1e19.\n"
    "\"illumination\" is the geocentric illuminated fraction, \"moon_north_turn\" the angle\n"
    "from up, counter-clockwise, to the Moon's north; \"next_new_moon\" and\n"
    "\"next_full_moon\" are UTC.\n"
    "\"moon_distance_km\" (centre to centre), \"moon_diameter_arcmin\" and the optical\n"
    "libration \"libration_lon\", \"libration_lat\" are geocentric; \"earth_lit_fraction\"\n"
    "is the lit fraction of the Earth as seen from the Moon. \"lunar_eclipse\" is none,\n"
    "penumbral, partial or total at the instant (geocentric: the Earth's shadow on the Moon\n"
    "itself); \"next_lunar_eclipse\" is the next greatest eclipse (UTC) and\n"
    "\"next_lunar_eclipse_kind\" its kind then.\n";

namespace {

// A whole argument as a finite number, nothing else.
bool parse_number(const char* text, double& value) {
    // A null pointer must be stopped before strtod; the empty string would also fail on end !=
    // text below.
    if (text == nullptr || *text == '\0') return false;
    // strtod sets errno only on failure and never clears it, so a stale value would reject good
    // input; "1e999" sets ERANGE, "12x" leaves end at the 'x', and "nan" or "inf" parse but fail
    // isfinite.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && std::isfinite(value);
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool is_leap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int days_in_month(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12 to index kDays; parse_utc checks the month before calling here.
    return kDays[month - 1] + ((month == 2 && is_leap(year)) ? 1 : 0);
}

bool parse_utc(const char* text, AlmanacArgs& args) {
    // Exactly YYYY-MM-DDTHH:MM:SS.
    static const char kShape[] = "dddd-dd-ddTdd:dd:dd";
    // Exactly 19 characters, the length of the shape without its terminator.
    if (text == nullptr || std::strlen(text) != sizeof kShape - 1) return false;
    for (size_t i = 0; i < sizeof kShape - 1; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A 'd' slot needs an ASCII digit and every other slot its literal character, which rules
        // out the signs, blanks and one-digit fields sscanf alone would accept.
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    // With the shape fixed, each %4d and %2d reads exactly its own digit run; the count test is
    // kept as a further guard.
    if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d", &args.year, &args.month, &args.day,
                    &args.hour, &args.minute, &args.second) != 6) {
        return false;
    }
    // The && order keeps days_in_month from seeing a bad month; digits cannot be negative, so
    // hour, minute and second need only upper bounds, and February 29 passes only in leap years.
    return args.month >= 1 && args.month <= 12 && args.day >= 1 &&
           args.day <= days_in_month(args.year, args.month) && args.hour <= 23 &&
           args.minute <= 59 && args.second <= 59;
}

}  // namespace

bool parse_almanac_args(int argc, const char* const* argv, AlmanacArgs& args, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes the empty option and is reported as unknown argument ''.
        const std::string option = argv[i] ? argv[i] : "";
        if (option == "--json") {
            args.json = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            args.help = true;
            continue;
        }
        if (option == "--version") {
            args.version = true;
            continue;
        }
        // Everything else, such as a bare value or "-x", is rejected here before any value is
        // looked for.
        if (option != "--lat" && option != "--lon" && option != "--utc" && option != "--offset") {
            error = "unknown argument '" + option + "'";
            return false;
        }
        if (i + 1 >= argc || argv[i + 1] == nullptr) {
            error = option + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "--lat --json" is
        // reported as "--lat '--json' is not a number".
        const char* value = argv[++i];
        if (option == "--utc") {
            if (!parse_utc(value, args)) {
                error = "--utc '" + std::string(value) + "' is not a date and time YYYY-MM-DDTHH:MM:SS";
                return false;
            }
            // The year is checked after the form so a well-formed date outside the covered years
            // gets its own message; parse_utc has already written the fields into args by then.
            if (args.year < 1901 || args.year > 2099) {
                error = "--utc: the almanac covers the years 1901 to 2099";
                return false;
            }
            args.has_utc = true;
            continue;
        }
        double number = 0.0;
        if (!parse_number(value, number)) {
            error = option + " '" + value + "' is not a number";
            return false;
        }
        if (option == "--lat") {
            if (!latitude_in_range(number)) {
                error = "--lat must lie between -90 and 90 degrees";
                return false;
            }
            args.has_latitude = true;
            args.latitude = number;
        } else if (option == "--lon") {
            if (!longitude_in_range(number)) {
                error = "--lon must lie between -180 and 180 degrees";
                return false;
            }
            args.has_longitude = true;
            args.longitude = number;
        } else {
            // Both bounds are inclusive and any finite number passes, so fractional offsets such
            // as 5.5 or -3.75 are accepted.
            if (number < -14.0 || number > 14.0) {
                error = "--offset must lie between -14 and 14 hours";
                return false;
            }
            args.has_offset = true;
            args.offset_hours = number;
        }
    }
    return true;
}
