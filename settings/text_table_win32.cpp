// A text table's texts on dialog controls: the saver's dialog and the installer's.
#include "text_table_win32.h"

int set_item_text(const TextTable& table, int block, HWND dialog, int id, int number) {
    SetDlgItemTextA(dialog, id, table_text(table, block, number));
    return 1;
}
