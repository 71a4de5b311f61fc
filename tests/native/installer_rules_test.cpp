// The installer's folder and path rules, progress steps, default language and end message.
#include "installer_rules.h"
#include "text_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace installer;

// A missing trailing backslash is added and an existing one is not doubled, so an empty field
// becomes a lone backslash. The 400-character field is cut to 298 characters before the backslash
// is added, giving 299.
TEST(InstallerFolder, FieldGetsOneTrailingBackslash) {
    EXPECT_EQ(folder_from_field("C:\\Games"), "C:\\Games\\");
    EXPECT_EQ(folder_from_field("C:\\Games\\"), "C:\\Games\\");
    EXPECT_EQ(folder_from_field(""), "\\");
    // Only the field's first 298 characters count.
    EXPECT_EQ(folder_from_field(std::string(400, 'a')).size(), 299u);
}

// A path fits while folder plus name stays at 259 characters or fewer, one below 260 so the
// terminating zero has room, and while the folder alone is at most 247.
TEST(InstallerFolder, LengthLimitsOfTheNarrowCalls) {
    // longest name 24: "moon_1024x1024.pack.part"
    struct Case { std::size_t folder, name; bool fits; } cases[] = {
        {235, 24, true},   // 259 characters: the longest path the calls take
        {236, 24, false},  // 260: no room for the zero
        {247, 5, true},    // the folder itself just below the directory limit
        {248, 5, false},   // CreateDirectoryA refuses it
        {3, 24, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folder_length_fits(c.folder, c.name), c.fits) << c.folder << " + " << c.name;
}

// Each level is the text before a backslash, outermost first. The trailing backslash adds no empty
// level, and "\\" alone gives none.
TEST(InstallerFolder, LevelsOutermostFirst) {
    EXPECT_EQ(folder_levels("C:\\A\\B\\C\\"), (std::vector<std::string>{"C:", "C:\\A", "C:\\A\\B", "C:\\A\\B\\C"}));
    // A backslash at the very first position makes no level of its own.
    EXPECT_EQ(folder_levels("\\top\\"), (std::vector<std::string>{"\\top"}));
    EXPECT_TRUE(folder_levels("\\").empty());
}

TEST(InstallerPayload, FileCountAndStep) {
    EXPECT_EQ(parse_file_count("7"), 7);
    for (const char* bad : {"", "0", "-3", "7x", " 7", "x", "99999"}) EXPECT_EQ(parse_file_count(bad), 0) << bad;
    EXPECT_EQ(parse_file_count(nullptr), 0);
    EXPECT_EQ(progress_step(7), 15);
    EXPECT_EQ(progress_step(4), 25);
    EXPECT_EQ(progress_step(3), 34);
    EXPECT_EQ(progress_step(0), 0);
}

// Only the primary language decides. 0x0843 and 0x0443 share the low part 0x43, so both give the
// Russian block, and the neutral 0x0000 falls to English.
TEST(InstallerLanguage, DefaultFromThePrimaryLanguage) {
    for (unsigned russian : {0x0419u, 0x0422u, 0x0423u, 0x0427u, 0x043Fu, 0x0440u, 0x0443u, 0x0843u})
        EXPECT_EQ(default_text_block(russian), kRussianBlock) << std::hex << russian;
    for (unsigned english : {0x0409u, 0x0407u, 0x040Cu, 0x0415u, 0x0000u})
        EXPECT_EQ(default_text_block(english), kEnglishBlock) << std::hex << english;
}

// English takes half the width and Russian two fifths, cut toward zero: 89 * 2 / 5 is 35.6, which
// gives 35.
TEST(InstallerWelcome, TextOffsetPerLanguage) {
    EXPECT_EQ(welcome_text_offset(90, kEnglishBlock), 45);
    EXPECT_EQ(welcome_text_offset(90, kRussianBlock), 36);
    EXPECT_EQ(welcome_text_offset(89, kRussianBlock), 35);  // toward zero
}

// A separator is added only when the folder lacks a trailing backslash. The hand-over parameters
// are the desk.cpl entry followed by the path as it is, unquoted.
TEST(InstallerHandOver, PathsAndCommand) {
    EXPECT_EQ(file_in_folder("C:\\windows\\system32", "Corvelle.scr"), "C:\\windows\\system32\\Corvelle.scr");
    EXPECT_EQ(file_in_folder("C:\\", "Corvelle.scr"), "C:\\Corvelle.scr");
    EXPECT_EQ(handover_parameters("C:\\windows\\system32\\Corvelle.scr"),
              "desk.cpl,InstallScreenSaver C:\\windows\\system32\\Corvelle.scr");
}

// Each list that is not empty gets its own "\n\r" part, led by its label, with the names joined by
// a comma and a space. An empty outcome gives no text.
TEST(InstallerDefaults, NoteNamesWhatWasNotWritten) {
    const std::string key = "HKEY_CURRENT_USER\\SOFTWARE\\Brindlecote\\Corvelle\\Setting";
    const struct {
        DefaultsOutcome outcome;
        const char* note;
    } cases[] = {
        {{}, ""},
        {{{"Language"}, {}}, "\n\rmine: Language"},
        {{{"places00", "ShowText"}, {}}, "\n\rmine: places00, ShowText"},
        {{{key}, {}}, "\n\rmine: HKEY_CURRENT_USER\\SOFTWARE\\Brindlecote\\Corvelle\\Setting"},
        {{{}, {"textures00"}}, "\n\rtheirs: textures00"},
        {{{"Language"}, {"textures00", "textures01"}}, "\n\rmine: Language\n\rtheirs: textures00, textures01"},
    };
    for (const auto& c : cases) EXPECT_EQ(defaults_note(c.outcome, "mine:", "theirs:"), c.note);
}

// Every file is rounded up to whole clusters, and an empty file takes none. Each new copy is
// written while its old copy (the second number) still stands, and only then is the old copy
// freed; the answer is the highest running total. In the last case, the first file needs k and
// frees 3k, so the 3k file after it still peaks at k.
TEST(InstallerSpace, MostTheDriveHoldsWhileTheFilesAreWritten) {
    constexpr std::uint64_t k = 4096;
    const struct {
        const char* what;
        std::vector<FileSpace> files;
        std::uint64_t cluster, needed;
    } cases[] = {
        {"nothing to write", {}, k, 0},
        {"a first install: everything, in whole clusters", {{100, 0}, {5000, 0}, {2097206, 0}}, k, k + 2 * k + 513 * k},
        {"a drive without clusters counts bytes", {{100, 0}, {5000, 0}}, 1, 5100},
        {"an empty file takes no cluster", {{0, 0}, {1, 0}}, k, k},
        {"the same files again: the largest stands beside its new copy", {{5000, 5000}, {2097206, 2097206}, {100, 100}},
         k, 513 * k},
        {"a larger file last: its new copy beside the old one", {{k, 0}, {2 * k, k}}, k, 3 * k},
        {"a smaller file first makes room for a later one", {{k, 3 * k}, {3 * k, 0}}, k, k},
    };
    for (const auto& c : cases) EXPECT_EQ(space_needed(c.files, c.cluster), c.needed) << c.what;
}

// The value is bytes divided by 1048576, shown with one decimal. It is rounded up when up is set
// and down otherwise: 2097206 bytes is 2.00005 MB, so it shows 2.1 up and 2.0 down. The third
// argument is the decimal mark.
TEST(InstallerSpace, MegabytesNeverShowWhatIsNeededSmallerNorWhatIsFreeLarger) {
    const struct {
        std::uint64_t bytes;
        bool up;
        char point;
        const char* text;
    } cases[] = {
        {0, true, '.', "0.0"},
        {1, true, '.', "0.1"},
        {1, false, '.', "0.0"},
        {1048576, true, '.', "1.0"},
        {1048576, false, '.', "1.0"},
        {2097206, true, '.', "2.1"},  // the unpacked image
        {2097206, false, '.', "2.0"},
        {734003, true, ',', "0,7"},   // just under 0.7 MB
        {734003, false, ',', "0,6"},
        {UINT64_MAX, true, '.', "17592186044416.0"},
        {UINT64_MAX, false, '.', "17592186044415.9"},
    };
    for (const auto& c : cases) EXPECT_EQ(megabytes_text(c.bytes, c.up, c.point), c.text) << c.bytes << " " << c.up;
}

// %n takes the n-th value, counting from 1. A mark with no value, %0, %a and a lone % stay as
// written, and in %%1 only the second % starts a mark.
TEST(InstallerTexts, ValuesTakeTheirMarks) {
    const struct {
        const char* text;
        std::vector<std::string> values;
        const char* out;
    } cases[] = {
        {"Not enough space on drive %1.", {"X:"}, "Not enough space on drive X:."},
        {"%2 of %1", {"a", "b"}, "b of a"},
        {"%1 and %3", {"a"}, "a and %3"},
        {"100%", {}, "100%"},
        {"%%1", {"x"}, "%x"},
        {"%0 %a", {"x"}, "%0 %a"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_values(c.text, c.values), c.out) << c.text;
}

// Each "\n\r" pair becomes "\r\n", while a lone "\n" is left as it is.
TEST(InstallerTexts, LineBreaksForWindows) {
    EXPECT_EQ(with_window_line_breaks("a\n\rb"), "a\r\nb");
    EXPECT_EQ(with_window_line_breaks("a\n\r\n\rb\n"), "a\r\n\r\nb\n");
    EXPECT_EQ(with_window_line_breaks("plain"), "plain");
}

}  // namespace
