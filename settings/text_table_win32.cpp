// A text table's texts on dialog controls: the saver's dialog and the installer's.
#include "text_table_win32.h"

#include "wide_text_win32.h"

void set_item_text(const TextTable& table, int block, HWND dialog, int id, int number) {
    set_window_text(GetDlgItem(dialog, id), table_text(table, block, number), kCp1251);
}
