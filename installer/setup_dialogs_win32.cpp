// The welcome dialog, the progress dialog with its timers, and the unpacking worker.
#include "codepage.h"
#include "installer_ids.h"
#include "installer_rules.h"
#include "installer_texts.h"
#include "setup_win32.h"
#include "texture_pack.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shellapi.h>

#include <clocale>
#include <cstring>

namespace installer {

HINSTANCE ghInstance = nullptr;
std::string install_folder;
std::string saver_path;
bool copy_ok = false;
bool unpack_ok = false;
bool gbSilent = false;
std::atomic<bool> gbCancel{false};

namespace {

constexpr int kLanguageTextNumbers[][2] = {
    {IDC_CANCEL_SETUP, 1}, {IDOK, 7}, {IDC_RIGHTS, 13}, {IDC_BROWSE, 6},
    {IDC_FOLDER_LABEL, 11}, {IDC_VERSION, 5}, {IDC_LANGUAGE_LABEL, 8},
};
std::string welcome_text;
HFONT welcome_font = nullptr;

HANDLE ghWorker = nullptr;
std::atomic<bool> gbWorkerDone{false};
bool gbCancelling = false;

enum Timer : UINT_PTR { kSweepTimer = 1, kCopyTimer = 2, kUnpackTimer = 3 };
constexpr UINT kSettingsFailed = WM_APP + 1;

// ---------------------------------------------------------------- welcome dialog

void apply_installer_language(HWND dialog) {
    const LRESULT selection = SendDlgItemMessageW(dialog, IDC_LANGUAGE, CB_GETCURSEL, 0, 0);
    if (selection == 0) text_block = kEnglishBlock;
    if (selection == 1) text_block = kRussianBlock;
    std::setlocale(LC_ALL, text_block == kRussianBlock ? "Russian" : "English");
    put_text(dialog, 0, 9);
    for (const auto& item : kLanguageTextNumbers) put_text(dialog, item[0], item[1]);
    welcome_text = table_text(gTexts, text_block, 10);
    InvalidateRect(dialog, nullptr, TRUE);
}

void open_welcome(HWND dialog) {
    SendMessageW(dialog, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconW(ghInstance, MAKEINTRESOURCEW(IDI_SETUP))));
    build_texts();
    const int block = default_text_block(LANGIDFROMLCID(GetThreadLocale()));
    const HWND list = GetDlgItem(dialog, IDC_LANGUAGE);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"English"));
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Russian"));
    SendMessageW(list, CB_SETCURSEL, block == kRussianBlock ? 1 : 0, 0);
    text_block = block;
    apply_installer_language(dialog);
    if (welcome_font == nullptr)
        welcome_font = CreateFontA(-14, 0, 0, 0, 600, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_STROKE_PRECIS,
                                   CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Sans Serif");
    SetDlgItemTextA(dialog, IDC_FOLDER, default_folder().c_str());
}

void paint_welcome(HWND dialog) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(dialog, &ps);
    RECT picture, area;
    GetWindowRect(GetDlgItem(dialog, IDC_PICTURE), &picture);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&picture), 2);
    GetClientRect(dialog, &area);
    area.left = picture.right + 3;
    area.top = picture.top + welcome_text_offset(picture.bottom - picture.top, text_block);
    const HGDIOBJ old_font = SelectObject(dc, welcome_font);
    SetBkMode(dc, TRANSPARENT);
    std::wstring text = wide_text(welcome_text.c_str());
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER);
    SelectObject(dc, old_font);
    EndPaint(dialog, &ps);
}

void browse_for_folder(HWND dialog) {
    PIDLIST_ABSOLUTE root = nullptr;
    SHGetSpecialFolderLocation(dialog, CSIDL_DRIVES, &root);
    wchar_t display_name[MAX_PATH] = L"C:\\";
    const std::wstring title = wide_text(table_text(gTexts, text_block, 16));
    BROWSEINFOW info = {};
    info.hwndOwner = dialog;
    info.pidlRoot = root;
    info.pszDisplayName = display_name;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_DONTGOBELOWDOMAIN;
    if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(chosen, path)) SetDlgItemTextW(dialog, IDC_FOLDER, path);
        CoTaskMemFree(chosen);
    }
    CoTaskMemFree(root);
}

