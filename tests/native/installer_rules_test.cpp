// The installer's folder and path rules, progress steps, default language and end message.
#include "installer_rules.h"
#include "text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace installer;

TEST(InstallerFolder, FieldGetsOneTrailingBackslash) {
    EXPECT_EQ(folder_from_field("C:\\Games"), "C:\\Games\\");
    EXPECT_EQ(folder_from_field("C:\\Games\\"), "C:\\Games\\");
    EXPECT_EQ(folder_from_field(""), "\\");
    // Only the field's first 298 characters count.
    EXPECT_EQ(folder_from_field(std::string(400, 'a')).size(), 299u);
}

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

TEST(InstallerLanguage, DefaultFromThePrimaryLanguage) {
    for (unsigned russian : {0x0419u, 0x0422u, 0x0423u, 0x0427u, 0x043Fu, 0x0440u, 0x0443u, 0x0843u})
        EXPECT_EQ(default_text_block(russian), kRussianBlock) << std::hex << russian;
    for (unsigned english : {0x0409u, 0x0407u, 0x040Cu, 0x0415u, 0x0000u})
        EXPECT_EQ(default_text_block(english), kEnglishBlock) << std::hex << english;
}

TEST(InstallerWelcome, TextOffsetPerLanguage) {
    EXPECT_EQ(welcome_text_offset(90, kEnglishBlock), 45);
    EXPECT_EQ(welcome_text_offset(90, kRussianBlock), 36);
    EXPECT_EQ(welcome_text_offset(89, kRussianBlock), 35);  // toward zero
}

TEST(InstallerHandOver, PathsAndCommand) {
    EXPECT_EQ(file_in_folder("C:\\windows\\system32", "Corvelle.scr"), "C:\\windows\\system32\\Corvelle.scr");
    EXPECT_EQ(file_in_folder("C:\\", "Corvelle.scr"), "C:\\Corvelle.scr");
    EXPECT_EQ(handover_parameters("C:\\windows\\system32\\Corvelle.scr"),
              "desk.cpl,InstallScreenSaver C:\\windows\\system32\\Corvelle.scr");
}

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

TEST(InstallerTexts, LineBreaksForWindows) {
    EXPECT_EQ(with_window_line_breaks("a\n\rb"), "a\r\nb");
    EXPECT_EQ(with_window_line_breaks("a\n\r\n\rb\n"), "a\r\n\r\nb\n");
    EXPECT_EQ(with_window_line_breaks("plain"), "plain");
}

}  // namespace
