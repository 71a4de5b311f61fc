// The Linux program's settings file and command line: good and hostile files, options over
// the file, the city lookup in both code pages, and the X11 screen-saver switches.
#include "linux_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fields a test can get wrong, as one line.
std::string line_of(const SaverSettings& s) {
    // snprintf truncates if long paths overflow 2000 bytes. The "unset:" prefix tells a stored 0
    // from an unstored one.
    char line[2000];
    std::snprintf(line, sizeof line, "lang=%d stars=%d panel=%d other=%d lat=%s%.6g lon=%s%.6g en=%d ru=%d "
                  "tex=%s small=%s places=%s,%s",
                  s.iLanguage, s.bShowStar, s.bShowText, s.bPlaceOther, s.bLatitudeStored ? "" : "unset:",
                  s.dLatitude, s.bLongitudeStored ? "" : "unset:", s.dLongitude, s.iCityCurrentEn,
                  s.iCityCurrentRu, s.szTextures[0], s.szTextures[1], s.szPlaces[0], s.szPlaces[1]);
    return line;
}

// What default_linux_settings("/d") gives: no place stored, no city chosen (-1), and every path
// under /d.
const std::string kDefaults =
    "lang=0 stars=1 panel=1 other=0 lat=unset:0 lon=unset:0 en=-1 ru=-1 tex=/d/moon_2048x1024.bmp "
    "small=/d/moon_256x128.bmp places=/d/town_en,/d/town_ru";

// The default line with some fields replaced ("lat=unset:0" -> "lat=55.75").
std::string defaults_with(std::vector<std::pair<std::string, std::string>> changes) {
    // Replaces the first occurrence of each pattern. A pattern that is not found returns a "bad
    // test:" line, so the comparison fails and names the pattern instead of passing silently.
    std::string line = kDefaults;
    for (const auto& c : changes) {
        const std::size_t at = line.find(c.first);
        if (at == std::string::npos) return "bad test: " + c.first;
        line.replace(at, c.first.size(), c.second);
    }
    return line;
}

TEST(LinuxSettingsFile, ValuesGoodAndBad) {
    // Slash plus kSettingPathSize-1 characters fills kSettingPathSize bytes, leaving no room for
    // the terminating zero.
    const std::string long_path = "/" + std::string(kSettingPathSize - 1, 'p');  // one too long with its zero
    // The cases pin several rules. A rejected value undoes an earlier accepted one for the same
    // key. Repeated keys leave the last value, which here is the default. An overlong line counts
    // once as ignored, and the next line is still read. A NUL byte rejects its line.
    const struct {
        const char* what;
        std::string text;
        std::string record;
        // The count apply_settings_text returns; every case's count must match.
        int bad;  // lines reported as ignored
    } cases[] = {
        {"empty file", "", kDefaults, 0},
        {"every key", "latitude = 55.75\nlongitude=-37.5\nstars=no\npanel=off\nlanguage=ru\n"
                      "texture=/t/big.bmp\ntexture_small=/t/s.bmp\nplaces_en=/c/en\nplaces_ru=/c/ru\n",
         "lang=1 stars=0 panel=0 other=0 lat=55.75 lon=-37.5 en=-1 ru=-1 tex=/t/big.bmp small=/t/s.bmp "
         "places=/c/en,/c/ru", 0},
        {"comments, sections, CRLF, upper-case keys", "# mine\r\n[corvelle]\r\n; x\r\nLATITUDE=10\r\n",
         defaults_with({{"lat=unset:0", "lat=10"}}), 0},
        {"limits of the globe", "latitude=-90\nlongitude=180\n", defaults_with({{"lat=unset:0", "lat=-90"},
                                                                                 {"lon=unset:0", "lon=180"}}), 0},
        {"off the globe", "latitude=90.0001\nlongitude=-180.5\n", kDefaults, 2},
        {"not numbers", "latitude=north\nlongitude=12abc\n", kDefaults, 2},
        {"nan and inf", "latitude=nan\nlongitude=inf\n", kDefaults, 2},
        {"huge numbers", "latitude=1e400\nlongitude=" + std::string(400, '9') + "\n", kDefaults, 2},
        {"empty values", "latitude=\nstars=\nlanguage=\n", kDefaults, 3},
        {"a bad value after a good one is not stored", "latitude=40\nlatitude=x\n", kDefaults, 1},
        {"duplicate keys: the last wins", "stars=no\nstars=yes\nlanguage=ru\nlanguage=en\n", kDefaults, 0},
        {"missing '='", "latitude 55\nstars\n", kDefaults, 2},
        {"unknown key", "colour=red\n", kDefaults, 1},
        {"bad switches and language keep defaults", "stars=2\npanel=maybe\nlanguage=de\n", kDefaults, 3},
        {"a NUL byte inside a value", std::string("latitude=5") + '\0' + "5\ntexture=/a" + '\0' + "b\n", kDefaults, 2},
        {"path too long keeps the default", "texture=" + long_path + "\n", kDefaults, 1},
        {"overlong line", "latitude=1" + std::string(100000, '0') + "\nstars=no\n",
         defaults_with({{"stars=1", "stars=0"}}), 1},
        {"no newline at the end", "longitude=30", defaults_with({{"lon=unset:0", "lon=30"}}), 0},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh defaults, so expectations are written against kDefaults.
        SaverSettings s = default_linux_settings("/d");
        const int bad = apply_settings_text(c.text, s);
        EXPECT_EQ(line_of(s), c.record) << c.what;
        EXPECT_EQ(bad, c.bad) << c.what;
    }
}