void install(HWND dialog) {
    wchar_t field[kFolderFieldLimit + 1] = {};
    GetDlgItemTextW(dialog, IDC_FOLDER, field, static_cast<int>(kFolderFieldLimit + 1));
    std::string folder;
    if (const int refusal = folder_refusal(field, folder)) {
        message_box(dialog, refusal, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        SetFocus(GetDlgItem(dialog, IDC_FOLDER));
        return;
    }
    install_folder = folder;
    EndDialog(dialog, IDOK);
    DialogBoxParamW(ghInstance, MAKEINTRESOURCEW(IDD_PROGRESS), nullptr, progress_proc, 0);
}

// ---------------------------------------------------------------- progress dialog

DWORD WINAPI unpack_worker(LPVOID parameter) {
    const HWND dialog = static_cast<HWND>(parameter);
    unpack_ok = unpack_image(true);
    gbWorkerDone = true;
    SendMessageW(dialog, WM_COMMAND, IDOK, copy_ok && unpack_ok ? 1 : 0);
    return 0;
}

void open_progress(HWND dialog) {
    SendMessageW(dialog, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconW(ghInstance, MAKEINTRESOURCEW(IDI_SETUP))));
    put_text(dialog, IDC_STAGE, 14);
    put_text(dialog, 0, 9);
    // Without the settings key the saver would not find what is installed: stop here.
    if (!write_registry_defaults()) {
        PostMessageW(dialog, kSettingsFailed, 0, 0);
        return;
    }
    const HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    SetTimer(dialog, kCopyTimer, 10, nullptr);
}

