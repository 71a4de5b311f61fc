// The installer's switches as administrators type them, and what it refuses.
#include "setup_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace installer;

// The program name is always dropped, whether quoted or not. Runs of spaces and tabs split words,
// and trailing blanks add nothing. Quotes are removed whether they wrap the whole word or start
// after the equals sign. A line that is empty, or only an unclosed quoted name, gives no words.
TEST(SetupCommandLine, WordsAfterTheProgramName) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"setup_corvelle.exe", {}},
        {"\"C:\\My Downloads\\setup_corvelle.exe\"", {}},
        {"\"C:\\My Downloads\\setup_corvelle.exe\" /S", {"/S"}},
        {"setup_corvelle.exe   /S\t/LANG=ru  ", {"/S", "/LANG=ru"}},
        // Quotes around the whole word or after the equals sign; a backslash before the
        // closing quote stays part of the folder.
        {"x.exe \"/D=C:\\My Games\" /S", {"/D=C:\\My Games", "/S"}},
        {"x.exe /D=\"C:\\My Games\\\" /S", {"/D=C:\\My Games\\", "/S"}},
        {"x.exe /D=\"C:\\a  b", {"/D=C:\\a  b"}},  // an unclosed quote runs to the end
        {"\"unclosed name", {}},
        {"", {}},
    };
    // The input line goes into the failure message, so a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(command_words(c.line), c.words) << c.line;
}

// Language comes back as an index: en gives 0, ru gives 1, and no /LANG gives -1. Forward slashes
// in /D come back as backslashes, so "D:/Games/Moon 3D" becomes "D:\Games\Moon 3D", while a UNC
// path is kept as typed. /uninstall selects kUninstall on its own, and an added /S sets bSilent
// without changing the mode.
TEST(SetupCommandLine, SwitchesInAnyOrderAndCase) {
    const struct {
        const char* line;
        SetupMode mode;
        bool silent;
        const char* folder;
        int language;
    } cases[] = {
        {"setup_corvelle.exe", SetupMode::kWelcome, false, "", -1},
        {"setup_corvelle.exe /S", SetupMode::kSilentInstall, true, "", -1},
        {"setup_corvelle.exe /s /lang=RU", SetupMode::kSilentInstall, true, "", 1},
        {"setup_corvelle.exe /LANG=en \"/D=C:\\Program Files\\Moon\" /S", SetupMode::kSilentInstall, true,
         "C:\\Program Files\\Moon", 0},
        {"setup_corvelle.exe /D=\"D:/Games/Moon 3D\" /S", SetupMode::kSilentInstall, true, "D:\\Games\\Moon 3D", -1},
        {"setup_corvelle.exe /S /D=\\\\server\\share\\Moon", SetupMode::kSilentInstall, true,
         "\\\\server\\share\\Moon", -1},
        {"\"C:\\Program Files\\Corvelle 3D\\setup_corvelle.exe\" /uninstall", SetupMode::kUninstall, false, "", -1},
        {"setup_corvelle.exe /S /UNINSTALL", SetupMode::kUninstall, true, "", -1},
    };
    for (const auto& c : cases) {
        SetupCommand command;
        std::string error;
        // ASSERT ends the whole test at the first refused line, because the fields of a refused
        // command mean nothing.
        ASSERT_TRUE(parse_setup_command(c.line, command, error)) << c.line << ": " << error;
        EXPECT_EQ(command.mode, c.mode) << c.line;
        EXPECT_EQ(command.bSilent, c.silent) << c.line;
        EXPECT_EQ(command.folder, c.folder) << c.line;
        EXPECT_EQ(command.language, c.language) << c.line;
    }
}

// The rules shown by the cases: /S takes no value, and /D with no value is an unknown switch. A
// repeated switch is refused, quoting its second occurrence. /LANG takes only en or ru, and an
// empty value is refused. /D must be a full path, so a bare name, "C:Corvelle" and "\Corvelle" all
// fail. /D or /LANG without /S is refused, and so is either one after /uninstall, even with /S.
TEST(SetupCommandLine, RefusalsSayWhy) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"x.exe /Q", "unknown switch: /Q"},
        {"x.exe /S=1", "unknown switch: /S=1"},
        {"x.exe /D", "unknown switch: /D"},
        {"x.exe /S /S", "switch given twice: /S"},
        {"x.exe /S /LANG=en /LANG=ru", "switch given twice: /LANG=ru"},
        {"x.exe /S /D=C:\\a /D=C:\\b", "switch given twice: /D=C:\\b"},
        {"x.exe /S /LANG=de", "/LANG takes en or ru: /LANG=de"},
        {"x.exe /S /LANG=", "/LANG takes en or ru: /LANG="},
        {"x.exe /S /D=", "/D needs a full folder path"},
        {"x.exe /S /D=Corvelle", "/D needs a full folder path"},
        {"x.exe /S /D=C:Corvelle", "/D needs a full folder path"},
        {"x.exe /S /D=\\Corvelle", "/D needs a full folder path"},
        {"x.exe /D=C:\\Corvelle", "/D and /LANG go with /S"},
        {"x.exe /LANG=ru", "/D and /LANG go with /S"},
        {"x.exe /uninstall /S /LANG=ru", "/uninstall takes no /D or /LANG"},
        {"x.exe /uninstall /D=C:\\x", "/uninstall takes no /D or /LANG"},
    };
    for (const auto& c : cases) {
        SetupCommand command;
        std::string error;
        EXPECT_FALSE(parse_setup_command(c.line, command, error)) << c.line;
        // rfind(reason, 0) == 0 only checks that the error starts with the reason, so the parser
        // may add more text after it.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.line << " gave: " << error;
    }
}

}  // namespace
