/*
 * Splits a whole command line into words after the program's name and turns them into a
 * SetupCommand. command_words skips the name, then cuts the rest at blanks outside quotes and
 * drops every quote character. parse_setup_command splits each word at its first '=', lowercases
 * the switch name and matches it against four switches. It then checks which switches were
 * combined and picks the mode. The local flags uninstall and has_folder track what was seen,
 * alongside bSilent and language in the command itself.
 */
#include "setup_command_line.h"

#include <cctype>

namespace installer {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string lower(std::string text) {
    // The cast to unsigned char keeps bytes above 0x7F out of tolower as negative values, which it
    // does not accept.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "X:\..." or "\\server\share...": a relative folder would land wherever setup was started.
bool is_absolute_folder(const std::string& folder) {
    // "C:\Games" passes, while "C:Games" fails because its third character is not a backslash.
    const bool drive = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
                       folder[1] == ':' && folder[2] == '\\';
    // The third-character test refuses three leading backslashes, so "\\\x" is not taken as a
    // share.
    const bool share = folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\' && folder[2] != '\\';
    return drive || share;
}

}  // namespace

std::vector<std::string> command_words(const std::string& line) {
    std::size_t i = 0;
    // The program's name: up to the closing quote when it starts with one, else to a blank.
    if (i < line.size() && line[i] == '"') {
        const std::size_t close = line.find('"', 1);
        // An opening quote with no closing one swallows the whole line, which leaves no words.
        i = close == std::string::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !is_blank(line[i])) ++i;

    std::vector<std::string> words;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) break;
        std::string word;
        bool quoted = false;
        // A quote only toggles the state, so /D="C:\My Games" becomes the single word /D=C:\My
        // Games. An unclosed quote runs to the end of the line.
        for (; i < line.size() && (quoted || !is_blank(line[i])); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
        }
        // A word made only of quotes becomes an empty word, which the parser rejects as an unknown
        // switch.
        words.push_back(word);
    }
    return words;
}

bool parse_setup_command(const std::string& line, SetupCommand& command, std::string& error) {
    command = SetupCommand{};
    bool uninstall = false, has_folder = false;
    for (const std::string& word : command_words(line)) {
        const std::size_t equals = word.find('=');
        // With no '=', substr(0, npos) takes the whole word as the name.
        const std::string name = lower(word.substr(0, equals));
        const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        bool repeated = false;
        // "/S=1" carries an equals sign, so it falls through to the unknown-switch error.
        if (name == "/s" && equals == std::string::npos) {
            repeated = command.bSilent;
            command.bSilent = true;
        } else if (name == "/uninstall" && equals == std::string::npos) {
            repeated = uninstall;
            uninstall = true;
        } else if (name == "/d" && equals != std::string::npos) {
            repeated = has_folder;
            has_folder = true;
            command.folder = value;
            // Slashes are turned into backslashes before the check, so "C:/Games" passes as
            // "C:\Games". An empty "/D=" fails because it is shorter than three characters.
            for (char& c : command.folder)
                if (c == '/') c = '\\';
            // This check returns before the repeat test, so a second /D that is relative reports
            // the path error, not the repetition.
            if (!is_absolute_folder(command.folder)) {
                error = "/D needs a full folder path such as /D=\"C:\\Program Files\\Corvelle 3D\": " + word;
                return false;
            }
        } else if (name == "/lang" && equals != std::string::npos) {
            repeated = command.language >= 0;
            const std::string code = lower(value);
            // The value is lowercased, so "RU" gives 1. The -2 never outlives this switch, because
            // it returns at once.
            command.language = code == "en" ? 0 : code == "ru" ? 1 : -2;
            if (command.language == -2) {
                error = "/LANG takes en or ru: " + word;
                return false;
            }
        } else {
            error = "unknown switch: " + word;
            return false;
        }
        if (repeated) {
            error = "switch given twice: " + word;
            return false;
        }
    }
    // This test runs first, so "/uninstall /D=C:\x" gets this message rather than the one below.
    if (uninstall && (has_folder || command.language >= 0)) {
        error = "/uninstall takes no /D or /LANG";
        return false;
    }
    if (!uninstall && !command.bSilent && (has_folder || command.language >= 0)) {
        error = "/D and /LANG go with /S";
        return false;
    }
    // /uninstall wins over /S in the mode; bSilent stays set so the uninstaller can still be told
    // to run silently.
    command.mode = uninstall ? SetupMode::kUninstall
                   : command.bSilent ? SetupMode::kSilentInstall
                                     : SetupMode::kWelcome;
    return true;
}

}  // namespace installer
