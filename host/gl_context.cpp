// The OpenGL surface of the run's window: the scene's hooks, the pixel-format choice, the
// rendering context and the scene's start in it, the viewport and the presented frame.
#include "gl_context.h"

#include <GL/gl.h>
#include <vector>

#include "displays.h"
#include "host_common.h"
#include "palette.h"
#include "scene_host.h"
#include "window_objects.h"

// Part of the glscrnsv module with run_modes.cpp.
#define HOST_MODULE "glscrnsv"

static_assert(kPfdDoubleBuffer == PFD_DOUBLEBUFFER && kPfdDrawToWindow == PFD_DRAW_TO_WINDOW &&
              kPfdDrawToBitmap == PFD_DRAW_TO_BITMAP && kPfdSupportOpenGL == PFD_SUPPORT_OPENGL &&
              kPfdGenericFormat == PFD_GENERIC_FORMAT && kPfdNeedPalette == PFD_NEED_PALETTE &&
              kPfdNeedSystemPalette == PFD_NEED_SYSTEM_PALETTE &&
              kPfdGenericAccelerated == PFD_GENERIC_ACCELERATED && kPfdTypeRgba == PFD_TYPE_RGBA,
              "the portable pixel-format flags must be the system's");
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the fallback description is 40 bytes");

namespace {

// Filled by the scene's setup; copied into the window when its context is made.
InitHook gpfnInitHook = nullptr;
FrameHook gpfnFrameHook = nullptr;

}  // namespace

void set_init_hook(InitHook hook) { gpfnInitHook = hook; }

void set_frame_hook(FrameHook hook) {
    gpfnFrameHook = hook;
    if (gpHost != nullptr && gpHost->psswGL != nullptr) gpHost->psswGL->pfnFrame = hook;
}

int choose_pixel_format(HDC hdc, unsigned uRequest) {
    const int iColorBits = GetDeviceCaps(hdc, PLANES) * GetDeviceCaps(hdc, BITSPIXEL);
    PIXELFORMATDESCRIPTOR pfd = {};
    const int nFormats = DescribePixelFormat(hdc, 1, sizeof pfd, &pfd);
    if (nFormats <= 0) return 0;

    std::vector<PixelFormatInfo> aFormats(static_cast<std::size_t>(nFormats));
    for (int i = 0; i < nFormats; ++i) {
        PixelFormatInfo& pfi = aFormats[static_cast<std::size_t>(i)];
        if (DescribePixelFormat(hdc, i + 1, sizeof pfd, &pfd) == 0) {
            pfi = {0, kPfdTypeRgba, 0, 0};  // undescribable: qualifies for nothing
            continue;
        }
        pfi = {pfd.dwFlags, pfd.iPixelType, pfd.cColorBits, pfd.cDepthBits};
    }
    const int iFormat = pick_pixel_format(aFormats.data(), nFormats, uRequest, iColorBits);
    if (iFormat != 0) return iFormat;

    const PixelFormatInfo want = fallback_pixel_format(uRequest, iColorBits);
    PIXELFORMATDESCRIPTOR pfdWant = {};
    pfdWant.nSize = sizeof pfdWant;
    pfdWant.dwFlags = want.dwFlags;
    pfdWant.iPixelType = static_cast<BYTE>(want.iPixelType);
    pfdWant.cColorBits = static_cast<BYTE>(want.cColorBits);
    pfdWant.cDepthBits = static_cast<BYTE>(want.cDepthBits);
    return ChoosePixelFormat(hdc, &pfdWant);
}

BOOL set_pixel_format(HDC hdc, unsigned uRequest, PIXELFORMATDESCRIPTOR* ppfd) {
    for (int iAttempt = 0; iAttempt < kPixelFormatAttempts; ++iAttempt) {
        const int iFormat = choose_pixel_format(hdc, uRequest);
        PIXELFORMATDESCRIPTOR pfd = {};
        if (iFormat != 0 && SetPixelFormat(hdc, iFormat, &pfd)) {
            if (ppfd != nullptr) DescribePixelFormat(hdc, iFormat, sizeof *ppfd, ppfd);
            return TRUE;
        }
        // A display that is still changing mode may refuse for a moment.
        Sleep(kPixelFormatRetryMs);
    }
    return FALSE;
}

HGLRC make_gl_context(SaverWindow* pssw) {
    HOST_ASSERT(gpHost);
    unsigned uRequest = gpHost->uRequest;
    if (gpHost->mode == RunPreview || gpHost->mode == RunConfigure)
        uRequest |= kRequestNoSystemPalette;
    if (gpHost->mode == RunConfigure) uRequest |= kRequestGenericOnly;
    pssw->uRequest = uRequest;
    pssw->bDoubleBuffered = (uRequest & kRequestDoubleBuffer) != 0;
    if (pssw->hdc == nullptr) return nullptr;

    PIXELFORMATDESCRIPTOR pfd = {};
    if (!set_pixel_format(pssw->hdc, uRequest, &pfd)) return nullptr;
    if (is_generic_software(pfd.dwFlags)) pssw->uRequest |= kRequestGenericOnly;
    if (pfd.dwFlags & PFD_NEED_PALETTE) {
        // One palette per run: the full-screen run takes the system palette over.
        PaletteState& palette = gpHost->palette;
        if (palette.hPal == nullptr)
            palette = create_palette_state(pssw->hdc, pfd, gpHost->mode == RunFullScreen);
        realize_palette(&palette, pssw->hwnd, pssw->hdc, FALSE);
    }

    const HGLRC hglrc = wglCreateContext(pssw->hdc);
    if (hglrc == nullptr) return nullptr;
    if (!wglMakeCurrent(pssw->hdc, hglrc)) {
        wglDeleteContext(hglrc);
        return nullptr;
    }
    pssw->pfnInit = gpfnInitHook;
    pssw->pfnFrame = gpfnFrameHook;
    return hglrc;
}

BOOL start_gl(SaverWindow* pssw) {
    pssw->hglrc = make_gl_context(pssw);
    if (pssw->hglrc == nullptr) return FALSE;
    const HWND hwnd = pssw->hwnd;
    if (pssw->pfnInit != nullptr) {
        // Textures and display lists load without waiting behind other programs.
        const HANDLE hProcess = GetCurrentProcess();
        const DWORD dwClass = GetPriorityClass(hProcess);
        SetPriorityClass(hProcess, HIGH_PRIORITY_CLASS);
        pssw->pfnInit(hwnd);
        if (dwClass != 0) SetPriorityClass(hProcess, dwClass);
        // Messages pumped by the hook may have destroyed the window and its object.
        if (find_window_object(hwnd) != pssw) return TRUE;
    }
    set_viewport(pssw);
    return TRUE;
}

void set_viewport(SaverWindow* pssw) {
    // Before the context exists there is nothing to set; the context's start sets it.
    if (pssw->hglrc != nullptr && wglGetCurrentContext() == pssw->hglrc) {
        const Viewport vp = scene_viewport(pssw);
        glViewport(vp.x, vp.y, vp.cx, vp.cy);
    }
}

void present_frame(SaverWindow* pssw) {
    if (pssw->bDoubleBuffered && pssw->hdc != nullptr) SwapBuffers(pssw->hdc);
}
