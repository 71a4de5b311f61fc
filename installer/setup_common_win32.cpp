// What the dialogs, the unattended install and the uninstaller share: the run's state, texts
// on controls and in message boxes, the end message, the default folder and its check.
#include "setup_win32.h"

#include <cstring>

namespace installer {

SetupRun gRun;

std::string default_folder() {
    char folder[300] = "C:";
    // "C:" is the fallback when the key or value is missing, is not REG_SZ or is empty. It then
    // yields the subfolder under "C:".
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        char value[300] = {};
        // Asking for 299 bytes of the 300-byte buffer leaves at least one zero byte at the end.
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
    // The length is judged against the longest name the installer writes, temporary names
    // included, so every file written fits.
    if (folder_length_fits(folder.size(), longest_written_name())) return true;
    refusal = kFolderTooLong;
    return false;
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
    // Silent runs answer every box with IDOK, so an OK/Cancel question counts as accepted.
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

std::string shortage_note() {
    const DriveShortage& shortage = gRun.shortage;
    if (shortage.drive.empty()) return {};
    std::string note = "\n\r" + with_values(installer_text(kDriveFull), {shortage.drive});
    if (shortage.needed > 0) {
        // Russian texts use a decimal comma and English ones a point.
        const char point = text_block == kRussianBlock ? ',' : '.';
        note += " " + with_values(installer_text(kSpaceNeeded), {megabytes_text(shortage.needed, true, point),
                                                                  megabytes_text(shortage.free, false, point)});
    }
    return note;
}

std::string end_message(InstallerText heading) {
    return installer_text(heading) + shortage_note() + not_written_note();
}

void wait_for_worker() {
    if (gRun.worker == nullptr) return;
    // The worker ends by sending kWorkerDone synchronously. If no messages were pumped here, that
    // send could never be delivered, and both threads would wait forever.
    while (MsgWaitForMultipleObjects(1, &gRun.worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The handle is nulled, so a later call returns at once and the final wait in WinMain is
    // skipped.
    CloseHandle(gRun.worker);
    gRun.worker = nullptr;
}

}  // namespace installer
