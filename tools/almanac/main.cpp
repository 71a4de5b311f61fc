// corvelle-almanac: the saver's almanac for any instant and place, from a terminal.
// The text form reads like the saver's panel; --json prints every field.
#include "args.h"
#include "ephemeris.h"
#include "panel_format.h"
#include "settings_store.h"
#include "texts.h"
#include "version.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// The panel's labels: the saver's English texts.
const char* label(int number) { return table_text(gTexts, kEnglishBlock, number); }

const char* phase_name(int phase) {
    // A phase outside the known range gives an empty name instead of an out-of-range label number.
    const bool known = phase >= kPhaseNewMoon && phase <= kPhaseWaningCrescent;
    return known ? label(kTextFirstPhase + phase) : "";
}

// "YYYY-MM-DDTHH:MM:SS" of a day count, to the nearest second.
std::string utc_text(double days) {
    constexpr long long kJ2000UnixSeconds = 946728000;  // 2000-01-01 12:00 UTC
    // llround rounds halves away from zero, so 0.5 days is exactly 43200 seconds after the epoch
    // instant.
    const std::time_t when = static_cast<std::time_t>(kJ2000UnixSeconds + std::llround(days * 86400.0));
    std::tm broken = {};
    // gmtime_r reads the instant as UTC, so the text does not depend on the local zone.
    gmtime_r(&when, &broken);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &broken);
    return text;
}

// Offset of the system's zone (daylight saving included) at a UTC instant.
double system_offset_at(const DateRecord& utc) {
    std::tm broken = {};
    broken.tm_year = static_cast<int>(utc.year) - 1900;
    broken.tm_mon = static_cast<int>(utc.month) - 1;
    broken.tm_mday = static_cast<int>(utc.day);
    broken.tm_hour = static_cast<int>(utc.hour);
    broken.tm_min = static_cast<int>(utc.minute);
    broken.tm_sec = static_cast<int>(utc.second);
    // timegm reads the fields as UTC, unlike mktime, which would read them as local time.
    const std::time_t when = timegm(&broken);
    std::tm local = {};
    localtime_r(&when, &local);
    // tm_gmtoff is seconds east of UTC for the local zone at that instant: 19800 seconds gives 5.5
    // hours.
    return static_cast<double>(local.tm_gmtoff) / 3600.0;
}

// The system zone's standard offset (no daylight saving), as the saver's default uses.
double system_standard_offset() {
    tzset();
    // timezone counts seconds west of UTC, hence the negation: a value of 18000 gives -5.
    return -static_cast<double>(timezone) / 3600.0;
}

// The panel writes the degree sign as a code-page byte; the terminal wants UTF-8.
std::string angle_text(double degrees) {
    char buffer[kPanelTextSize];
    std::string text;
    for (const char* p = format_angle_dms(degrees, buffer, sizeof buffer); *p; ++p) {
        // Only that byte changes, into its two-byte UTF-8 form; every other byte is copied
        // unchanged.
        if (static_cast<unsigned char>(*p) == 0xB0) text += "\xC2\xB0";
        else text += *p;
    }
    return text;
}

std::string time_text(double hours) {
    char buffer[kPanelTextSize];
    return format_time_hm(hours, buffer, sizeof buffer);
}

std::string sign_text(int sign) {
    // Signs 0..11 have labels; any other value gives an empty string, so the heading shows only
    // the body's name.
    if (sign < 0 || sign > 11) return "";
    return std::string(label(kTextInZodiacSign)) + " " + label(kTextFirstSign + sign);
}

const char* eclipse_text(int kind) {
    const bool known = kind >= kEclipseNone && kind <= kEclipseTotal;
    // An unknown kind is printed under the name of kEclipseNone.
    return lunar_eclipse_name(known ? static_cast<LunarEclipseKind>(kind) : kEclipseNone);
}

