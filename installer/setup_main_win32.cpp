// setup_corvelle's entry: the welcome dialog, which runs the progress dialog on Install.
#include "installer_ids.h"
#include "setup_win32.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    installer::ghInstance = instance;
    InitCommonControls();
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_WELCOME), nullptr, installer::welcome_proc, 0);
    // The worker may still be returning from its last message; let it end first.
    if (HANDLE worker = installer::worker_thread()) WaitForSingleObject(worker, INFINITE);
    return 0;
}
