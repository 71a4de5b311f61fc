// A text table's texts on dialog controls (Windows tree only).
#pragma once

#include "text_table.h"

#include <windows.h>

// Puts the text of number in block on the dialog's control id; returns 1.
int set_item_text(const TextTable& table, int block, HWND dialog, int id, int number);
