// The configuration dialog (resource 2003 with its city list and About box): the one
// entry the saver's host needs. The host runs the dialog and hands this procedure every
// message but the palette ones.
#pragma once

#include <windows.h>

// 1 for a handled command; 0 for everything else, which gets the default handling.
INT_PTR config_dialog_proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
