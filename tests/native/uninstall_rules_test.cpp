// The uninstall entry's values, which names in the folder removal takes, and its report.
#include "uninstall_rules.h"

#include "city_file.h"
#include "setup_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace installer;

// The install location drops one trailing backslash, except from a drive root. The command quotes
// the setup program's full path and adds /S for a silent run.
TEST(UninstallEntry, LocationCommandAndSize) {
    EXPECT_EQ(install_location("C:\\Program Files\\Corvelle 3D\\"), "C:\\Program Files\\Corvelle 3D");
    EXPECT_EQ(install_location("C:\\"), "C:\\");
    EXPECT_EQ(uninstall_command("C:\\Program Files\\Corvelle 3D\\", false),
              "\"C:\\Program Files\\Corvelle 3D\\setup_corvelle.exe\" /uninstall");
    EXPECT_EQ(uninstall_command("D:\\M\\", true), "\"D:\\M\\setup_corvelle.exe\" /uninstall /S");
    // Sizes round up to whole kilobytes, so 1025 bytes is 2; a size past 32 bits gives 0xFFFFFFFF
    // rather than wrapping.
    EXPECT_EQ(size_in_kb(0), 0u);
    EXPECT_EQ(size_in_kb(1), 1u);
    EXPECT_EQ(size_in_kb(1024), 1u);
    EXPECT_EQ(size_in_kb(1025), 2u);
    EXPECT_EQ(size_in_kb(0xFFFFFFFFull * 1024 + 1), 0xFFFFFFFFu);  // kept in its 32 bits
}

TEST(UninstallFolder, FateOfEachName) {
    const std::vector<std::string> payload = {"town_en", "town_ru", "moon_1024x1024.pack", "moon_256x128.bmp",
                                              "readme.txt", "license.txt"};
    // Names match without regard to case. Payload names go only if unchanged, except the .pack
    // name, which goes outright, as do moon_2048x1024.bmp and the setup program though they are
    // not in the payload. A .part suffix is removed only on a name that would itself go, so
    // notes.txt.part and a bare .part stay. A payload name with another suffix, or cut short, is
    // kept.
    const struct {
        const char* name;
        FileFate fate;
    } cases[] = {
        {"moon_2048x1024.bmp", FileFate::kRemove},
        {"MOON_2048x1024.BMP", FileFate::kRemove},
        {"moon_1024x1024.pack", FileFate::kRemove},  // only ever there half-way
        {"setup_corvelle.exe", FileFate::kRemove},
        {"moon_2048x1024.bmp.part", FileFate::kRemove},
        {"town_ru.PART", FileFate::kRemove},
        {"setup_corvelle.exe.part", FileFate::kRemove},
        {"town_en", FileFate::kRemoveIfUnchanged},
        {"Town_RU", FileFate::kRemoveIfUnchanged},
        {"readme.txt", FileFate::kRemoveIfUnchanged},
        {"license.txt", FileFate::kRemoveIfUnchanged},
        {"moon_256x128.bmp", FileFate::kRemoveIfUnchanged},
        {"notes.txt", FileFate::kKeep},
        {"notes.txt.part", FileFate::kKeep},
        {".part", FileFate::kKeep},
        {"town_en.bak", FileFate::kKeep},
        {"town_e", FileFate::kKeep},
        {"Corvelle.scr", FileFate::kKeep},  // the saver belongs in the system directory
    };
    for (const auto& c : cases) EXPECT_EQ(file_fate(c.name, payload), c.fate) << c.name;
    // What a city list's rewrite killed half-way leaves goes with the rest.
    EXPECT_EQ(file_fate(std::string("town_en") + kCityTempSuffix, payload), FileFate::kRemove);
}

TEST(UninstallReport, ListsUnderTheirHeadingsAndExitCode) {
    const RemovalTexts texts = {"Removed.", "Not all removed.", "Kept:", "At restart:", "Failed:"};
    RemovalOutcome outcome;
    // An empty outcome gives just the success line and the done exit code.
    EXPECT_EQ(removal_report(outcome, "C:\\M\\", texts), "Removed.");
    EXPECT_EQ(removal_exit_code(outcome), kExitDone);

    outcome.kept = {"town_en", "Notes.txt", "album\\"};
    // Kept names follow a line with the folder, its trailing backslash dropped. Each name is
    // indented four spaces and sorted without regard to case, so album comes before Notes before
    // town. Lines are separated by "\n\r".
    EXPECT_EQ(removal_report(outcome, "C:\\M\\", texts),
              "Removed.\n\r\n\rKept:\n\rC:\\M\n\r    album\\\n\r    Notes.txt\n\r    town_en");
    EXPECT_EQ(removal_exit_code(outcome), kExitDone);  // the user's files are no failure

    outcome.at_restart = {"C:\\M\\setup_corvelle.exe"};
    // A file left for restart changes the exit code. A failure outranks it, switches the headline
    // to the incomplete text and adds each list under its own heading.
    EXPECT_EQ(removal_exit_code(outcome), kExitRestartNeeded);
    outcome.failed = {"C:\\windows\\system32\\Corvelle.scr"};
    EXPECT_EQ(removal_report(outcome, "C:\\M\\", texts),
              "Not all removed.\n\r\n\rKept:\n\rC:\\M\n\r    album\\\n\r    Notes.txt\n\r    town_en"
              "\n\r\n\rAt restart:\n\r    C:\\M\\setup_corvelle.exe"
              "\n\r\n\rFailed:\n\r    C:\\windows\\system32\\Corvelle.scr");
    EXPECT_EQ(removal_exit_code(outcome), kExitNotComplete);

    // Installed into a folder full of other things: the message stays readable.
    RemovalOutcome crowded;
    // 25 kept names, a to y.
    for (char c = 'a'; c <= 'y'; ++c) crowded.kept.push_back(std::string(1, c));
    const std::string report = removal_report(crowded, "D:\\", texts);
    // Only 19 names are listed, a through s, followed by a count of the 6 left out.
    EXPECT_NE(report.find("\n\r    s\n\r    ... (+6)"), std::string::npos) << report;
    EXPECT_EQ(report.find("    t"), std::string::npos) << report;
}

}  // namespace
