// Settings file and command line of the Linux program, with the registry store's outcomes
// for values that are missing or bad.
#include "linux_settings.h"

#include "city_file.h"
#include "codepage.h"
#include "ephemeris.h"
#include "texts.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::string trimmed(const std::string& s) {
    const char* space = " \t\r\n\v\f";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A number with nothing else around it, finite. strtod follows LC_NUMERIC, which this
// program never changes from "C", so the decimal separator is always '.'.
bool parse_degrees(const std::string& text, double& value) {
    if (text.empty() || text.size() > 64 || text.find('\0') != std::string::npos) return false;
    // Digits, a sign or a point first: no spaces, and no "nan" or "inf" words.
    if (std::strchr("+-.0123456789", text[0]) == nullptr) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != 0 || errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parse_switch(const std::string& text, std::uint8_t& value) {
    const std::string t = lower_ascii(text);
    if (t == "1" || t == "yes" || t == "true" || t == "on") {
        value = 1;
        return true;
    }
    if (t == "0" || t == "no" || t == "false" || t == "off") {
        value = 0;
        return true;
    }
    return false;
}

// The stored language number: 0 English, 1 Russian.
bool parse_language(const std::string& text, std::int32_t& value) {
    const std::string t = lower_ascii(text);
    if (t == "en" || t == "0") {
        value = 0;
        return true;
    }
    if (t == "ru" || t == "1") {
        value = 1;
        return true;
    }
    return false;
}

// A path that fits the record's room with its zero and holds no zero byte of its own.
bool parse_path(const std::string& text, char (&path)[kSettingPathSize]) {
    if (text.empty() || text.size() >= kSettingPathSize || text.find('\0') != std::string::npos) return false;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return true;
}

void set_latitude(SaverSettings& s, bool ok, double value) {
    s.bLatitudeStored = ok && latitude_in_range(value);
    s.dLatitude = s.bLatitudeStored ? value : 0.0;
}

void set_longitude(SaverSettings& s, bool ok, double value) {
    s.bLongitudeStored = ok && longitude_in_range(value);
    s.dLongitude = s.bLongitudeStored ? value : 0.0;
}

// One key of the file; false when the key is unknown or its value bad.
bool apply_key(const std::string& key, const std::string& value, SaverSettings& s, const SaverSettings& defaults) {
    double degrees = 0.0;
    if (key == "latitude") {
        const bool ok = parse_degrees(value, degrees);
        set_latitude(s, ok, degrees);
        return s.bLatitudeStored;
    }
    if (key == "longitude") {
        const bool ok = parse_degrees(value, degrees);
        set_longitude(s, ok, degrees);
        return s.bLongitudeStored;
    }
    struct PathKey {
        const char* name;
        char (&path)[kSettingPathSize];
        const char (&fallback)[kSettingPathSize];
    } paths[] = {{"texture", s.szTextures[0], defaults.szTextures[0]},
                 {"texture_small", s.szTextures[1], defaults.szTextures[1]},
                 {"places_en", s.szPlaces[0], defaults.szPlaces[0]},
                 {"places_ru", s.szPlaces[1], defaults.szPlaces[1]}};
    for (PathKey& p : paths) {
        if (key != p.name) continue;
        if (parse_path(value, p.path)) return true;
        std::memcpy(p.path, p.fallback, sizeof p.path);
        return false;
    }
    struct SwitchKey {
        const char* name;
        std::uint8_t& value;
        std::uint8_t fallback;
    } switches[] = {{"stars", s.bShowStar, defaults.bShowStar}, {"panel", s.bShowText, defaults.bShowText}};
    for (SwitchKey& sw : switches) {
        if (key != sw.name) continue;
        if (parse_switch(value, sw.value)) return true;
        sw.value = sw.fallback;
        return false;
    }
    if (key == "language") {
        if (parse_language(value, s.iLanguage)) return true;
        s.iLanguage = defaults.iLanguage;
        return false;
    }
    return false;
}

void copy_path(char (&path)[kSettingPathSize], const std::string& text, const char* fallback) {
    if (!parse_path(text, path)) std::snprintf(path, sizeof path, "%s", fallback);
}

}  // namespace

std::string settings_file_path(const char* xdg_config_home, const char* home) {
    std::string base;
    if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
        base = xdg_config_home;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return "";
    }
    return base + "/corvelle/settings.ini";
}

SaverSettings default_linux_settings(const char* data_dir) {
    // The registry's defaults: nothing stored at all.
    SaverSettings s = saver_settings_from([](Setting, void*, std::size_t, bool) { return false; });
    const std::string dir = data_dir != nullptr ? data_dir : "";
    if (!dir.empty()) {
        // A data folder too deep for the record's paths leaves the Windows defaults.
        copy_path(s.szTextures[0], dir + "/moon_2048x1024.bmp", "null");
        copy_path(s.szTextures[1], dir + "/moon_256x128.bmp", "null");
        copy_path(s.szPlaces[0], dir + "/town_en", "");
        copy_path(s.szPlaces[1], dir + "/town_ru", "");
    }
    return s;
}

int apply_settings_text(const std::string& text, SaverSettings& settings) {
    const SaverSettings defaults = settings;
    int bad = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            ++bad;
            continue;
        }
        if (!apply_key(lower_ascii(trimmed(line.substr(0, eq))), trimmed(line.substr(eq + 1)), settings, defaults))
            ++bad;
    }
    return bad;
}

