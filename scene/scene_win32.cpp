// The scene's Windows side: registration with the host, the run's platform record, texts
// drawn by GDI in Arial with the Cyrillic character set, and the date and time lines by the
// C runtime in the thread's locale.
#include "scene_win32.h"

#include "gdi_calls.h"
#include "scene_host.h"
#include "scene_rules.h"
#include "scene_state.h"

#include <clocale>
#include <cstring>
#include <vector>

namespace {

SceneContext gSceneContext = {};
ScenePlatform gPlatform = {};
std::vector<HFONT> gFaces;  // make_face's numbers index it; they live as long as the process
void (*gStarTick)() = nullptr;

PixelSize screen_size() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool window_size(PixelSize& size) {
    RECT rc = {};
    if (!GetClientRect(host_gl_window(), &rc)) return false;
    size = {rc.right, rc.bottom};
    return true;
}

double now_ms() { return static_cast<double>(GetTickCount64()); }

// Not on a palettised pixel format.
bool keeps_images() {
    const HDC dc = wglGetCurrentDC();
    PIXELFORMATDESCRIPTOR pfd = {};
    const int format = dc != nullptr ? GetPixelFormat(dc) : 0;
    if (format <= 0 || DescribePixelFormat(dc, format, sizeof pfd, &pfd) == 0) return false;
    return pfd.iPixelType == PFD_TYPE_RGBA && (pfd.dwFlags & PFD_NEED_PALETTE) == 0 &&
           pfd.cColorBits > 8;
}

void CALLBACK star_timer(HWND, UINT, UINT_PTR, DWORD) {
    if (gStarTick != nullptr) gStarTick();
}

// A thread timer, dispatched by the host's message loop between frames.
bool start_star_clock(void (*tick)()) {
    gStarTick = tick;
    return SetTimer(nullptr, 0, 32, star_timer) != 0;
}

int make_face(int height, int weight) {
    const HFONT font = gGdi.pfnCreateFontA(height, 0, 0, 0, weight, 0, 0, 0, RUSSIAN_CHARSET,
                                           OUT_STROKE_PRECIS, CLIP_CHARACTER_PRECIS, 0, 0, "Arial");
    if (font == nullptr) return -1;
    gFaces.push_back(font);
    return static_cast<int>(gFaces.size()) - 1;
}

// The string in a monochrome bitmap, read back as a DIB: rows padded to 32 bits, bottom-up.
// The font's character set gives the bytes their code page.
void render_text(int face, const char* text, CodePage, TextRaster& out) {
    const HFONT font = face >= 0 && face < static_cast<int>(gFaces.size()) ? gFaces[face] : nullptr;
    out = {{0, 0}, 0, {}};
    const int length = static_cast<int>(std::strlen(text));
    const HWND focus = GetFocus();
    const HDC dc = gGdi.pfnGetDC(focus);
    if (dc == nullptr) return;
    SIZE extent = {0, 0};
    const HGDIOBJ old_font = gGdi.pfnSelectObject(dc, font);
    GetTextExtentPoint32A(dc, text, length, &extent);
    gGdi.pfnSelectObject(dc, old_font);
    out.extent = {static_cast<int>(extent.cx), static_cast<int>(extent.cy)};

    const int padded_width = (extent.cx + 31) / 32 * 32;
    const HBITMAP bitmap = (extent.cx > 0 && extent.cy > 0)
                               ? gGdi.pfnCreateBitmap(extent.cx, extent.cy, 1, 1, nullptr)
                               : nullptr;
    const HDC memory = bitmap ? gGdi.pfnCreateCompatibleDC(dc) : nullptr;
    if (bitmap != nullptr && memory != nullptr) {
        const HGDIOBJ old_bitmap = gGdi.pfnSelectObject(memory, bitmap);
        const HGDIOBJ old_memory_font = gGdi.pfnSelectObject(memory, font);
        SetBkColor(memory, RGB(0, 0, 0));
        SetTextColor(memory, RGB(255, 255, 255));
        SetBkMode(memory, OPAQUE);
        TextOutA(memory, 0, 0, text, length);
        gGdi.pfnSelectObject(memory, old_memory_font);
        gGdi.pfnSelectObject(memory, old_bitmap);  // a bitmap is read back only when deselected

        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[2];
        } info = {};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = extent.cx;
        info.header.biHeight = extent.cy;
        info.header.biPlanes = 1;
        info.header.biBitCount = 1;
        info.header.biCompression = BI_RGB;
        std::vector<unsigned char> bits(static_cast<size_t>(padded_width / 8) * extent.cy, 0);
        if (GetDIBits(memory, bitmap, 0, extent.cy, bits.data(),
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) > 0) {
            // Every bit of the rows, padding included, as the bitmap held it.
            out.iRowWidth = padded_width;
            out.aCoverage.resize(static_cast<size_t>(padded_width) * extent.cy);
            for (size_t i = 0; i < out.aCoverage.size(); ++i)
                out.aCoverage[i] = (bits[i / 8] >> (7 - i % 8)) & 1 ? 255 : 0;
        }
    }
    if (memory != nullptr) gGdi.pfnDeleteDC(memory);
    if (bitmap != nullptr) gGdi.pfnDeleteObject(bitmap);
    gGdi.pfnReleaseDC(focus, dc);
}

// The C library's locale follows the thread's language, for the date and time lines.
void apply_thread_locale() {
    const char* names[4];
    const std::size_t count =
        locale_names_for(LANGIDFROMLCID(GetThreadLocale()), names, sizeof names / sizeof names[0]);
    for (std::size_t i = 0; i < count; ++i) std::setlocale(LC_ALL, names[i]);
}

CodePage format_date_time(const std::tm& local, char* date, std::size_t date_size, char* time,
                          std::size_t time_size) {
    if (std::strftime(date, date_size, "%#x", &local) == 0) date[0] = '\0';
    if (std::strftime(time, time_size, "%X", &local) == 0) time[0] = '\0';
    return kCp1251;  // the font's character set reads the bytes whatever the locale wrote
}

void debug_line(const char* line) { OutputDebugStringA(line); }

}  // namespace

const ScenePlatform& windows_scene_platform() {
    ScenePlatform& p = gPlatform;
    p.default_longitude = ::default_longitude;
    p.screen_size = screen_size;
    p.window_size = window_size;
    p.primary_viewport = host_primary_viewport;
    p.primary_dpi = host_primary_dpi;
    p.now_ms = now_ms;
    p.keeps_images = keeps_images;
    p.start_star_clock = start_star_clock;
    p.make_face = make_face;
    p.render_text = render_text;
    p.format_date_time = format_date_time;
    p.debug_line = debug_line;
    return p;
}

void scene_init(HWND) {
    // Only "Language" is written back by the reader (0, when missing).
    gPlatform.settings = read_saver_settings();
    gPlatform.bPreview = host_is_preview();
    apply_thread_locale();
    init_scene(windows_scene_platform());
}

BOOL scene_frame(HWND) { return draw_scene_frame() ? TRUE : FALSE; }

SceneContext* scene_setup() {
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    gScene.uStarSeed = star_seed_from_milliseconds(now.wMilliseconds);
    set_init_hook(scene_init);
    set_frame_hook(scene_frame);
    gSceneContext.bDoubleBuffer = 1;
    gSceneContext.iDepthKind = 1;
    return &gSceneContext;
}
