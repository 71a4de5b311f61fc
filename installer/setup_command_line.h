// The installer's command line, as administrators script it:
//   setup_corvelle.exe                                 the welcome dialog
//   setup_corvelle.exe /S [/D=FOLDER] [/LANG=en|ru]    install without a window
//   setup_corvelle.exe /uninstall [/S]                 remove (asks once unless /S)
// Switch names are case-insensitive and come in any order. A value with blanks is quoted,
// either the whole word ("/D=C:\My Games") or after the equals sign (/D="C:\My Games").
// Quotes are dropped wherever they stand and backslashes are kept as written: a folder holds
// no quotes, and "C:\Games\" must not lose its closing quote to the backslash before it.
// Portable, so it is tested natively and fuzzed.
#pragma once

#include <string>
#include <vector>

namespace installer {

enum class SetupMode { kWelcome, kSilentInstall, kUninstall };

struct SetupCommand {
    SetupMode mode = SetupMode::kWelcome;
    bool bSilent = false;   // /S
    std::string folder;     // /D: an absolute folder, backslashes only; empty when not given
    int language = -1;      // /LANG: 0 English, 1 Russian, -1 not given
};

// Exit codes of the unattended runs (the welcome dialog's run always ends with 0).
constexpr int kExitDone = 0;
constexpr int kExitNotComplete = 1;      // something could not be installed or removed
constexpr int kExitUsage = 2;            // the command line was not understood
constexpr int kExitFolderRefused = 3;    // /D too long or outside the system's code page
constexpr int kExitDeclined = 4;         // the removal question was answered No
constexpr int kExitRestartNeeded = 3010; // removed; the rest goes when Windows restarts

constexpr const char* kSetupUsage =
    "usage: setup_corvelle.exe [/S [/D=FOLDER] [/LANG=en|ru]] | [/uninstall [/S]]";

// The words after the program's name in a whole command line (program name first, quoted or
// not, as the system hands it over), split at blanks outside quotes, quotes removed.
std::vector<std::string> command_words(const std::string& line);

// Reads the switches of a whole command line; false with a one-line reason for anything it
// does not take: an unknown or repeated switch, /D or /LANG without /S or with /uninstall,
// an empty or relative folder, a language other than en or ru.
bool parse_setup_command(const std::string& line, SetupCommand& command, std::string& error);

}  // namespace installer
