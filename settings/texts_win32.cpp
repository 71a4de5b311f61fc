// Texts onto the configuration dialog's controls.
#include "settings_win32.h"

namespace {

// The dialog's first control without an id: its latitude label.
HWND first_control_without_id(HWND dialog) {
    // Walks the children in window order and treats an id of -1 or 0xFFFF alike as no id.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id == -1 || id == 0xFFFF) return child;
    }
    return nullptr;
}

}  // namespace

// Always returns 1; the text comes from gTexts in the current text_block.
int set_item_text(HWND dialog, int id, int number) {
    set_window_text(GetDlgItem(dialog, id), table_text(gTexts, text_block, number), kCp1251);
    return 1;
}

void apply_dialog_texts(HWND dialog, double latitude, double longitude) {
    // Numbers are SaverText values: 2 the title, 4 show stars, 5 show text, 7 latitude, 13
    // language, 52 About.
    set_window_text(dialog, table_text(gTexts, text_block, 2), kCp1251);
    set_item_text(dialog, 1014, 4);
    set_item_text(dialog, 1018, 5);
    set_item_text(dialog, 1012, 6);
    if (HWND label = first_control_without_id(dialog)) set_window_text(label, table_text(gTexts, text_block, 7), kCp1251);
    set_item_text(dialog, 1011, 8);
    set_item_text(dialog, 1009, latitude > 0 ? 9 : 10);
    set_item_text(dialog, 1010, longitude > 0 ? 11 : 12);
    set_item_text(dialog, 1013, 15);
    set_item_text(dialog, 1016, 16);
    set_item_text(dialog, 1017, 17);
    set_item_text(dialog, 1015, 25);
    set_item_text(dialog, 1019, 13);
    set_item_text(dialog, 1024, 52);
}
