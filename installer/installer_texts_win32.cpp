// Installer texts onto its dialogs' controls.
#include "installer_texts.h"

namespace installer {

int set_item_text(HWND dialog, int id, int number) {
    SetDlgItemTextA(dialog, id, table_text(gTexts, text_block, number));
    return 1;
}

}  // namespace installer
