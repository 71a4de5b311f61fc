// The installer's rules that need no window: the installation folder and the paths written
// into it, the payload's file count and progress step, the default language, where the
// welcome text starts, the hand-over command and the texts' line breaks. Portable, so they
// are tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace installer {

constexpr std::size_t kFolderFieldLimit = 298;  // characters taken from the folder field
// The narrow file calls take a path of at most 259 characters (260 with its zero), and a
// directory they create at most 247 (room is kept for an 8.3 name).
constexpr std::size_t kPathLimit = 260;
constexpr std::size_t kFolderLimit = 248;

constexpr const char* kPackName = "moon_1024x1024.pack";
constexpr const char* kImageName = "moon_2048x1024.bmp";
// A file is written under its name plus this suffix and renamed when whole.
constexpr const char* kPartSuffix = ".part";

// The installation folder from the folder field: a backslash is appended unless the text
// ends with one, so an empty field gives "\".
std::string folder_from_field(const std::string& field);

// Whether every file written into a folder of folder_length characters (its longest name
// longest_name characters, temporary names included) fits the narrow calls' limits.
bool folder_length_fits(std::size_t folder_length, std::size_t longest_name);

// The directories that make up a folder ending with a backslash, outermost first: the path
// up to each backslash after the first character ("C:\A\B\" gives "C:", "C:\A", "C:\A\B").
std::vector<std::string> folder_levels(const std::string& folder);

// The payload's file count from its decimal text; 0 for anything but a positive number.
int parse_file_count(const char* text);
// The progress bar's step per file: 100 / count, rounded up (15 for 7 files).
int progress_step(int count);

// text_block of the installer's default language for a language id (primary language in
// its low 10 bits): Russian for the languages of the region that reads it, else English.
int default_text_block(unsigned language_id);

// Where the welcome text starts below the picture's top: half the picture's height in
// English, two fifths (rounded toward zero) in Russian, whose text has two lines.
int welcome_text_offset(int picture_height, int block);

// A file in a folder (a backslash is put between them unless the folder ends with one).
std::string file_in_folder(const std::string& folder, const std::string& name);
// The display settings' command that installs the saver (the path is not quoted).
std::string handover_parameters(const std::string& saver_path);

// What writing the registry defaults came to: what could not be written, as value names, or
// as the key's path when the key itself could not be made or reached. Setup goes on only
// when all of this user's were written; the desktop's user (another user, when elevation
// runs setup as an administrator) is only told of.
struct DefaultsOutcome {
    std::vector<std::string> own_failed;
    std::vector<std::string> desktop_failed;
};
// The lines the end message gets for what was not written: a line break, the label, a space
// and the names (", " between them), per user; "" when everything was written.
std::string defaults_note(const DefaultsOutcome& outcome, const std::string& own_label,
                          const std::string& desktop_label);

// Room on a drive. A file the installer writes there: its size, and that of the file of the
// same name it replaces (0 when there is none).
struct FileSpace {
    std::uint64_t new_bytes;
    std::uint64_t old_bytes;
};
// The most the drive must hold beyond what it holds now while the files are written in
// their order: each goes to its temporary name while the file it replaces still stands,
// and that one goes only at the rename. Every size counts whole clusters.
std::uint64_t space_needed(const std::vector<FileSpace>& files, std::uint64_t cluster);
// A size in megabytes with one decimal, rounded up or down as asked (what is needed is
// never shown smaller, nor what is free larger), decimal_point between the digits.
std::string megabytes_text(std::uint64_t bytes, bool round_up, char decimal_point);
// The text with "%1", "%2", ... replaced by the values in order; a mark without its value
// stays as it is.
std::string with_values(const std::string& text, const std::vector<std::string>& values);

// Line breaks of the texts are line feed then carriage return; windows draw the usual
// carriage return then line feed.
std::string with_window_line_breaks(const std::string& text);

}  // namespace installer
