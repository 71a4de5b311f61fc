// The screen-saver host: the program's entry and its run modes. The scene plugs in
// through scene_host.h; everything else of the host is internal (host_common.h and a
// header for each of its files).
#pragma once

#include <windows.h>

#include "run_mode.h"

// The process entry's work: skips the program name, dispatches, returns the exit code.
int host_entry();

// Reads the switch in the command line (program name already skipped) and runs it.
// Exit codes: -1 for a switch that cannot run, 0 after a saver run, 1 or 2 after the
// configuration dialog's OK or Cancel.
int dispatch_command_line(HINSTANCE hInstance, const char* pszCmdLine);
