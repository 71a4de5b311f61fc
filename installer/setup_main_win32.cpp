// setup_corvelle's entry: the welcome dialog, then the progress dialog that installs into the
// folder it chose; or, by its switches, the install without a window or the uninstaller.
#include "installer_ids.h"
#include "setup_win32.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace installer;
    gRun.instance = instance;
    sweep_uninstaller_copies();
    SetupCommand command;
    std::string line, error = "the command line is not valid text";
    if (!narrow(GetCommandLineW(), CP_UTF8, line) || !parse_setup_command(line, command, error)) {
        // A script sees the reason on its console; a person who typed it into Run sees a box.
        if (!console_line(widen(error + "\r\n" + kSetupUsage, CP_UTF8)))
            MessageBoxW(nullptr, widen(error + "\n\n" + kSetupUsage, CP_UTF8).c_str(), L"Corvelle 3D",
                        MB_OK | MB_ICONEXCLAMATION);
        return kExitUsage;
    }
    if (command.mode == SetupMode::kSilentInstall) return silent_install(command);
    if (command.mode == SetupMode::kUninstall) return run_uninstall(command.bSilent);

    InitCommonControls();
    std::string folder;
    if (DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_WELCOME), nullptr, welcome_proc,
                        reinterpret_cast<LPARAM>(&folder)) != IDOK)
        return 0;
    gRun.install_folder = folder;
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROGRESS), nullptr, progress_proc, 0);
    // The worker may still be returning from its last message; let it end first.
    if (gRun.worker != nullptr) WaitForSingleObject(gRun.worker, INFINITE);
    return 0;
}
