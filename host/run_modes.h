// glscrnsv: the run modes, each from its start to its end.
#pragma once

#include <windows.h>

#include "run_mode.h"

int run_saver(RunMode mode, HWND hwndParam);
int run_configuration(HWND hwndParent);
int change_password(const char* pszRest);
// Restores the display mode if the run changed it.
void restore_display_mode();
