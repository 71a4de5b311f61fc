// The welcome dialog, the progress dialog with its timers, and the unpacking worker.
#include "codepage.h"
#include "installer_ids.h"
#include "setup_win32.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shellapi.h>

#include <clocale>

namespace installer {
namespace {

// Each control's text is put again on every language change, through this table.
constexpr struct {
    int id;
    InstallerText text;
} kLanguageTexts[] = {
    {IDC_CANCEL_SETUP, kCancelButton}, {IDOK, kInstallButton},      {IDC_RIGHTS, kRightsNotice},
    {IDC_BROWSE, kBrowseButton},       {IDC_FOLDER_LABEL, kFolderLabel}, {IDC_VERSION, kVersionLine},
    {IDC_LANGUAGE_LABEL, kLanguageLabel},
};

enum Timer : UINT_PTR { kSweepTimer = 1, kCopyTimer = 2, kUnpackTimer = 3 };
// Private messages of the progress dialog: this user's defaults were not written (posted
// from its opening); the worker has ended, wParam 1 when everything was installed. Not
// IDOK, which Enter sends as well.
constexpr UINT kSettingsFailed = WM_APP + 1;
constexpr UINT kWorkerDone = WM_APP + 2;

// ---------------------------------------------------------------- welcome dialog

void apply_installer_language(HWND dialog) {
    // With no selection, CB_GETCURSEL returns CB_ERR, and the current text_block stays.
    const LRESULT selection = SendDlgItemMessageW(dialog, IDC_LANGUAGE, CB_GETCURSEL, 0, 0);
    if (selection == 0) text_block = kEnglishBlock;
    if (selection == 1) text_block = kRussianBlock;
    std::setlocale(LC_ALL, text_block == kRussianBlock ? "Russian" : "English");
    put_text(dialog, 0, kSetupTitle);
    for (const auto& item : kLanguageTexts) put_text(dialog, item.id, item.text);
    // Painting reads the stored text, and InvalidateRect forces a repaint so the new language
    // shows.
    gRun.welcome_text = installer_text(kWelcomeText);
    InvalidateRect(dialog, nullptr, TRUE);
}

void open_welcome(HWND dialog, LPARAM folder) {
    // lParam is the std::string passed to DialogBoxParamW; install() fills it through this slot.
    SetWindowLongPtrW(dialog, DWLP_USER, folder);
    SendMessageW(dialog, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconW(gRun.instance, MAKEINTRESOURCEW(IDI_SETUP))));
    // build_texts runs before apply_installer_language reads any text.
    build_texts();
    const int block = default_text_block(LANGIDFROMLCID(GetThreadLocale()));
    const HWND list = GetDlgItem(dialog, IDC_LANGUAGE);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"English"));
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Russian"));
    // The list positions 0 and 1 match the mapping in apply_installer_language.
    SendMessageW(list, CB_SETCURSEL, block == kRussianBlock ? 1 : 0, 0);
    text_block = block;
    apply_installer_language(dialog);
    // The font is created once and kept in gRun, so reopening the dialog reuses it.
    if (gRun.welcome_font == nullptr)
        gRun.welcome_font = CreateFontA(-14, 0, 0, 0, 600, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_STROKE_PRECIS,
                                        CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Sans Serif");
    SetDlgItemTextA(dialog, IDC_FOLDER, default_folder().c_str());
}

void paint_welcome(HWND dialog) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(dialog, &ps);
    RECT picture, area;
    GetWindowRect(GetDlgItem(dialog, IDC_PICTURE), &picture);
    // The window rectangle comes in screen coordinates, and mapping its two corners makes it
    // client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&picture), 2);
    GetClientRect(dialog, &area);
    // The text is drawn in the area right of the picture, starting at a height that depends on the
    // language.
    area.left = picture.right + 3;
    area.top = picture.top + welcome_text_offset(picture.bottom - picture.top, text_block);
    const HGDIOBJ old_font = SelectObject(dc, gRun.welcome_font);
    SetBkMode(dc, TRANSPARENT);
    std::wstring text = wide_text(gRun.welcome_text.c_str());
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER);
    SelectObject(dc, old_font);
    EndPaint(dialog, &ps);
}

void browse_for_folder(HWND dialog) {
    PIDLIST_ABSOLUTE root = nullptr;
    // If this lookup fails, root stays null. The browser then starts at the desktop, and freeing
    // null does nothing.
    SHGetSpecialFolderLocation(dialog, CSIDL_DRIVES, &root);
    wchar_t display_name[MAX_PATH] = L"C:\\";
    const std::wstring title = wide_text(installer_text(kBrowseTitle));
    BROWSEINFOW info = {};
    info.hwndOwner = dialog;
    info.pidlRoot = root;
    info.pszDisplayName = display_name;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_DONTGOBELOWDOMAIN;
    if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH] = {};
        // Folders with no file-system path are ignored, and the field keeps its text.
        if (SHGetPathFromIDListW(chosen, path)) SetDlgItemTextW(dialog, IDC_FOLDER, path);
        CoTaskMemFree(chosen);
    }
    CoTaskMemFree(root);
}

