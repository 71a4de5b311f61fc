// The configuration run's dialog procedure: the glue between the host and the settings'
// own dialog procedure.
#include "config_dialog_host.h"

#include <commctrl.h>

#include "config_dialog.h"
#include "config_dialog_ids.h"
#include "host_common.h"
#include "palette.h"
#include "window_objects.h"

// Part of the sswproc module with window_procs.cpp.
#define HOST_MODULE "sswproc"

namespace {

// These go to the run's palette handler, never to the settings' procedure. No palette is
// made in this run, so the handler answers 0.
BOOL is_palette_message(UINT uMsg) {
    return uMsg == WM_ACTIVATE || uMsg == WM_QUERYNEWPALETTE || uMsg == WM_PALETTECHANGED ||
           uMsg == WM_HOST_REALIZE_PALETTE;
}

INT_PTR CALLBACK host_dialog_proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (is_palette_message(uMsg)) return palette_message(hDlg, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_INITDIALOG: {
        // The dialog's window is the system's: the object only stands for it in the map.
        SaverWindow* pssw = new_window_object(0, 0);
        HOST_ASSERT(pssw);
        pssw->bOwnsWindow = FALSE;
        pssw->hwnd = hDlg;
        if (gpHost != nullptr) {
            map_add(gpHost->map, hDlg, pssw);
            gpHost->psswTop = pssw;
        }
        break;
    }
    default:
        break;
    }
    return config_dialog_proc(hDlg, uMsg, wParam, lParam);
}

}  // namespace

int show_configuration_dialog(HWND hwndParent) {
    // The dialog's controls come from the common controls of the manifest's version.
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const INT_PTR result =
        DialogBoxParamW(ghInstance, MAKEINTRESOURCEW(IDD_CONFIG), hwndParent, host_dialog_proc, 0);
    return static_cast<int>(result);
}