int apply_settings_file(const char* path, SaverSettings& settings) {
    if (path == nullptr || path[0] == 0) return 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return 0;
    std::string text(kSettingsFileLimit + 1, '\0');
    const std::size_t got = std::fread(&text[0], 1, text.size(), file);
    std::fclose(file);
    if (got > kSettingsFileLimit) return 1;  // not a settings file: nothing of it is used
    text.resize(got);
    return apply_settings_text(text, settings);
}

bool parse_window_id(const char* text, unsigned long& id) {
    if (text == nullptr || text[0] < '0' || text[0] > '9') return false;  // no sign, no spaces
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex && !std::isxdigit(static_cast<unsigned char>(text[2]))) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, hex ? 16 : 10);
    if (*end != 0 || errno == ERANGE || v == 0 || v > 0xFFFFFFFFull) return false;
    id = static_cast<unsigned long>(v);
    return true;
}

const char* usage_text() {
    return "usage: corvelle-moon [options]\n"
           "  --lat DEG          latitude, degrees north (-90..90)\n"
           "  --lon DEG          longitude, degrees east (-180..180)\n"
           "  --city NAME        a place from the city list of the language\n"
           "  --lang en|ru       language of the panel\n"
           "  --no-stars         no stars\n"
           "  --no-panel         no text panel\n"
           "  -window            draw in a window of its own (default)\n"
           "  -root              draw on the root window (or XSCREENSAVER_WINDOW)\n"
           "  -window-id ID      draw into the window ID (decimal or 0x hex)\n"
           "  --help             this text\n"
           "Settings are read first from $XDG_CONFIG_HOME/corvelle/settings.ini;\n"
           "options win over the file.\n";
}

namespace {

// The place named (UTF-8) in the city list of the record's language, into the record.
bool apply_city(const std::string& utf8_name, SaverSettings& s, std::string& warnings) {
    const int block = text_block_for_language(s.iLanguage, kEnglishBlock);
    const int list = block == kEnglishBlock ? 0 : 1;
    const CodePage page = city_code_page(block);
    char name[kCityNameLimit];
    if (utf8_to_codepage(utf8_name.c_str(), name, sizeof name, page) <= 0) {
        warnings += "--city: \"" + utf8_name + "\" cannot be a name of this language's list\n";
        return false;
    }
    // A table holds every name of a full list: too large for the stack.
    const auto table = std::make_unique<CityTable>();
    load_city_file(s.szPlaces[list], *table);
    for (int i = 0; i < table->nCities; ++i) {
        if (!city_names_equal(table->asName[i].c_str(), name, page)) continue;
        set_latitude(s, true, table->afLatitude[i]);
        set_longitude(s, true, table->afLongitude[i]);
        s.bPlaceOther = 0;
        (list == 0 ? s.iCityCurrentEn : s.iCityCurrentRu) = i;
        return true;
    }
    warnings += "--city: no place \"" + utf8_name + "\" in " + s.szPlaces[list] + "\n";
    return false;
}

}  // namespace

StartOutcome parse_command_line(int argc, const char* const* argv, const char* xscreensaver_window,
                                LinuxStart& start, std::string& warnings) {
    start.target = DrawTarget::kOwnWindow;
    start.iWindowId = 0;
    SaverSettings& s = start.settings;
    bool have_city = false;
    std::string city;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] != nullptr ? argv[i] : "";
        std::string value;
        bool inline_value = false;
        if (arg.compare(0, 2, "--") == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inline_value = true;
            }
        }
        const bool takes_value = arg == "--lat" || arg == "--lon" || arg == "--lang" || arg == "--city" ||
                                 arg == "-window-id" || arg == "--window-id";
        if (takes_value && !inline_value) {
            if (i + 1 >= argc || argv[i + 1] == nullptr) return StartOutcome::kUsage;
            value = argv[++i];
        } else if (!takes_value && inline_value) {
            return StartOutcome::kUsage;
        }
        double degrees = 0.0;
        if (arg == "--help" || arg == "-help" || arg == "-h") {
            return StartOutcome::kHelp;
        } else if (arg == "--lat") {
            if (parse_degrees(value, degrees) && latitude_in_range(degrees))
                set_latitude(s, true, degrees);
            else
                warnings += "--lat: \"" + value + "\" is not a latitude (-90..90); ignored\n";
        } else if (arg == "--lon") {
            if (parse_degrees(value, degrees) && longitude_in_range(degrees))
                set_longitude(s, true, degrees);
            else
                warnings += "--lon: \"" + value + "\" is not a longitude (-180..180); ignored\n";
        } else if (arg == "--lang") {
            if (!parse_language(value, s.iLanguage)) warnings += "--lang: \"" + value + "\" is not en or ru; ignored\n";
        } else if (arg == "--city") {
            have_city = true;
            city = value;
        } else if (arg == "--no-stars") {
            s.bShowStar = 0;
        } else if (arg == "--no-panel") {
            s.bShowText = 0;
        } else if (arg == "-window-id" || arg == "--window-id") {
            if (!parse_window_id(value.c_str(), start.iWindowId)) return StartOutcome::kUsage;
            start.target = DrawTarget::kGivenWindow;
        } else if (arg == "-root" || arg == "--root") {
            start.target = DrawTarget::kRoot;
        } else if (arg == "-window" || arg == "--window") {
            start.target = DrawTarget::kOwnWindow;
        } else {
            return StartOutcome::kUsage;
        }
    }
    // The manager's own window stands in for the root when it hands one over.
    unsigned long manager_window = 0;
    if (start.target == DrawTarget::kRoot && parse_window_id(xscreensaver_window, manager_window)) {
        start.target = DrawTarget::kGivenWindow;
        start.iWindowId = manager_window;
    }
    if (have_city) apply_city(city, s, warnings);
    return StartOutcome::kRun;
}
