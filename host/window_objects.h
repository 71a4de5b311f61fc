// sswindow: the window objects, found by handle, and the main window of a saver run.
#pragma once

#include <windows.h>

struct SaverWindow;

enum class CreateResult { Created, AlreadyRunning, Failed };
CreateResult create_main_window();
SaverWindow* new_window_object(int iWidth, int iHeight);
void delete_window_object(SaverWindow* pssw);
SaverWindow* find_window_object(HWND hwnd);
