// setup_corvelle's entry: the welcome dialog, which runs the progress dialog on Install; or,
// by its switches, the install without a window or the uninstaller.
#include "installer_ids.h"
#include "setup_win32.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace installer;
    ghInstance = instance;
    sweep_uninstaller_copies();
    SetupCommand command;
    std::string error;
    if (!parse_setup_command(utf8(GetCommandLineW()), command, error)) {
        // A script sees the reason on its console; a person who typed it into Run sees a box.
        if (!console_line(widen(error + "\r\n" + kSetupUsage, CP_UTF8)))
            MessageBoxW(nullptr, widen(error + "\n\n" + kSetupUsage, CP_UTF8).c_str(), L"Corvelle 3D",
                        MB_OK | MB_ICONEXCLAMATION);
        return kExitUsage;
    }
    if (command.mode == SetupMode::kSilentInstall) return silent_install(command);
    if (command.mode == SetupMode::kUninstall) return run_uninstall(command.bSilent);

    InitCommonControls();
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_WELCOME), nullptr, welcome_proc, 0);
    // The worker may still be returning from its last message; let it end first.
    if (HANDLE worker = worker_thread()) WaitForSingleObject(worker, INFINITE);
    return 0;
}
