// A text table's texts on dialog controls (Windows tree only).
#pragma once

#include "text_table.h"

#include <windows.h>

// Puts the text of number in block on the dialog's control id, through the wide call so
// that it reads right whatever the system's ANSI code page is.
void set_item_text(const TextTable& table, int block, HWND dialog, int id, int number);
