// setup_corvelle's Windows side: its state, the two dialogs, the payload and the registry
// defaults, the unattended install and the uninstaller. One interface thread; the worker
// thread unpacks the Moon texture.
#pragma once

#include "installer_rules.h"
#include "installer_texts.h"
#include "setup_command_line.h"
#include "wide_text_win32.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace installer {

// A registry value as it stood before this run changed it, to be put back.
struct SavedValue {
    std::string name;
    bool present = false;
    DWORD type = REG_NONE;
    std::string data;
};
// What of an earlier install this run replaces, kept until the run completes: a run that
// does not complete leaves an earlier working install as it was.
struct EarlierInstall {
    std::vector<SavedValue> settings;          // the installer's seven values, this user's
    std::vector<SavedValue> desktop_settings;  // and the desktop's user's, when another
    std::string desktop_sid;
    bool entry_present = false;
    std::vector<SavedValue> entry;             // every value of the entry
};

// A drive found too small: its name ("X:"), and what the install needs there and what is
// free, both 0 when a write ran out of room after the check before copying had passed.
struct DriveShortage {
    std::string drive;
    std::uint64_t needed = 0;
    std::uint64_t free = 0;
};

// One run of setup. The interface thread owns it; the worker reads install_folder and
// copy_ok, fixed before it starts, and writes unpack_ok before it reports kWorkerDone.
struct SetupRun {
    HINSTANCE instance = nullptr;
    bool silent = false;                 // /S: no window; message boxes go to the console
    std::string install_folder;          // ends with a backslash once Install was pressed
    std::string saver_path;              // the saver in the system directory
    DefaultsOutcome defaults;            // what the registry defaults came to
    EarlierInstall earlier;
    bool entry_written = false;          // this run wrote the entry
    std::vector<std::string> created_levels;  // folders this run created, outermost first
    DriveShortage shortage;              // written before the worker reports kWorkerDone
    bool copy_ok = false;
    bool unpack_ok = false;
    std::string welcome_text;            // text kWelcomeText of the current language
    HFONT welcome_font = nullptr;
    HANDLE worker = nullptr;
    std::atomic<bool> cancel{false};     // the interface asks the worker to stop
    bool cancelling = false;             // Cancel is waiting for the worker
};
extern SetupRun gRun;

// Wide text of the installer's code page 1251, line breaks as windows draw them.
std::wstring wide_text(const char* text);
// Puts the current language's text on a control (id 0: the dialog's title).
void put_text(HWND dialog, int id, InstallerText text);
// A message box titled "Corvelle 3D" with a text of the current language, a given text of
// code page 1251 or a wide text; in a silent run a line on the console instead, answered
// with IDOK.
int message_box(HWND owner, InstallerText text, UINT flags);
int message_box_text(HWND owner, const std::string& text, UINT flags);
int message_box_wide(HWND owner, const std::wstring& text, UINT flags);
// What of this run's registry defaults was not written, and the drive found too small, as
// lines to end a message with; and the end message: heading and those lines (code page
// 1251, line breaks of the texts).
std::string not_written_note();
std::string shortage_note();
std::string end_message(InstallerText heading);
// Writes a line of wide text to the standard error stream when there is one (a pipe, a file
// or the console of the process that started setup); false when there is none.
bool console_line(const std::wstring& text);

// The welcome dialog (resource 133): its lParam is the std::string that receives the
// installation folder; it ends with IDOK on Install. The progress dialog (resource 130)
// installs into gRun.install_folder.
INT_PTR CALLBACK welcome_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the worker while the interface thread's messages keep flowing (the worker's
// last message is sent synchronously), then closes it.
void wait_for_worker();

// The folder the welcome dialog offers: "Corvelle 3D" in the system's program folder.
std::string default_folder();
// The installation folder (ending with a backslash) from a folder as typed; false with the
// text that refuses it.
bool folder_taken(const std::wstring& field, std::string& folder, InstallerText& refusal);
// Unpacks the pack in the installation folder into the image through its temporary name
// and removes the pack; log: the decoder's progress lines on the standard output.
bool unpack_image(bool log);

// A run that does not complete (it failed, or was cancelled) puts back what an earlier
// install had: this user's settings (and the desktop's user's) when they named an earlier
// install's files; the entry, with this run's files removed from its folder, when the entry
// named another folder. Folders this run created and left empty go as well. A first
// install keeps its settings and entry, which may name files not written.
void undo_incomplete_install();
// The installer's seven settings values under HKEY_CURRENT_USER (the desktop's user's under
// with_user_key) as they are now.
std::vector<SavedValue> saved_settings();
// Every value of the entry as it is now; false when there is no entry.
bool saved_entry(std::vector<SavedValue>& values);
// Whether the entry this run replaced names this run's folder.
bool earlier_entry_here();
// The entry as it was before this run wrote it: the earlier one, or none.
void restore_earlier_entry();

// Moments at which a test build of setup can be held, to be killed there from outside:
// after the settings, half-way through the pack and through the image, after unpacking.
// The shipped program never stops at them, nor skips the check of the drives' room.
enum class HoldPoint { kNone, kAfterSettings, kCopying, kUnpacking, kUnpacked };
#if defined(CORVELLE_SETUP_TEST_SEAMS)
void hold_at(HoldPoint point);
bool space_check_skipped();
#else
inline void hold_at(HoldPoint) {}
inline bool space_check_skipped() { return false; }
#endif

// setup_corvelle /S: the whole install without a window; returns the exit code.
int silent_install(const SetupCommand& command);
// setup_corvelle /uninstall [/S]: returns the exit code.
int run_uninstall(bool silent);
// Removes copies that earlier uninstallers left in the temporary folder (see run_uninstall).
void sweep_uninstaller_copies();

// The entry in the system's list of installed programs, written as soon as the folder
// exists; false when it cannot be written.
bool write_uninstall_entry();
// "EstimatedSize" of the entry this run wrote, from what is on disk now.
void record_installed_size();
// Removes the installer's files from a folder as the uninstaller does (changed payload
// files and the user's stay), and the folder when it is left empty.
void remove_installed_files(const std::string& folder);
// The program's own file, and the system directory.
std::string own_path();
std::string system_directory();
// Whether two paths name the same file: full, long paths compared without regard to case.
bool same_file_path(const std::string& a, const std::string& b);
// A file's size; 0 for a directory or when there is none.
std::uint64_t file_size(const std::string& path);
// A whole file's bytes; false when it cannot be read whole.
bool read_whole_file(const std::string& path, std::vector<unsigned char>& bytes);

// The payload: its file count (0 when damaged) and file index (0 is the saver).
struct PayloadFile {
    std::string name;
    const void* bytes = nullptr;
    DWORD size = 0;
};
int payload_count();
bool payload_file(int index, PayloadFile& file);

// Creates ...\Brindlecote\Corvelle\Setting and writes the installer's seven values, then
// the same for the desktop's user when that is another. This user's are written first:
// when one of them fails, the other user's are not tried.
DefaultsOutcome write_registry_defaults();
// Makes sure the folder (ending with a backslash) exists, creating missing levels.
bool ensure_folder(const std::string& folder);
// Writes every payload file, stepping the dialog's progress bar; true when all were written.
// Nothing is written when a drive has no room for all of it (gRun.shortage says which).
bool copy_payload(HWND dialog);
// The longest name the installer writes into its folder, temporary names included.
std::size_t longest_written_name();

}  // namespace installer
