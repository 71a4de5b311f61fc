// The installer's own interface texts in English and Russian: a text table like the
// saver's, with a fixed 400-byte shared buffer, English until the welcome dialog chooses,
// and rebuilt every time the welcome dialog opens. Looked up with the table's operations
// (text_table.h; set_item_text in text_table_win32.h) on gTexts and text_block.
#pragma once

#include "text_table.h"

#include <cstddef>

namespace installer {

// The installer's text numbers (the wording of each is in installer_texts.cpp).
enum InstallerText : int {
    kCancelButton = 1,
    kVersionLine = 5,
    kBrowseButton = 6,
    kInstallButton = 7,
    kLanguageLabel = 8,
    kSetupTitle = 9,          // both dialogs
    kWelcomeText = 10,        // drawn beside the picture
    kFolderLabel = 11,
    kAskExitSetup = 12,       // Cancel in the welcome dialog
    kRightsNotice = 13,
    kCopyingFiles = 14,
    kUnpackingPictures = 15,
    kBrowseTitle = 16,        // inside the folder browser
    kCannotWriteFile = 17,    // followed by a space and the file's name
    kFolderTooLong = 18,      // folders the narrow file calls cannot take
    kFolderNotInCodePage = 19,
    kSetupNotComplete = 20,
    kSetupInterrupted = 21,
    kSetupComplete = 22,
    kAskRemove = 23,          // the uninstaller's question and final message
    kRemoved = 24,
    kRemovedIncompletely = 25,
    kKeptFiles = 26,
    kRemovedAtRestart = 27,
    kNotRemoved = 28,
    kSettingsNotWritten = 29,         // followed by the values (or the key) not written
    kDesktopSettingsNotWritten = 30,  // the same for the desktop's user, when another
    kDriveFull = 31,                  // %1: the drive
    kSpaceNeeded = 32,                // %1 megabytes needed there, %2 free
};

constexpr std::size_t kSharedTextSize = 400;  // every installer text is shorter

extern int text_block;  // 100 English (the start), 0 Russian
extern TextTable gTexts;

// Releases the previous table and builds it anew; no once-only guard.
void build_texts();
// The text in the current language.
const char* installer_text(InstallerText text);

}  // namespace installer
