// What the host's modules share with the programs that drive a saver from outside: the
// names its windows are found by, and a typed look-up of a library's function.
#pragma once

#include <windows.h>

// The class of every saver run's main window (full-screen, preview child, windowed).
constexpr char kSaverWindowClass[] = "WindowsScreenSaverClass";
// The class and title of a saver already on the screen: a full-screen run beside it
// brings it to the front and ends.
constexpr char kRunningSaverClass[] = "ScreenSaverClass";
constexpr char kRunningSaverTitle[] = "Screen Saver";

// The function NAME of a loaded library as the type the caller expects; null when absent.
template <typename Fn>
Fn load_proc(HMODULE hModule, const char* pszName) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(hModule, pszName)));
}