void print_json(const DateRecord& utc, const Observer& observer, const Vector3& light) {
    const Almanac& a = gAlmanac;
    const double offset = observer.offset_hours;
    std::printf("{\"latitude\": %.17g, \"longitude\": %.17g, ", observer.place.dLatitude,
                observer.place.dLongitude);
    std::printf("\"utc\": \"%04d-%02d-%02dT%02d:%02d:%02d\", \"offset\": %.17g, ",
                static_cast<int>(utc.year), static_cast<int>(utc.month),
                static_cast<int>(utc.day), static_cast<int>(utc.hour),
                static_cast<int>(utc.minute), static_cast<int>(utc.second), offset);
    const struct {
        const char* name;
        double value;
    } fields[] = {
        {"moon_azimuth", a.moon_azimuth}, {"moon_altitude", a.moon_altitude},
        {"moon_rise", a.moon_rise},       {"moon_set", a.moon_set},
        {"sun_azimuth", a.sun_azimuth},   {"sun_altitude", a.sun_altitude},
        {"sun_rise", a.sun_rise},         {"sun_set", a.sun_set},
        {"lunar_day_number", a.lunar_day_number},
    };
    // Each field is followed by ", "; the object is closed by the light array, printed last, so no
    // comma trails the final member.
    for (const auto& f : fields) std::printf("\"%s\": %.17g, ", f.name, f.value);
    // The text holds digits, slashes, colons and brackets only.
    std::printf("\"lunar_day_text\": \"%s\", ", a.lunar_day_text);
    std::printf("\"moon_sign\": %d, \"sun_sign\": %d, ", a.moon_sign, a.sun_sign);
    const double now = days_since_j2000(utc);
    // age_days is the time from the new moon that find_new_moon returns for this instant up to
    // now, in days.
    std::printf("\"illumination\": %.17g, \"phase_name\": \"%s\", \"age_days\": %.17g, ",
                a.moon_illumination, phase_name(a.moon_phase), now - find_new_moon(utc));
    // Targets of 0 and 180 degrees give the next new and full moons after now, as day counts that
    // utc_text writes out.
    std::printf("\"next_new_moon\": \"%s\", \"next_full_moon\": \"%s\", ",
                utc_text(find_moon_phase(now, 0.0)).c_str(),
                utc_text(find_moon_phase(now, 180.0)).c_str());
    std::printf("\"moon_north_turn\": %.17g, ", a.moon_north_turn);
    const double distance = moon_distance_km(now);
    const Libration libration = geocentric_libration(now);
    std::printf("\"moon_distance_km\": %.17g, \"moon_diameter_arcmin\": %.17g, ", distance,
                moon_apparent_diameter(distance));
    std::printf("\"libration_lon\": %.17g, \"libration_lat\": %.17g, ", libration.longitude,
                libration.latitude);
    std::printf("\"earth_lit_fraction\": %.17g, ", a.earth_lit_fraction);
    const LunarEclipseEvent eclipse = next_lunar_eclipse(now);
    std::printf("\"lunar_eclipse\": \"%s\", \"next_lunar_eclipse\": \"%s\", "
                "\"next_lunar_eclipse_kind\": \"%s\", ",
                eclipse_text(a.lunar_eclipse), utc_text(eclipse.greatest).c_str(),
                lunar_eclipse_name(eclipse.kind));
    std::printf("\"light\": [%.17g, %.17g, %.17g]}\n", light.x, light.y, light.z);
}

// A body's block: its name and sign, then rise and height, set and azimuth.
void print_body(int name, int sign, double rise, double set, double altitude, double azimuth) {
    // The name and its colon are padded to 14 columns so the sign text starts in one column; the
    // labels below are right-aligned in 12.
    std::printf("%-14s%s\n", (std::string(label(name)) + ":").c_str(), sign_text(sign).c_str());
    std::printf("%12s  %-8s%9s  %s\n", label(kTextRise), time_text(rise).c_str(),
                label(kTextHeight), angle_text(altitude).c_str());
    std::printf("%12s  %-8s%9s  %s\n", label(kTextSet), time_text(set).c_str(),
                label(kTextAzimuth), angle_text(azimuth).c_str());
}

