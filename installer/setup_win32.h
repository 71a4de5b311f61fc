// setup_corvelle's Windows side: its state, the two dialogs, the payload and the registry
// defaults. One interface thread; the worker thread unpacks the Moon texture.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

namespace installer {

// Program state. The worker reads install_folder and copy_ok, fixed before it starts.
extern HINSTANCE ghInstance;
extern std::string install_folder;  // ends with a backslash once Install was pressed
extern std::string saver_path;      // the saver in the system directory
extern bool copy_ok;
extern bool unpack_ok;
extern std::atomic<bool> gbCancel;  // the interface asks the worker to stop

// Wide text of the installer's code page 1251, line breaks as windows draw them.
std::wstring wide_text(const char* text);
// Puts the current language's text of number on a control (id 0: the dialog's title).
void put_text(HWND dialog, int id, int number);
// A message box titled "Corvelle 3D" with a text of the current language (or a given one).
int message_box(HWND owner, int number, UINT flags);
int message_box_text(HWND owner, const std::string& text, UINT flags);

// The welcome dialog (resource 133) and the progress dialog (resource 130).
INT_PTR CALLBACK welcome_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The worker started by the progress dialog, and a wait for it that keeps the interface
// thread's messages flowing (the worker's last message is sent synchronously).
HANDLE worker_thread();
void wait_for_worker();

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
