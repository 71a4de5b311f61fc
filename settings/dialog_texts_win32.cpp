// Texts onto the configuration dialog's controls.
#include "config_dialog_ids.h"
#include "config_dialog_internal.h"
#include "text_table_win32.h"
#include "wide_text_win32.h"

namespace {

// The dialog's first control without an id: its latitude label.
HWND first_control_without_id(HWND dialog) {
    // Children are walked in window order. Both -1 and 0xFFFF count as a missing id. The label is
    // found by its position, so reordering the controls in the resource would put the latitude
    // text on another control.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id == -1 || id == 0xFFFF) return child;
    }
    return nullptr;
}

void set_dialog_text(HWND dialog, int id, int number) {
    set_item_text(gTexts, text_block, dialog, id, number);
}

}  // namespace

void apply_dialog_texts(HWND dialog, bool north, bool east) {
    // The title is sent in code page 1251, like every text in the table.
    set_window_text(dialog, table_text(gTexts, text_block, kTextDialogTitle), kCp1251);
    set_dialog_text(dialog, IDC_SHOW_STARS, kTextShowStars);
    set_dialog_text(dialog, IDC_SHOW_TEXT, kTextShowText);
    set_dialog_text(dialog, IDC_PLACE_GROUP, kTextObserverPlace);
    // If the dialog has no control without an id, the latitude label is left as it was.
    if (HWND label = first_control_without_id(dialog))
        set_window_text(label, table_text(gTexts, text_block, kTextLatitude), kCp1251);
    set_dialog_text(dialog, IDC_LON_LABEL, kTextLongitude);
    // The hemisphere texts follow the flags passed in, not the dialog's state.
    set_dialog_text(dialog, IDC_LAT_HEMISPHERE, north ? kTextNorthern : kTextSouthern);
    set_dialog_text(dialog, IDC_LON_HEMISPHERE, east ? kTextEastern : kTextWestern);
    set_dialog_text(dialog, IDC_CITY_LABEL, kTextCityList);
    set_dialog_text(dialog, IDC_ADD_PLACE, kTextAddPlace);
    set_dialog_text(dialog, IDC_DELETE_PLACE, kTextDeletePlace);
    set_dialog_text(dialog, IDC_DMS_LABEL, kTextDmsUnits);
    set_dialog_text(dialog, IDC_LANGUAGE_LABEL, kTextLanguage);
    set_dialog_text(dialog, IDC_ABOUT, kTextAbout);
}