TEST(LinuxSettingsFile, PathFollowsBaseDirectoryRules) {
    EXPECT_EQ(settings_file_path("/x/cfg", "/home/u"), "/x/cfg/corvelle/settings.ini");
    // An empty or relative config directory falls back to .config under the home directory.
    // Without a usable home, given as null or relative, the result is empty.
    EXPECT_EQ(settings_file_path("", "/home/u"), "/home/u/.config/corvelle/settings.ini");
    EXPECT_EQ(settings_file_path("relative/cfg", "/home/u"), "/home/u/.config/corvelle/settings.ini");
    EXPECT_EQ(settings_file_path(nullptr, "/home/u"), "/home/u/.config/corvelle/settings.ini");
    EXPECT_EQ(settings_file_path(nullptr, nullptr), "");
    EXPECT_EQ(settings_file_path("", "relative"), "");
}

TEST(LinuxSettingsFile, ReadFromDiskAndMissingOrOversizedFiles) {
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/corvelle_settings_test.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("latitude=12.5\n", f);
    std::fclose(f);
    SaverSettings s = default_linux_settings("/d");
    // A good file reports no ignored lines.
    EXPECT_EQ(apply_settings_file(path.c_str(), s), 0);
    EXPECT_EQ(line_of(s), defaults_with({{"lat=unset:0", "lat=12.5"}}));

    SaverSettings untouched = default_linux_settings("/d");
    EXPECT_EQ(apply_settings_file((dir + "/no/such/file.ini").c_str(), untouched), 0);
    // A missing file and a folder both count 0 and leave the settings unchanged.
    EXPECT_EQ(apply_settings_file(dir.c_str(), untouched), 0);  // a folder reads as nothing
    EXPECT_EQ(line_of(untouched), kDefaults);

    // Not a settings file: nothing of it is used, even a good first line.
    f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("latitude=12.5\n", f);
    // Filler of kSettingsFileLimit bytes after a good line pushes the file past the limit. The
    // whole file is then counted as one ignored line and none of it is applied.
    const std::string filler(kSettingsFileLimit, '#');
    std::fwrite(filler.data(), 1, filler.size(), f);
    std::fclose(f);
    SaverSettings big = default_linux_settings("/d");
    EXPECT_EQ(apply_settings_file(path.c_str(), big), 1);
    EXPECT_EQ(line_of(big), kDefaults);
    std::remove(path.c_str());
}

TEST(LinuxSettings, DataFolderTooDeepGivesTheStoreDefaults) {
    // A slash plus kSettingPathSize characters cannot fit a path, so textures fall back to "null"
    // and the place lists to empty.
    const std::string deep = "/" + std::string(kSettingPathSize, 'd');
    EXPECT_EQ(line_of(default_linux_settings(deep.c_str())),
              "lang=0 stars=1 panel=1 other=0 lat=unset:0 lon=unset:0 en=-1 ru=-1 tex=null small=null places=,");
}

struct Started {
    StartOutcome outcome;
    LinuxStart start;
    std::string warnings;
};

// argv[0] is prepended. The file text is applied before the command line, which is how options
// override the file. manager_window is passed through as text, with null meaning none.
Started start_with(std::vector<const char*> args, const char* file_text = "", const char* manager_window = nullptr) {
    args.insert(args.begin(), "corvelle-moon");
    Started r{};
    r.start.settings = default_linux_settings(CORVELLE_RESOURCES_DIR);
    apply_settings_text(file_text, r.start.settings);
    r.outcome = parse_command_line(static_cast<int>(args.size()), args.data(), manager_window, r.start, r.warnings);
    return r;
}

