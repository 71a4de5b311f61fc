// sswproc: the saver window's procedures, the frame, the close rules and the password.
#pragma once

#include <windows.h>

struct SaverWindow;

// Messages the main handler posts itself after the first paint, and the one that puts
// the display mode back before the window closes.
constexpr UINT WM_HOST_MAKE_CONTEXT = WM_USER + 1;
constexpr UINT WM_HOST_START_TIMER = WM_USER + 2;
constexpr UINT WM_HOST_RESTORE_DISPLAY = WM_USER + 3;
constexpr UINT_PTR kFrameTimerId = 1;
constexpr UINT kFramePeriodMs = 32;

LRESULT CALLBACK saver_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK windowed_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT object_proc(SaverWindow* pssw, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT close_rules(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// One frame of the scene, presented when the scene drew it.
void run_frame(SaverWindow* pssw);
// Starts the procedures' state of a run afresh (first paint, timer, closing, input method).
void reset_window_procs(BOOL bNoCloseOnInput);
void setup_password_check();
void release_password_check();
void set_saver_running(BOOL bOn);
BOOL verify_password(HWND hwnd);
void hide_cursor();
