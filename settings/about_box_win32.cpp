// The About box: the product, a rights notice and two links to the maker.
#include "config_dialog_internal.h"

#include "about_box_ids.h"
#include "maker.h"

#include <shellapi.h>

namespace {

void open_link(HWND hDlg, const std::string& link) {
    // A link the shell cannot open is not reported; the box stays open either way.
    ShellExecuteW(hDlg, L"open", widen(link.c_str(), kCp1252).c_str(), L"", nullptr, SW_SHOWNORMAL);
}

INT_PTR CALLBACK about_box_proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    switch (uMsg) {
    case WM_INITDIALOG:
        set_window_text(hDlg, table_text(gTexts, text_block, kTextAboutTitle), kCp1251);
        set_item_text(gTexts, text_block, hDlg, IDC_ABOUT_NOTICE, kTextRights);
        set_window_text(GetDlgItem(hDlg, IDC_ABOUT_MAIL), kMakerSupportMail, kCp1252);
        set_window_text(GetDlgItem(hDlg, IDC_ABOUT_WEB), kMakerWebAddress, kCp1252);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(hDlg, LOWORD(wParam));
            return TRUE;
        case IDC_ABOUT_WEB:
            open_link(hDlg, web_link());
            return TRUE;
        case IDC_ABOUT_MAIL:
            open_link(hDlg, mail_link());
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

void show_about_box(HWND owner) {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUT), owner, about_box_proc, 0);
}
