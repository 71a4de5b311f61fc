// What the dialogs, the unattended install and the uninstaller share: the run's state, texts
// on controls and in message boxes, the default folder and its check, the unpacking.
#include "setup_win32.h"
#include "texture_pack.h"

#include <cstring>

namespace installer {

SetupRun gRun;

std::string default_folder() {
    char folder[300] = "C:";
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        char value[300] = {};
        DWORD type = 0, size = 299;
        if (RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ && value[0] != 0)
            std::strcpy(folder, value);  // at most 299 bytes, terminated by the zero-filled tail
        RegCloseKey(key);
    }
    return std::string(folder) + "\\Corvelle 3D";
}

bool folder_taken(const std::wstring& field, std::string& folder, InstallerText& refusal) {
    std::string typed;
    // The saver reads its paths through the narrow calls: the folder must fit their code page.
    if (!narrow(field.c_str(), CP_ACP, typed)) {
        refusal = kFolderNotInCodePage;
        return false;
    }
    folder = folder_from_field(typed);
    if (folder_length_fits(folder.size(), longest_written_name())) return true;
    refusal = kFolderTooLong;
    return false;
}

namespace {

// The file's bytes pushed to the disk, so that a power cut after the rename never leaves a
// name on a file the disk does not hold whole.
bool flush_to_disk(const std::string& path) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(file) != 0;
    return CloseHandle(file) != 0 && flushed;
}

}  // namespace

bool unpack_image(bool log) {
    const std::string pack = gRun.install_folder + kPackName;
    const std::string image = gRun.install_folder + kImageName;
    const std::string part = image + kPartSuffix;
    bool ok = unpack_texture(pack.c_str(), part.c_str(), log ? stdout : nullptr) != 0;
#if defined(CORVELLE_SETUP_HOLD_WORKER)
    // Test build: the unpacked image waits under its temporary name until Cancel.
    for (int i = 0; i < 6000 && !gRun.cancel; ++i) Sleep(10);
#endif
    // The image takes its name only when whole, so the settings never point at half of it.
    if (ok && !gRun.cancel)
        ok = flush_to_disk(part) && MoveFileExA(part.c_str(), image.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    DeleteFileA(part.c_str());
    DeleteFileA(pack.c_str());
    return ok && !gRun.cancel;
}

std::wstring wide_text(const char* text) {
    return widen(with_window_line_breaks(text != nullptr ? text : ""), kCp1251);
}

void put_text(HWND dialog, int id, InstallerText text) {
    const std::wstring wide = wide_text(installer_text(text));
    if (id == 0)
        SetWindowTextW(dialog, wide.c_str());
    else
        SetDlgItemTextW(dialog, id, wide.c_str());
}

int message_box_wide(HWND owner, const std::wstring& text, UINT flags) {
    if (gRun.silent) {
        console_line(text);
        return IDOK;
    }
    return MessageBoxW(owner, text.c_str(), L"Corvelle 3D", flags);
}

int message_box_text(HWND owner, const std::string& text, UINT flags) {
    return message_box_wide(owner, wide_text(text.c_str()), flags);
}

int message_box(HWND owner, InstallerText text, UINT flags) {
    return message_box_text(owner, installer_text(text), flags);
}

std::string not_written_note() {
    return defaults_note(gRun.defaults, installer_text(kSettingsNotWritten),
                                    installer_text(kDesktopSettingsNotWritten));
}

std::string end_message(InstallerText heading) { return installer_text(heading) + not_written_note(); }

void wait_for_worker() {
    if (gRun.worker == nullptr) return;
    while (MsgWaitForMultipleObjects(1, &gRun.worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    CloseHandle(gRun.worker);
    gRun.worker = nullptr;
}

}  // namespace installer