// Hands the folder to the caller and ends the dialog; a refused folder keeps it open.
void install(HWND dialog) {
    // One extra character leaves room for the terminator, so longer text is cut to
    // kFolderFieldLimit characters.
    wchar_t field[kFolderFieldLimit + 1] = {};
    GetDlgItemTextW(dialog, IDC_FOLDER, field, static_cast<int>(kFolderFieldLimit + 1));
    // This is the string pointer stored by open_welcome.
    auto* folder = reinterpret_cast<std::string*>(GetWindowLongPtrW(dialog, DWLP_USER));
    InstallerText refusal;
    if (!folder_taken(field, *folder, refusal)) {
        message_box(dialog, refusal, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        SetFocus(GetDlgItem(dialog, IDC_FOLDER));
        return;
    }
    EndDialog(dialog, IDOK);
}

// ---------------------------------------------------------------- progress dialog

DWORD WINAPI unpack_worker(LPVOID parameter) {
    const HWND dialog = static_cast<HWND>(parameter);
    // unpack_ok is written before the send, so the dialog reads the final value.
    gRun.unpack_ok = unpack_image(true);
    SendMessageW(dialog, kWorkerDone, gRun.copy_ok && gRun.unpack_ok ? 1 : 0, 0);
    return 0;
}

void open_progress(HWND dialog) {
    SendMessageW(dialog, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconW(gRun.instance, MAKEINTRESOURCEW(IDI_SETUP))));
    put_text(dialog, IDC_STAGE, kCopyingFiles);
    put_text(dialog, 0, kSetupTitle);
    // Without this user's settings the saver would not find what is installed: stop here.
    gRun.defaults = write_registry_defaults();
    if (!gRun.defaults.own_failed.empty()) {
        // The failure is posted rather than handled here, so the dialog finishes opening before
        // end_with closes it.
        PostMessageW(dialog, kSettingsFailed, 0, 0);
        return;
    }
    const HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    // The copy starts from a 10 ms timer, after the dialog has appeared, not inside WM_INITDIALOG.
    SetTimer(dialog, kCopyTimer, 10, nullptr);
}

void end_with(HWND dialog, InstallerText heading, UINT icon) {
    // Any heading other than complete rolls the run back before the message is shown.
    if (heading != kSetupComplete) undo_incomplete_install();
    message_box_text(dialog, end_message(heading), MB_OK | icon | MB_TOPMOST);
    EndDialog(dialog, 0);
}

void on_timer(HWND dialog, UINT_PTR timer) {
    const HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    switch (timer) {
    case kCopyTimer:
        // Each stage timer is killed first, so it acts only once.
        KillTimer(dialog, kCopyTimer);
        gRun.copy_ok = copy_payload(dialog);
        // Cancel may have run while copy_payload worked. In that case gRun.cancelling is set and
        // unpacking never starts.
        if (!gRun.cancelling) SetTimer(dialog, kUnpackTimer, 1, nullptr);
        break;
    case kUnpackTimer:
        KillTimer(dialog, kUnpackTimer);
        // The worker reports no progress, so the bar sweeps every 100 ms instead.
        SetTimer(dialog, kSweepTimer, 100, nullptr);
        put_text(dialog, IDC_STAGE, kUnpackingPictures);
        SendMessageW(bar, PBM_SETPOS, 0, 0);
        gRun.worker = CreateThread(nullptr, 0, unpack_worker, dialog, 0, nullptr);
        if (gRun.worker == nullptr) {
            KillTimer(dialog, kSweepTimer);
            end_with(dialog, kSetupNotComplete, MB_ICONEXCLAMATION);
        }
        break;
    case kSweepTimer:
        // Adding 2 modulo 100 makes 98 go back to 0, which gives one sweep every 50 ticks, about 5
        // seconds.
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
        const std::string parameters = handover_parameters(gRun.saver_path);
        // The saver is opened through rundll32 before the completion message is shown.
        ShellExecuteA(nullptr, "open", "rundll32.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
        end_with(dialog, kSetupComplete, MB_ICONINFORMATION);
    } else {
        end_with(dialog, kSetupNotComplete, MB_ICONEXCLAMATION);
    }
}

void cancel(HWND dialog) {
    // wait_for_worker pumps messages, so a second Cancel can arrive while the first is waiting;
    // this guard ignores it.
    if (gRun.cancelling) return;
    gRun.cancelling = true;
    KillTimer(dialog, kCopyTimer);
    KillTimer(dialog, kUnpackTimer);
    KillTimer(dialog, kSweepTimer);
    // The worker sees the atomic flag. Its closing kWorkerDone is then ignored by progress_proc,
    // because cancelling is already set.
    gRun.cancel = true;
    wait_for_worker();
    // Nothing half-made stays: the pack and the image's temporary file.
    if (!gRun.install_folder.empty()) {
        DeleteFileA((gRun.install_folder + kPackName).c_str());
        DeleteFileA((gRun.install_folder + kImageName + kPartSuffix).c_str());
    }
    undo_incomplete_install();
    message_box(dialog, kSetupInterrupted, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    EndDialog(dialog, IDCANCEL);
}

}  // namespace

INT_PTR CALLBACK welcome_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        open_welcome(dialog, lParam);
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
            // MB_DEFBUTTON2 makes Cancel the default, so pressing Enter does not quit setup.
            if (message_box(dialog, kAskExitSetup, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION | MB_TOPMOST) ==
                IDOK)
                EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDOK:
            // Enter and the Install button both arrive as IDOK.
            install(dialog);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        open_progress(dialog);
        return TRUE;
    case WM_TIMER:
        on_timer(dialog, wParam);
        return TRUE;
    case kSettingsFailed:
        end_with(dialog, kSetupNotComplete, MB_ICONEXCLAMATION);
        return TRUE;
    case kWorkerDone:
        // Cancel, waiting for the worker, has its own end.
        if (!gRun.cancelling) finish(dialog, wParam != 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            cancel(dialog);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace installer
