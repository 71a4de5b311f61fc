// Test windows: a plain one, and one with an OpenGL context made current for programs that
// drive the scene's drawing without the host (the Wine tests and the frame benchmark).
#pragma once

#include <windows.h>

// A visible popup window at the origin with a device context of its own; its class is
// registered here with the procedure given.
inline HWND create_test_window(const char* pszClass, WNDPROC pfnProc, int width, int height) {
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = pfnProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = pszClass;
    RegisterClassA(&wc);
    return CreateWindowA(pszClass, "Corvelle", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

class GlWindow {
public:
    GlWindow(int width, int height) {
        window_ = create_test_window("CorvelleGlWindow", DefWindowProcA, width, height);
        if (window_ == nullptr) return;
        dc_ = GetDC(window_);
        PIXELFORMATDESCRIPTOR pfd = {};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 24;
        pfd.cDepthBits = 16;
        if (!SetPixelFormat(dc_, ChoosePixelFormat(dc_, &pfd), &pfd)) return;
        context_ = wglCreateContext(dc_);
        if (context_ != nullptr && !wglMakeCurrent(dc_, context_)) {
            wglDeleteContext(context_);
            context_ = nullptr;
        }
    }
    ~GlWindow() {
        wglMakeCurrent(nullptr, nullptr);
        if (context_ != nullptr) wglDeleteContext(context_);
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
        if (window_ != nullptr) DestroyWindow(window_);
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool ready() const { return context_ != nullptr; }
    HWND window() const { return window_; }
    HDC dc() const { return dc_; }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC context_ = nullptr;
};
