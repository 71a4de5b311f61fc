// Stands in for the system's rundll32.exe (found first: it lies beside the installer) and
// records the command line the installer started it with in handover.txt beside itself.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    char* slash = std::strrchr(path, '\\');
    if (slash == nullptr || slash - path + 13 >= MAX_PATH) return 1;
    std::strcpy(slash + 1, "handover.txt");
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return 1;
    std::fputs(GetCommandLineA(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
