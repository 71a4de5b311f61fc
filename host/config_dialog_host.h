// sswproc: the configuration run's dialog.
#pragma once

#include <windows.h>

// Runs the configuration dialog (IDD_CONFIG) modally; 1 after OK, 2 after Cancel.
int show_configuration_dialog(HWND hwndParent);
