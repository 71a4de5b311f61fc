// The Linux program's start-up input: the settings file under the user's configuration
// folder and the command line, turned into the same SaverSettings record the Windows saver
// reads from its registry key, plus where to draw (the X11 screen-saver conventions).
#pragma once

#include "settings_store.h"

#include <string>

// Where the program draws: its own top-level window (the default), the root window (or the
// manager's window handed over in XSCREENSAVER_WINDOW), or a window named by its id.
enum class DrawTarget { kOwnWindow, kRoot, kGivenWindow };

struct LinuxStart {
    SaverSettings settings;
    DrawTarget target;
    unsigned long iWindowId;  // kGivenWindow only
};

// "$XDG_CONFIG_HOME/corvelle/settings.ini", or "$HOME/.config/corvelle/settings.ini" when
// XDG_CONFIG_HOME is unset, empty or relative (as the base directory rules say); "" when
// neither gives an absolute folder. Either argument may be null.
std::string settings_file_path(const char* xdg_config_home, const char* home);

// The record before any file or option: the Windows store's defaults, except that texture
// and city paths point into the installed data folder (data_dir), since here there is no
// installer to write them.
SaverSettings default_linux_settings(const char* data_dir);

// Applies a settings file's text ("key = value" lines; '#' or ';' comments and [sections]
// ignored; the last of duplicate keys wins) onto the record. A value that does not parse
// gets the store's outcome for a misshaped value: latitude and longitude become "not
// stored", switches and language keep their defaults, a path keeps its default.
// Returns the number of lines that were ignored as bad (for a warning, never fatal).
int apply_settings_text(const std::string& text, SaverSettings& settings);

// Reads the file at path (a missing file is no error: nothing changes). Files larger than
// kSettingsFileLimit bytes are not read at all.
constexpr std::size_t kSettingsFileLimit = 64 * 1024;
int apply_settings_file(const char* path, SaverSettings& settings);

enum class StartOutcome {
    kRun,    // start with LinuxStart
    kHelp,   // --help: the usage text on standard output, exit 0
    kUsage,  // an unknown option or a missing argument: usage on standard error, exit 2
};

// The command line over a record already read from the file; options win. Understands
//   --lat DEG  --lon DEG  --no-stars  --no-panel  --lang en|ru  --city NAME (UTF-8)
//   -window-id ID (decimal or 0x hex)  -root  -window  --help
// (also --lat=DEG and --window-id). A bad option value is reported in `warnings` and ignored,
// so the file's value or the default stands. --city is looked up after --lang wherever it
// appears, in the city file of the language finally chosen; a name not found is a warning.
// xscreensaver_window: the value of XSCREENSAVER_WINDOW (may be null), which -root uses.
StartOutcome parse_command_line(int argc, const char* const* argv, const char* xscreensaver_window,
                                LinuxStart& start, std::string& warnings);

// The usage text, one option a line.
const char* usage_text();

// Parses a window id as X11 screen-saver managers pass it: decimal or 0x hex, non-zero and
// within 32 bits, nothing else around it.
bool parse_window_id(const char* text, unsigned long& id);
