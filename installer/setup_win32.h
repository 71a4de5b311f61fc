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
#include <string>

namespace installer {

// One run of setup. The interface thread owns it; the worker reads install_folder and
// copy_ok, fixed before it starts, and writes unpack_ok before it reports kWorkerDone.
struct SetupRun {
    HINSTANCE instance = nullptr;
    bool silent = false;                 // /S: no window; message boxes go to the console
    std::string install_folder;          // ends with a backslash once Install was pressed
    std::string saver_path;              // the saver in the system directory
    DefaultsOutcome defaults;            // what the registry defaults came to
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
// What of this run's registry defaults was not written, as lines to end a message with; and
// the end message: heading and those lines (code page 1251, line breaks of the texts).
std::string not_written_note();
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

// setup_corvelle /S: the whole install without a window; returns the exit code.
int silent_install(const SetupCommand& command);
// setup_corvelle /uninstall [/S]: returns the exit code.
int run_uninstall(bool silent);
// Removes copies that earlier uninstallers left in the temporary folder (see run_uninstall).
void sweep_uninstaller_copies();

// The entry in the system's list of installed programs, written as soon as the folder
// exists; false when it cannot be written.
bool write_uninstall_entry();
// "EstimatedSize" of the entry from what is on disk now.
void record_installed_size();
// The program's own file, and the system directory.
std::string own_path();
std::string system_directory();
// Whether two paths name the same file: full, long paths compared without regard to case.
bool same_file_path(const std::string& a, const std::string& b);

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
bool copy_payload(HWND dialog);
// The longest name the installer writes into its folder, temporary names included.
std::size_t longest_written_name();

}  // namespace installer
