// The city database builder: list parsing, GeoNames lookup, standard zones, the file.
#include "builder.h"

#include "settings_store.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Empty fields are kept: "a\t\tb" gives three fields, a trailing tab a trailing empty field, and
// an empty line one empty field.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool parse_number(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed; strtod's overflow to infinity is caught by isfinite, while
    // leading blanks pass.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

bool parse_id(const std::string& text, long& id) {
    // Only up to 12 decimal digits, with zero rejected: "0042" gives 42, "0" and "-5" are refused.
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    id = std::strtol(text.c_str(), nullptr, 10);
    return id > 0;
}

std::string line_message(int line, const std::string& text) {
    return "line " + std::to_string(line) + ": " + text;
}

}  // namespace

bool parse_place_list(const std::string& text, std::vector<ListEntry>& entries, std::string& error) {
    entries.clear();
    std::istringstream in(text);
    std::string line;
    // The count includes blank and comment lines so every message names the real line of the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // A trailing CR is removed so lists with CRLF line ends parse the same; fields after the
        // name are ignored.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = split_tabs(line);
        ListEntry e{0, "", number};
        if (fields.size() < 2 || !parse_id(fields[0], e.id)) {
            error = line_message(number, "expected \"<geonameid> TAB <name>\"");
            return false;
        }
        e.name = fields[1];
        // A tab cannot appear here because split_tabs has cut at tabs; only spaces at the ends are
        // refused.
        if (e.name.empty() || e.name.front() == ' ' || e.name.back() == ' ') {
            error = line_message(number, "a name must not be empty or start or end with a blank");
            return false;
        }
        entries.push_back(e);
    }
    return true;
}

bool parse_geonames(const std::string& text, const std::vector<ListEntry>& wanted,
                    std::map<long, GeoPlace>& places, std::string& error) {
    std::set<long> ids;
    for (const ListEntry& e : wanted) ids.insert(e.id);
    places.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t tab = line.find('\t');
        long id = 0;
        // Rows whose id is not on the list are skipped unchecked, so only wanted rows have to be
        // well formed.
        if (tab == std::string::npos || !parse_id(line.substr(0, tab), id) || ids.count(id) == 0) continue;
        const std::vector<std::string> fields = split_tabs(line);
        GeoPlace p{0, 0, ""};
        // Row fields 4, 5 and 17 become latitude, longitude and zone, which needs at least 18
        // fields; a later row with the same id replaces an earlier one.
        if (fields.size() < 18 || !parse_number(fields[4], p.latitude) || !parse_number(fields[5], p.longitude)) {
            error = "GeoNames " + line_message(number, "malformed row of id " + std::to_string(id));
            return false;
        }
        p.zone = fields[17];
        places[id] = p;
    }
    return true;
}

bool standard_zone_hours_of(const std::string& zone, int& hours) {
    // A name holding ".." is refused before it is joined to the zone directory's path.
    if (zone.empty() || zone.find("..") != std::string::npos) return false;
    // The C library quietly takes an unknown zone for UTC: look for its file first.
    const char* dir = std::getenv("TZDIR");
    if (!std::ifstream(std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + zone)) return false;
    // TZ is saved and afterwards put back, or removed if it was unset, so the zone for the rest of
    // the process is as it was.
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    const std::string rule = ":" + zone;
    setenv("TZ", rule.c_str(), 1);
    tzset();
    // Mid-January and mid-July 2024, 12:00 UTC: one of them is standard time everywhere.
    const std::time_t instants[2] = {1705320000, 1721044800};
    long smallest = 0;
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        std::tm local{};
        ok = ok && localtime_r(&instants[i], &local) != nullptr;
        // The smaller of the two offsets is taken as standard time, since a daylight offset is the
        // larger one: offsets of -5 and -4 hours give -5 whichever month is which.
        if (i == 0 || local.tm_gmtoff < smallest) smallest = local.tm_gmtoff;
    }
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    if (!ok) return false;
    // Offsets that are not whole hours are brought to a whole count by round_hours_half_up.
    hours = round_hours_half_up(static_cast<double>(smallest) / 3600.0);
    return true;
}

bool build_city_file(const std::vector<ListEntry>& entries, const std::map<long, GeoPlace>& places,
                     CodePage page, std::vector<unsigned char>& bytes, std::string& error) {
    // Checked first so no record is built for a list that cannot fit.
    if (entries.size() > static_cast<std::size_t>(kCityCapacity)) {
        error = "more than " + std::to_string(kCityCapacity) + " places";
        return false;
    }
    // Two placeholder bytes for the count, filled in once all records are written; on any failure
    // bytes is left partly built.
    bytes.assign(2, 0);
    std::vector<std::string> names;
    for (const ListEntry& e : entries) {
        const auto place = places.find(e.id);
        if (place == places.end()) {
            error = line_message(e.line, "GeoNames has no place " + std::to_string(e.id));
            return false;
        }
        char name[kBuiltNameMax + 1];
        // A negative result means the name exceeds kBuiltNameMax bytes or holds a letter the code
        // page lacks; the extra byte in name is for the terminator.
        if (utf8_to_codepage(e.name.c_str(), name, sizeof name, page) < 0) {
            error = line_message(e.line, "\"" + e.name + "\" is longer than " + std::to_string(kBuiltNameMax) +
                                             " bytes or has a letter code page " + std::to_string(page) + " lacks");
            return false;
        }
        for (const std::string& other : names) {
            // Names are compared after conversion with city_names_equal, so two spellings that are
            // equal in the code page count as a repeat.
            if (city_names_equal(other.c_str(), name, page)) {
                error = line_message(e.line, "\"" + e.name + "\" is in the list twice");
                return false;
            }
        }
        names.push_back(name);
        int hours = 0;
        if (!standard_zone_hours_of(place->second.zone, hours)) {
            error = line_message(e.line, "unknown time zone \"" + place->second.zone + "\"");
            return false;
        }
        // The coordinates are narrowed to float before the range check, so the check applies to
        // the values that are stored.
        const float lat = static_cast<float>(place->second.latitude);
        const float lon = static_cast<float>(place->second.longitude);
        // Written as !(a && b) so a NaN fails as well.
        if (!(std::fabs(lat) <= 90.0f && std::fabs(lon) <= 180.0f)) {
            error = line_message(e.line, "coordinates out of range");
            return false;
        }
        put_city_record(bytes, static_cast<std::int16_t>(hours), lat, lon, name);
    }
    const auto count = static_cast<std::uint16_t>(entries.size());
    // The count is stored low byte first.
    bytes[0] = static_cast<unsigned char>(count & 0xFF);
    bytes[1] = static_cast<unsigned char>(count >> 8);
    return true;
}

std::string codepage_to_utf8(const std::string& text, CodePage page) {
    std::string out;
    for (char ch : text) {
        char32_t c = code_point_of(static_cast<unsigned char>(ch), page);
        // A zero code point, whatever the byte, is written as U+FFFD.
        if (c == 0) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes cover code points below 0x800: U+00E9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // The three-byte form covers code points from 0x800 up to 0xFFFF.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
