// setup_corvelle's Windows side: its state, the two dialogs, the payload and the registry
// defaults, the unattended install and the uninstaller. One interface thread; the worker
// thread unpacks the Moon texture.
#pragma once

#include "setup_command_line.h"
#include "wide_text_win32.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace installer {

// Numbers of the installer's texts that the code names.
constexpr int kFolderTooLong = 18;       // folders the narrow file calls cannot take
constexpr int kFolderNotInCodePage = 19;
constexpr int kSetupNotComplete = 20;
constexpr int kSetupComplete = 22;
constexpr int kAskRemove = 23;           // the uninstaller's question and final message
constexpr int kRemoved = 24;
constexpr int kRemovedIncompletely = 25;
constexpr int kKeptFiles = 26;
constexpr int kRemovedAtRestart = 27;
constexpr int kNotRemoved = 28;

// Program state. The worker reads install_folder and copy_ok, fixed before it starts.
extern HINSTANCE ghInstance;
extern std::string install_folder;  // ends with a backslash once Install was pressed
extern std::string saver_path;      // the saver in the system directory
extern bool copy_ok;
extern bool unpack_ok;
extern std::atomic<bool> gbCancel;  // the interface asks the worker to stop

extern bool gbSilent;  // /S: no window; what a message box would say goes to the console

// Wide text as UTF-8 (code-page text to wide text: widen, wide_text_win32.h).
std::string utf8(const std::wstring& text);
// Wide text of the installer's code page 1251, line breaks as windows draw them.
std::wstring wide_text(const char* text);
// Puts the current language's text of number on a control (id 0: the dialog's title).
void put_text(HWND dialog, int id, int number);
// A message box titled "Corvelle 3D" with a text of the current language, a given text of
// code page 1251 or a wide text; in a silent run a line on the console instead, answered
// with IDOK.
int message_box(HWND owner, int number, UINT flags);
int message_box_text(HWND owner, const std::string& text, UINT flags);
int message_box_wide(HWND owner, const std::wstring& text, UINT flags);
// Writes a line of wide text to the standard error stream when there is one (a pipe, a file
// or the console of the process that started setup); false when there is none.
bool console_line(const std::wstring& text);

// The welcome dialog (resource 133) and the progress dialog (resource 130).
INT_PTR CALLBACK welcome_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The worker started by the progress dialog, and a wait for it that keeps the interface
// thread's messages flowing (the worker's last message is sent synchronously).
HANDLE worker_thread();
void wait_for_worker();

// The folder the welcome dialog offers: "Corvelle 3D" in the system's program folder.
std::string default_folder();
// The installation folder (ending with a backslash) from a folder as typed, or the number
// of the text that refuses it (0 when taken).
int folder_refusal(const std::wstring& field, std::string& folder);
// Unpacks the pack in install_folder into the image through its temporary name and removes
// the pack; log: the decoder's progress lines on the standard output.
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

// Creates ...\Brindlecote\Corvelle\Setting and writes the installer's seven values, also
// for the desktop's user when that is another; false (nothing written) when this user's key
// cannot be created.
bool write_registry_defaults();
// Makes sure the folder (ending with a backslash) exists, creating missing levels.
bool ensure_folder(const std::string& folder);
// Writes every payload file, stepping the dialog's progress bar; true when all were written.
bool copy_payload(HWND dialog);
// The longest name the installer writes into its folder, temporary names included.
std::size_t longest_written_name();

}  // namespace installer