void print_panel(const AlmanacArgs& args, const DateRecord& utc, const Observer& observer) {
    const Almanac& a = gAlmanac;
    const ObserverPlace& place = observer.place;
    const double offset = observer.offset_hours;
    DateRecord local = utc;
    // Adding the offset can push the hour out of 0..23 or give it a fraction, e.g. 23 + 2.5 =
    // 25.5; normalise_date is called before the fields are printed as whole numbers.
    local.hour += offset;
    normalise_date(local);
    // The sign is printed on its own, so the minutes come from the size of the offset: -3.5 hours
    // gives 210 minutes and "UTC-03:30"; an offset of 0 prints with '+'.
    const long long whole_offset_minutes = round_half_up(std::fabs(offset) * 60.0);

    // The set-up-place hint shows unless both --lat and --lon were given.
    const bool place_set = args.has_latitude && args.has_longitude;
    std::printf("%s%s%s\n", label(kTextYourCoordinates), place_set ? "" : "  ",
                place_set ? "" : label(kTextSetUpPlace));
    std::printf("  %s %s\n", angle_text(std::fabs(place.dLatitude)).c_str(),
                place.dLatitude > 0 ? "N" : "S");
    std::printf("  %s %s\n", angle_text(std::fabs(place.dLongitude)).c_str(),
                place.dLongitude > 0 ? "E" : "W");
    std::printf("%04d-%02d-%02d  %02d:%02d:%02d  (UTC%c%02d:%02d)\n\n",
                static_cast<int>(local.year), static_cast<int>(local.month),
                static_cast<int>(local.day), static_cast<int>(local.hour),
                static_cast<int>(local.minute), static_cast<int>(local.second),
                offset < 0 ? '-' : '+', static_cast<int>(whole_offset_minutes / 60),
                static_cast<int>(whole_offset_minutes % 60));

    char day_length[kPanelTextSize];
    print_body(kTextSun, a.sun_sign, a.sun_rise, a.sun_set, a.sun_altitude, a.sun_azimuth);
    std::printf("%12s  %s\n\n", label(kTextDayLength),
                format_day_length(a.sun_up_hours, day_length, sizeof day_length));
    print_body(kTextMoon, a.moon_sign, a.moon_rise, a.moon_set, a.moon_altitude, a.moon_azimuth);
    // A lunar day number of 0 or less is printed as "--".
    std::printf("%12s  %s\n", label(kTextLunarDay),
                a.lunar_day_number > 0 ? a.lunar_day_text : "--");
    char phase[64];
    std::printf("%12s  %s\n", label(kTextPhase),
                format_phase(phase_name(a.moon_phase), a.moon_illumination, phase, sizeof phase));

    // The tool's own lines, from the Earth's centre (the saver draws the observer's view).
    const double now = days_since_j2000(utc);
    const double distance = moon_distance_km(now);
    const Libration libration = geocentric_libration(now);
    std::printf("%12s  %.0f km, %.2f' (geocentric)\n", "Distance", distance,
                moon_apparent_diameter(distance));
    // These lines do not go through the panel's formatting, so the degree sign is written in UTF-8
    // here.
    std::printf("%12s  %+.2f%s lon, %+.2f%s lat (geocentric)\n", "Libration", libration.longitude,
                "\xC2\xB0", libration.latitude, "\xC2\xB0");
    // The lit fraction, 0 to 1, is shown as a whole percentage, "%%" giving the literal percent
    // sign.
    std::printf("%12s  %.0f %% lit, seen from the Moon\n", "Earth", a.earth_lit_fraction * 100.0);
    const LunarEclipseEvent eclipse = next_lunar_eclipse(days_since_j2000(utc));
    std::printf("\nLunar eclipse: %s\n", eclipse_text(a.lunar_eclipse));
    std::printf("Next lunar eclipse: %s UTC, %s\n", utc_text(eclipse.greatest).c_str(),
                lunar_eclipse_name(eclipse.kind));
}

}  // namespace

int main(int argc, char** argv) {
    AlmanacArgs args;
    std::string error;
    // A bad argument prints its message and the usage to stderr and exits with 2; --help is
    // checked before --version, so with both only the usage is printed.
    if (!parse_almanac_args(argc, argv, args, error)) {
        std::fprintf(stderr, "corvelle-almanac: %s\n%s", error.c_str(), kAlmanacUsage);
        return 2;
    }
    if (args.help) {
        std::fputs(kAlmanacUsage, stdout);
        return 0;
    }
    if (args.version) {
        std::printf("corvelle-almanac %s\n", kCorvelleVersion);
        return 0;
    }

    DateRecord utc = {};
    double offset = 0.0;
    if (args.has_utc) {
        utc = DateRecord{double(args.year), double(args.month), double(args.day),
                         double(args.hour), double(args.minute), double(args.second), 0.0};
        // A given instant takes the system zone's offset at that instant, daylight saving
        // included; otherwise read_clock gives the current UTC time and the zone's offset with it.
        offset = args.has_offset ? args.offset_hours : system_offset_at(utc);
    } else {
        double zone_offset = 0.0;
        read_clock(utc, zone_offset);
        offset = args.has_offset ? args.offset_hours : zone_offset;
    }
    // Unlike offset, this leaves daylight saving out, and is used only for the default longitude;
    // a given --offset serves both.
    const double zone_hours = args.has_offset ? args.offset_hours : system_standard_offset();
    Observer observer = {};
    observer.place.dLatitude = args.has_latitude ? args.latitude : kDefaultLatitude;
    observer.place.dLongitude =
        args.has_longitude ? args.longitude : longitude_from_bias(std::lround(-zone_hours * 60.0));
    observer.offset_hours = offset;

    // Fills gAlmanac, which both printers read; init_texts follows it and comes before any label
    // is looked up.
    update_almanac_at(utc, observer);
    const Almanac& a = gAlmanac;
    init_texts();
    if (args.json) {
        print_json(utc, observer,
                   light_direction(a.sun_azimuth, a.sun_altitude, a.moon_azimuth, a.moon_altitude));
    } else {
        print_panel(args, utc, observer);
    }
    return 0;
}