TEST(LinuxCommandLine, OptionsWinOverTheFileAndBadValuesAreIgnored) {
    const char* file = "latitude=10\nlongitude=20\nstars=yes\npanel=yes\nlanguage=en\n";
    // Both "--lat v" and "--lon=v" forms are accepted. A refused value keeps the file's value and
    // adds a warning. "0x10p1" is 16 x 2 = 32 through strtod. An empty value or one with a leading
    // space is refused.
    const struct {
        std::vector<const char*> args;
        const char* expect;  // lang stars panel lat lon
        bool warned;
    } cases[] = {
        {{}, "0 1 1 10 20", false},
        {{"--lat", "-33.9", "--lon=151.2"}, "0 1 1 -33.9 151.2", false},
        {{"--no-stars", "--no-panel", "--lang", "ru"}, "1 0 0 10 20", false},
        {{"--lat", "91"}, "0 1 1 10 20", true},
        {{"--lat", "nan", "--lon", "1e999"}, "0 1 1 10 20", true},
        {{"--lon", "0x10p1"}, "0 1 1 10 32", false},  // strtod's hexadecimal form is still a number
        {{"--lat", "", "--lon", " 5"}, "0 1 1 10 20", true},
        {{"--lang", "de"}, "0 1 1 10 20", true},
    };
    for (const auto& c : cases) {
        const Started r = start_with(c.args, file);
        // Every case here must run; refused option forms are covered in ScreenSaverSwitches.
        ASSERT_EQ(r.outcome, StartOutcome::kRun);
        char got[200];
        const SaverSettings& s = r.start.settings;
        std::snprintf(got, sizeof got, "%d %d %d %.6g %.6g", s.iLanguage, s.bShowStar, s.bShowText, s.dLatitude,
                      s.dLongitude);
        EXPECT_EQ(std::string(got), c.expect) << c.args.size() << " args, first " << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(!r.warnings.empty(), c.warned) << r.warnings;
        // Both flags stay set because the file stored both values.
        EXPECT_TRUE(s.bLatitudeStored && s.bLongitudeStored);
    }
}

TEST(LinuxCommandLine, CityFromTheListOfTheChosenLanguage) {
    // The lists are code page 1252 and 1251; names arrive as UTF-8, in any case.
    Started moscow = start_with({"--city", "мОСКВА", "--lang", "ru"});
    EXPECT_EQ(moscow.warnings, "");
    EXPECT_NEAR(moscow.start.settings.dLatitude, 55.7522, 1e-3);
    EXPECT_NEAR(moscow.start.settings.dLongitude, 37.6156, 1e-3);
    EXPECT_EQ(moscow.start.settings.iCityCurrentRu, 0);
    EXPECT_EQ(moscow.start.settings.iCityCurrentEn, -1);
    EXPECT_TRUE(moscow.start.settings.bLatitudeStored);

    // Without --lang the default language 0 uses the English list, where this city is index 169.
    Started bogota = start_with({"--city", "BOGOTÁ"});
    EXPECT_EQ(bogota.warnings, "");
    EXPECT_NEAR(bogota.start.settings.dLatitude, 4.6097, 1e-3);
    EXPECT_NEAR(bogota.start.settings.dLongitude, -74.0817, 1e-3);
    EXPECT_EQ(bogota.start.settings.iCityCurrentEn, 169);

    // A Russian name in the English list, an unknown place, bytes that are not UTF-8, a
    // missing list: warnings, and the file's place stands.
    for (const char* name : {"Москва", "Atlantis", "\xff\xfe", ""}) {
        Started r = start_with({"--city", name}, "latitude=1\nlongitude=2\n");
        EXPECT_NE(r.warnings, "") << name;
        EXPECT_EQ(r.start.settings.dLatitude, 1.0) << name;
        EXPECT_EQ(r.start.settings.dLongitude, 2.0) << name;
    }
    // The list path does not exist, and the file stored no place, so latitude stays unset.
    Started no_list = start_with({"--city", "Moscow"}, "places_en=/no/such/list\n");
    EXPECT_NE(no_list.warnings, "");
    EXPECT_FALSE(no_list.start.settings.bLatitudeStored);
}