void on_timer(HWND dialog, UINT_PTR timer) {
    const HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    switch (timer) {
    case kCopyTimer:
        KillTimer(dialog, kCopyTimer);
        copy_ok = copy_payload(dialog);
        if (!gbCancelling) SetTimer(dialog, kUnpackTimer, 1, nullptr);
        break;
    case kUnpackTimer:
        KillTimer(dialog, kUnpackTimer);
        SetTimer(dialog, kSweepTimer, 100, nullptr);
        SendMessageW(bar, PBM_SETPOS, 0, 0);
        put_text(dialog, IDC_STAGE, 15);
        SendMessageW(bar, PBM_SETPOS, 0, 0);
        ghWorker = CreateThread(nullptr, 0, unpack_worker, dialog, 0, nullptr);
        if (ghWorker == nullptr) {
            KillTimer(dialog, kSweepTimer);
            message_box(dialog, kSetupNotComplete, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
            EndDialog(dialog, 0);
        }
        break;
    case kSweepTimer:
        SendMessageW(bar, PBM_SETPOS, (SendMessageW(bar, PBM_GETPOS, 0, 0) + 2) % 100, 0);
        break;
    }
}

void finish(HWND dialog, bool success) {
    KillTimer(dialog, kSweepTimer);
    record_installed_size();
    SendDlgItemMessageW(dialog, IDC_PROGRESS_BAR, PBM_SETPOS, 100, 0);
    ShowWindow(dialog, SW_HIDE);
    if (success) {
        const std::string parameters = handover_parameters(saver_path);
        ShellExecuteA(nullptr, "open", "rundll32.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
        message_box(dialog, kSetupComplete, MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    } else {
        message_box(dialog, kSetupNotComplete, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    }
    EndDialog(dialog, 0);
}

void cancel(HWND dialog) {
    if (gbCancelling) return;
    gbCancelling = true;
    KillTimer(dialog, kCopyTimer);
    KillTimer(dialog, kUnpackTimer);
    KillTimer(dialog, kSweepTimer);
    gbCancel = true;
    wait_for_worker();
    // Nothing half-made stays: the pack and the image's temporary file.
    if (!install_folder.empty()) {
        DeleteFileA((install_folder + kPackName).c_str());
        DeleteFileA((install_folder + kImageName + kPartSuffix).c_str());
    }
    message_box(dialog, 21, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    EndDialog(dialog, IDCANCEL);
}

}  // namespace

// ---------------------------------------------------------------- shared helpers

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

int folder_refusal(const std::wstring& field, std::string& folder) {
    std::string typed;
    // The saver reads its paths through the narrow calls: the folder must fit their code page.
    if (!narrow(field.c_str(), CP_ACP, typed)) return kFolderNotInCodePage;
    folder = folder_from_field(typed);
    return folder_length_fits(folder.size(), longest_written_name()) ? 0 : kFolderTooLong;
}

bool unpack_image(bool log) {
    const std::string pack = install_folder + kPackName;
    const std::string image = install_folder + kImageName;
    const std::string part = image + kPartSuffix;
    bool ok = unpack_texture(pack.c_str(), part.c_str(), log ? stdout : nullptr) != 0;
#if defined(CORVELLE_SETUP_HOLD_WORKER)
    // Test build: the unpacked image waits under its temporary name until Cancel.
    for (int i = 0; i < 6000 && !gbCancel; ++i) Sleep(10);
#endif
    // The image takes its name only when whole, so the settings never point at half of it.
    if (ok && !gbCancel)
        ok = MoveFileExA(part.c_str(), image.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    DeleteFileA(part.c_str());
    DeleteFileA(pack.c_str());
    return ok && !gbCancel;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

std::wstring wide_text(const char* text) {
    return widen(with_window_line_breaks(text != nullptr ? text : ""), kCp1251);
}

void put_text(HWND dialog, int id, int number) {
    const std::wstring text = wide_text(table_text(gTexts, text_block, number));
    if (id == 0)
        SetWindowTextW(dialog, text.c_str());
    else
        SetDlgItemTextW(dialog, id, text.c_str());
}

int message_box_wide(HWND owner, const std::wstring& text, UINT flags) {
    if (gbSilent) {
        console_line(text);
        return IDOK;
    }
    return MessageBoxW(owner, text.c_str(), L"Corvelle 3D", flags);
}

int message_box_text(HWND owner, const std::string& text, UINT flags) {
    return message_box_wide(owner, wide_text(text.c_str()), flags);
}

int message_box(HWND owner, int number, UINT flags) {
    return message_box_text(owner, table_text(gTexts, text_block, number), flags);
}

HANDLE worker_thread() { return ghWorker; }

void wait_for_worker() {
    if (ghWorker == nullptr) return;
    while (MsgWaitForMultipleObjects(1, &ghWorker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    CloseHandle(ghWorker);
    ghWorker = nullptr;
}

INT_PTR CALLBACK welcome_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        open_welcome(dialog);
        return TRUE;
    case WM_PAINT:
        paint_welcome(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_LANGUAGE:
            if (HIWORD(wParam) == CBN_SELCHANGE) apply_installer_language(dialog);
            return TRUE;
        case IDC_BROWSE:
            browse_for_folder(dialog);
            return TRUE;
        case IDC_CANCEL_SETUP:
        case IDCANCEL:
            if (message_box(dialog, 12, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION | MB_TOPMOST) == IDOK)
                EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDOK:
            install(dialog);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        open_progress(dialog);
        return TRUE;
    case WM_TIMER:
        on_timer(dialog, wParam);
        return TRUE;
    case kSettingsFailed:
        message_box(dialog, kSetupNotComplete, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Only the worker's signal counts: Enter in the dialog sends IDOK as well.
            if (gbWorkerDone && !gbCancelling) finish(dialog, lParam != 0);
            return TRUE;
        case IDCANCEL:
            cancel(dialog);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace installer
