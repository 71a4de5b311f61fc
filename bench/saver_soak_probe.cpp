// The soak build's probe, linked into a saver of its own (Corvelle_soak.scr): it counts the
// GDI objects the host and the scene make and free (Wine's GetGuiResources says 0), and once
// a minute of real time writes a line to the file named by CORVELLE_SOAK_LOG:
//   minute elapsed_ms rss_kb handles gdi user | local-clock | panel-date | panel-time | almanac-day
// The local clock is the system's (faked) local time as this frame sees it; the panel's lines
// are the ones the frame drew; the almanac's day is the local date of its rise and set times.
#include "ephemeris.h"
#include "gdi_calls.h"
#include "scene_state.h"

#include <cstdio>
#include <cstdlib>

#include <windows.h>
#include <psapi.h>

namespace {

const GdiCalls kSystem = gGdi;
LONG gLiveGdi = 0;  // DCs, bitmaps, fonts and palettes made and not yet freed

HDC WINAPI counted_get_dc(HWND w) {
    const HDC dc = kSystem.pfnGetDC(w);
    if (dc != nullptr) InterlockedIncrement(&gLiveGdi);
    return dc;
}
int WINAPI counted_release_dc(HWND w, HDC dc) {
    const int released = kSystem.pfnReleaseDC(w, dc);
    if (released) InterlockedDecrement(&gLiveGdi);
    return released;
}
HDC WINAPI counted_create_dc(HDC dc) {
    const HDC made = kSystem.pfnCreateCompatibleDC(dc);
    if (made != nullptr) InterlockedIncrement(&gLiveGdi);
    return made;
}
BOOL WINAPI counted_delete_dc(HDC dc) {
    const BOOL deleted = kSystem.pfnDeleteDC(dc);
    if (deleted) InterlockedDecrement(&gLiveGdi);
    return deleted;
}
HBITMAP WINAPI counted_create_bitmap(int w, int h, UINT planes, UINT bits, const void* data) {
    const HBITMAP made = kSystem.pfnCreateBitmap(w, h, planes, bits, data);
    if (made != nullptr) InterlockedIncrement(&gLiveGdi);
    return made;
}
BOOL WINAPI counted_delete_object(HGDIOBJ object) {
    const BOOL deleted = kSystem.pfnDeleteObject(object);
    if (deleted) InterlockedDecrement(&gLiveGdi);
    return deleted;
}
HFONT WINAPI counted_create_font(int h, int w, int e, int o, int weight, DWORD i, DWORD u, DWORD s,
                                 DWORD cs, DWORD op, DWORD cp, DWORD q, DWORD pf, LPCSTR face) {
    const HFONT made = kSystem.pfnCreateFontA(h, w, e, o, weight, i, u, s, cs, op, cp, q, pf, face);
    if (made != nullptr) InterlockedIncrement(&gLiveGdi);
    return made;
}
HPALETTE WINAPI counted_create_palette(const LOGPALETTE* palette) {
    const HPALETTE made = kSystem.pfnCreatePalette(palette);
    if (made != nullptr) InterlockedIncrement(&gLiveGdi);
    return made;
}

// USER objects: the windows of this process.
BOOL CALLBACK count_child(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}
BOOL CALLBACK count_window(HWND hwnd, LPARAM count) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId()) {
        ++*reinterpret_cast<int*>(count);
        EnumChildWindows(hwnd, count_child, count);
    }
    return TRUE;
}
int user_objects() {
    int count = 0;
    EnumWindows(count_window, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Kernel handles: the system's count, or where that reads 0 (Wine answers 0), this
// process's entries in the system's handle table.
struct HandleEntry {
    ULONG owner;
    BYTE type, flags;
    USHORT value;
    PVOID object;
    ULONG access;
};
using QuerySystem = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

unsigned long kernel_handles() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    const auto query = reinterpret_cast<QuerySystem>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return 0;
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
    ULONG size = 1 << 16;
    for (int attempt = 0; attempt < 8; ++attempt, size *= 4) {
        void* buffer = std::malloc(size);
        if (buffer == nullptr) return 0;
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer, size, &needed);
        if (status == kLengthMismatch) {
            std::free(buffer);
            continue;
        }
        unsigned long mine = 0;
        if (status >= 0) {
            const ULONG entries = *static_cast<ULONG*>(buffer);
            const auto* entry = reinterpret_cast<const HandleEntry*>(static_cast<char*>(buffer) + sizeof(ULONG_PTR));
            for (ULONG i = 0; i < entries && (i + 1) * sizeof(HandleEntry) + sizeof(ULONG_PTR) <= size; ++i)
                if (entry[i].owner == GetCurrentProcessId()) ++mine;
        }
        std::free(buffer);
        return mine;
    }
    return 0;
}

ULONGLONG gStart = 0;
int gMinutesLogged = -1;

void log_minute() {
    const ULONGLONG now = GetTickCount64();
    if (gStart == 0) gStart = now;
    const int minute = static_cast<int>((now - gStart) / 60000);
    if (minute == gMinutesLogged) return;
    gMinutesLogged = minute;
    const char* path = std::getenv("CORVELLE_SOAK_LOG");
    if (path == nullptr) return;
    std::FILE* log = std::fopen(path, "ab");  // lines end in \n alone
    if (log == nullptr) return;
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    const unsigned long handles = kernel_handles();
    SYSTEMTIME local = {};
    GetLocalTime(&local);
    const Almanac& a = gAlmanac;
    std::fprintf(log, "%d %llu %lu %lu %ld %d | %04d-%02d-%02d %02d:%02d:%02d | %s | %s | %04d-%02d-%02d\n",
                 minute, static_cast<unsigned long long>(now - gStart),
                 static_cast<unsigned long>(memory.WorkingSetSize / 1024), handles,
                 static_cast<long>(gLiveGdi), user_objects(), local.wYear, local.wMonth, local.wDay,
                 local.wHour, local.wMinute, local.wSecond, gScene.szDateLine, gScene.szTimeLine,
                 a.day_year, a.day_month, a.day_day);
    std::fclose(log);
}

// Before the host starts: the counted calls in, the probe on every frame.
struct Install {
    Install() {
        gGdi = {counted_get_dc,        counted_release_dc,    counted_create_dc,
                counted_delete_dc,     counted_create_bitmap, counted_delete_object,
                kSystem.pfnSelectObject, counted_create_font, counted_create_palette};
        gFrameProbe = log_minute;
    }
} gInstall;

}  // namespace