TEST(LinuxCommandLine, ScreenSaverSwitches) {
    const struct {
        // With -root, a valid manager window becomes the target, while "junk" is ignored. -window
        // ignores it. -window-id takes hex in either case or decimal, and wins over an earlier
        // -root. It refuses 0, negatives, a bare "0x", trailing junk, values above 32 bits and a
        // missing value.
        std::vector<const char*> args;
        const char* manager_window;
        StartOutcome outcome;
        DrawTarget target;
        unsigned long id;
    } cases[] = {
        {{}, nullptr, StartOutcome::kRun, DrawTarget::kOwnWindow, 0},
        {{"-window"}, nullptr, StartOutcome::kRun, DrawTarget::kOwnWindow, 0},
        {{"-root"}, nullptr, StartOutcome::kRun, DrawTarget::kRoot, 0},
        {{"-root"}, "0x2a00007", StartOutcome::kRun, DrawTarget::kGivenWindow, 0x2a00007},
        {{"-root"}, "junk", StartOutcome::kRun, DrawTarget::kRoot, 0},
        {{"-window"}, "0x2a00007", StartOutcome::kRun, DrawTarget::kOwnWindow, 0},
        {{"-window-id", "0x2A00007"}, nullptr, StartOutcome::kRun, DrawTarget::kGivenWindow, 0x2a00007},
        {{"-window-id", "44040199"}, nullptr, StartOutcome::kRun, DrawTarget::kGivenWindow, 44040199},
        {{"--window-id=12"}, nullptr, StartOutcome::kRun, DrawTarget::kGivenWindow, 12},
        {{"-root", "-window-id", "5"}, nullptr, StartOutcome::kRun, DrawTarget::kGivenWindow, 5},
        {{"-window-id", "0"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"-window-id", "-5"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"-window-id", "0x"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"-window-id", "12abc"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"-window-id", "0x100000000"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"-window-id", "99999999999999999999999"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"-window-id"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"--lat"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"--no-stars=1"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"--fullscreen"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"/s"}, nullptr, StartOutcome::kUsage, DrawTarget::kOwnWindow, 0},
        {{"--help"}, nullptr, StartOutcome::kHelp, DrawTarget::kOwnWindow, 0},
    };
    for (const auto& c : cases) {
        const Started r = start_with(c.args, "", c.manager_window);
        // Labels a case by its first one or two arguments.
        const std::string what = c.args.empty() ? "(none)" : std::string(c.args[0]) + (c.args.size() > 1 ? " " + std::string(c.args[1]) : "");
        EXPECT_EQ(r.outcome, c.outcome) << what;
        // Target and id are only meaningful when the program runs.
        if (c.outcome != StartOutcome::kRun) continue;
        EXPECT_EQ(r.start.target, c.target) << what;
        EXPECT_EQ(r.start.iWindowId, c.id) << what;
    }
}

// The screen-saver manager builds our command line from the installed description: each
// argument it can pass must be understood, with a sample value where it puts one.
TEST(LinuxCommandLine, EveryArgumentOfTheManagersDescriptionIsUnderstood) {
    std::ifstream file(CORVELLE_LINUX_DIR "/corvelle-moon.xml");
    ASSERT_TRUE(file) << "no description";
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    // Captures the value of each arg, arg-set or arg-unset attribute.
    const std::regex arg_attribute(R"re(\barg(-set|-unset)?="([^"]*)")re");
    const std::regex option_name(R"re(^(-+[a-z-]+))re");
    int seen = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), arg_attribute); it != std::sregex_iterator(); ++it) {
        std::string line = (*it)[2];
        // Only the first % is replaced: "Moscow" for a city option, "-45.5" otherwise.
        const std::size_t percent = line.find('%');
        if (percent != std::string::npos) {
            const bool city = line.find("--city") != std::string::npos;
            line.replace(percent, 1, city ? "Moscow" : "-45.5");
        }
        std::vector<std::string> words;
        std::istringstream split(line);
        // words must outlive args, which holds their c_str pointers.
        for (std::string w; split >> w;) words.push_back(w);
        std::vector<const char*> args;
        for (const std::string& w : words) args.push_back(w.c_str());
        const Started r = start_with(args);
        EXPECT_EQ(r.outcome, StartOutcome::kRun) << line;
        EXPECT_EQ(r.warnings, "") << line;
        ++seen;
    }
    // At least six attributes must be found, so a description the pattern no longer matches fails
    // instead of passing empty.
    EXPECT_GE(seen, 6) << "the description's arguments were not found";
}

}  // namespace
