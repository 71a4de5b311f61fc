// The text overlay: each string is rendered by the font engine into a one-bit image,
// kept while it is in use, and handed to the text painter at its place in the scene.
// The panel of rising and setting times, the coordinates, the date and time, and the
// credit line.
#include "gdi_calls.h"
#include "maker.h"
#include "panel_format.h"
#include "scene_host.h"
#include "scene_state.h"
#include "scene_settings.h"

#include "ephemeris.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const GLfloat kPanelColour[4] = {0.8f, 0.8f, 1.0f, 0.7f};
const GLfloat kPlaceColour[4] = {0.8f, 1.0f, 0.8f, 0.7f};
const GLfloat kRequestColour[4] = {1.0f, 0.0f, 0.0f, 0.7f};
const GLfloat kTimeColour[4] = {1.0f, 1.0f, 1.0f, 0.7f};

// The screen's size, asked once a run: under Wine the answer costs about 10 microseconds,
// and the panel turns some forty widths a frame into scene units.
int screen_width() {
    if (gScene.iScreenWidth == 0) gScene.iScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    return gScene.iScreenWidth;
}
int screen_height() {
    if (gScene.iScreenHeight == 0) gScene.iScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    return gScene.iScreenHeight;
}

// Pixels to scene units.
double units_across(LONG pixels) {
    const int w = screen_width();
    return w > 0 ? pixels * gScene.dSceneWidth / w : 0.0;
}
double units_up(LONG pixels) {
    const int h = screen_height();
    return h > 0 ? pixels * gScene.dSceneHeight / h : 0.0;
}

void paint(TextImage& image, double x, double y) {
    const TextPainter& painter = gScene.textPainter;
    (painter.paint != nullptr ? painter.paint : paint_from_atlas)(image, x, y);
}

// Lower left of the text at x, y.
void text_at(double x, double y, const char* text) {
    TextImage spare;
    paint(text_image(text, spare), x, y);
}

// Right edge of the text at x.
void text_right_aligned(double x, double y, const char* text) {
    TextImage spare;
    TextImage& image = text_image(text, spare);
    paint(image, x - units_across(image.extent.cx), y);
}

double width_of(const char* text) { return units_across(text_extent(text).cx); }

// Just left of the second value column.
void text_before_column(double x3, double y, const char* text) {
    TextImage spare;
    TextImage& image = text_image(text, spare);
    paint(image, 0.95 * (x3 - units_across(image.extent.cx)), y);
}

struct PanelColumns {
    double lh, x1, x2, x3;
    double row(int k) const { return k * lh + 1.5 - 2.0 * lh; }
};

void draw_body_block(const PanelColumns& p, int title_row, int title_text, int sign,
                     double rise, double set, double altitude, double azimuth) {
    char buffer[128];
    char value[kPanelTextSize];
    select_text_font(gScene.hBoldFont);
    std::snprintf(buffer, sizeof buffer, "%s:", scene_text(title_text));
    text_at(1.0, p.row(title_row), buffer);
    select_text_font(gScene.hRegularFont);
    if (sign >= 0 && sign <= 11) {
        std::snprintf(buffer, sizeof buffer, "%s %s", scene_text(kTextInZodiacSign),
                      scene_text(kTextFirstSign + sign));
        text_at(p.x2, p.row(title_row), buffer);
    }

    const int first = title_row - 1, second = title_row - 2;
    text_right_aligned(p.x1, p.row(first), scene_text(kTextRise));
    text_at(p.x2, p.row(first), format_time_hm(rise, value, sizeof value));
    text_before_column(p.x3, p.row(first), scene_text(kTextHeight));
    text_at(p.x3, p.row(first), format_angle_dms(altitude, value, sizeof value));

    text_before_column(p.x3, p.row(second), scene_text(kTextAzimuth));
    text_at(p.x3, p.row(second), format_angle_dms(azimuth, value, sizeof value));
    text_right_aligned(p.x1, p.row(second), scene_text(kTextSet));
    text_at(p.x2, p.row(second), format_time_hm(set, value, sizeof value));
}

void draw_panel(const PanelColumns& p) {
    const Almanac& a = gAlmanac;
    char value[kPanelTextSize];
    set_text_colour(kPanelColour);

    draw_body_block(p, 11, kTextSun, a.sun_sign, a.sun_rise, a.sun_set, a.sun_altitude,
                    a.sun_azimuth);
    text_right_aligned(p.x1, p.row(8), scene_text(kTextDayLength));
    text_at(p.x2, p.row(8), format_day_length(a.sun_up_hours, value, sizeof value));

    draw_body_block(p, 6, kTextMoon, a.moon_sign, a.moon_rise, a.moon_set, a.moon_altitude,
                    a.moon_azimuth);
    text_right_aligned(p.x1, p.row(3), scene_text(kTextLunarDay));
    text_at(p.x2, p.row(3), a.lunar_day_number > 0 ? a.lunar_day_text : "--");

    // Phase: the name and the illuminated percentage.
    char phase[128];
    text_right_aligned(p.x1, p.row(2), scene_text(kTextPhase));
    text_at(p.x2, p.row(2), format_phase(scene_text(kTextFirstPhase + a.moon_phase),
                                         a.moon_illumination, phase, sizeof phase));

    // While the Moon is in the Earth's shadow, the eclipse's phase on the line above the Sun.
    if (a.lunar_eclipse >= kEclipsePenumbral && a.lunar_eclipse <= kEclipseTotal) {
        char line[128];
        std::snprintf(line, sizeof line, "%s: %s", scene_text(kTextLunarEclipse),
                      scene_text(kTextFirstEclipseKind + a.lunar_eclipse - kEclipsePenumbral));
        select_text_font(gScene.hBoldFont);
        text_at(1.0, p.row(12), line);
        select_text_font(gScene.hRegularFont);
    }
}

void draw_coordinates(double lh) {
    const double H = gScene.dSceneHeight;
    char value[kPanelTextSize];
    char line[kPanelTextSize + 4];
    set_text_colour(kPlaceColour);
    text_at(1.0, H - lh, scene_text(kTextYourCoordinates));
    if (gScene.bPlaceNotSet) {
        set_text_colour(kRequestColour);
        text_at(width_of(scene_text(kTextYourCoordinates)) + 2.0, H - lh,
                scene_text(kTextSetUpPlace));
    }
    set_text_colour(kPlaceColour);
    std::snprintf(line, sizeof line, "%s %s",
                  format_angle_dms(std::fabs(gScene.dLatitude), value, sizeof value),
                  gScene.dLatitude > 0 ? "N" : "S");
    text_at(1.0, H - 2.1 * lh, line);
    std::snprintf(line, sizeof line, "%s %s",
                  format_angle_dms(std::fabs(gScene.dLongitude), value, sizeof value),
                  gScene.dLongitude > 0 ? "E" : "W");
    text_at(1.0, H - 3.1 * lh, line);
}

void draw_date_and_time(double lh) {
    const double W = gScene.dSceneWidth, H = gScene.dSceneHeight;
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local == nullptr) return;
    char* const date = gScene.szDateLine;
    char* const time = gScene.szTimeLine;
    if (std::strftime(date, sizeof gScene.szDateLine, "%#x", local) == 0) date[0] = '\0';
    set_text_colour(kPlaceColour);
    select_text_font(gScene.hRegularFont);
    text_right_aligned(W - 2.0, H - lh, date);
    if (std::strftime(time, sizeof gScene.szTimeLine, "%X", local) == 0) time[0] = '\0';
    set_text_colour(kTimeColour);
    select_text_font(gScene.hBoldFont);
    text_right_aligned(W - 2.0, H - 2.1 * lh, time);
}

void draw_credit_line() {
    SceneState& s = gScene;
    if (!advance_credit(s.credit, s.bPreview != 0)) return;
    const GLfloat colour[4] = {0.8f, 0.8f, 0.5f, static_cast<GLfloat>(s.credit.dCreditAlpha)};
    set_text_colour(colour);
    select_text_font(s.hRegularFont);
    if (s.bPreview) {
        text_at(3.0, 3.0, kMakerWebAddress);
    } else {
        text_right_aligned(s.dSceneWidth - 2.0, 2.0, kMakerWebAddress);
    }
}

void create_fonts() {
    SceneState& s = gScene;
    if (s.hRegularFont != nullptr) return;
    // Heights are chosen at 96 DPI and grow with the primary monitor's DPI, so the texts
    // keep their size on the desk whatever the monitor's pixel density.
    const int dpi = host_primary_dpi();
    if (s.bPreview) {
        s.hRegularFont = create_text_font(pixels_at_dpi(14, dpi), 400);
        s.hBoldFont = s.hRegularFont;
        return;
    }
    const int regular = pixels_at_base_dpi(screen_width(), dpi) >= 1024 ? 16 : 12;
    s.hRegularFont = create_text_font(pixels_at_dpi(regular, dpi), 400);
    s.hBoldFont = create_text_font(pixels_at_dpi(regular + 2, dpi), 600);
}

}  // namespace

HFONT create_text_font(int height, int weight) {
    return gGdi.pfnCreateFontA(height, 0, 0, 0, weight, 0, 0, 0, RUSSIAN_CHARSET, OUT_STROKE_PRECIS,
                       CLIP_CHARACTER_PRECIS, 0, 0, "Arial");
}

HFONT select_text_font(HFONT font) {
    const HFONT previous = gScene.hCurrentFont;
    gScene.hCurrentFont = font;
    return previous;
}

void set_text_colour(const GLfloat colour[4]) {
    std::memcpy(gScene.afTextColour, colour, sizeof gScene.afTextColour);
    glColor4fv(colour);
}

namespace {

// Rendering through GDI costs about a quarter of a millisecond a string under Wine, and
// the panel draws some forty strings a frame that mostly stay the same, so the images of
// recent strings are kept and only new strings go to the font engine.
constexpr std::size_t kKeptTextImages = 128;  // more than a frame's strings

TextImage draw_with_font_engine(const char* text) {
    const HFONT font = gScene.hCurrentFont;
    TextImage image = {font, text, {0, 0}, 0, {}, 0, 0, 0};
    const int length = static_cast<int>(std::strlen(text));
    const HWND focus = GetFocus();
    const HDC dc = gGdi.pfnGetDC(focus);
    if (dc == nullptr) return image;
    const HGDIOBJ old_font = gGdi.pfnSelectObject(dc, font);
    GetTextExtentPoint32A(dc, text, length, &image.extent);
    gGdi.pfnSelectObject(dc, old_font);

    const SIZE extent = image.extent;
    image.padded_width = (extent.cx + 31) / 32 * 32;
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
        image.bits.assign(static_cast<size_t>(image.padded_width / 8) * extent.cy, 0);
        if (GetDIBits(memory, bitmap, 0, extent.cy, image.bits.data(),
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) <= 0) {
            image.bits.clear();
        }
    }
    if (memory != nullptr) gGdi.pfnDeleteDC(memory);
    if (bitmap != nullptr) gGdi.pfnDeleteObject(bitmap);
    gGdi.pfnReleaseDC(focus, dc);
    return image;
}

}  // namespace

// A failed image is not kept, so it is tried again next time. The reference holds until the
// next string is asked for.
TextImage& text_image(const char* text, TextImage& spare) {
    std::vector<TextImage>& kept = gScene.aTextImages;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (it->font == gScene.hCurrentFont && it->text == text) return *it;
    }
    TextImage image = draw_with_font_engine(text);
    if (image.bits.empty()) {
        spare = std::move(image);
        return spare;
    }
    if (kept.size() >= kKeptTextImages) kept.erase(kept.begin());
    kept.push_back(std::move(image));
    return kept.back();
}

SIZE text_extent(const char* text) {
    TextImage spare;
    return text_image(text, spare).extent;
}

void apply_thread_locale() {
    const char* names[4];
    const std::size_t count =
        locale_names_for(LANGIDFROMLCID(GetThreadLocale()), names, sizeof names / sizeof names[0]);
    for (std::size_t i = 0; i < count; ++i) std::setlocale(LC_ALL, names[i]);
}

void draw_overlay() {
    SceneState& s = gScene;
    create_fonts();
    const TextPainter painter = s.textPainter.paint != nullptr
                                    ? s.textPainter
                                    : TextPainter{begin_atlas_texts, paint_from_atlas, end_atlas_texts};
    if (painter.begin != nullptr) painter.begin();
    if (!s.bPreview && (s.bShowText & 1)) {
        select_text_font(s.hRegularFont);
        PanelColumns p;
        p.lh = units_up(text_extent("1234567890AsSDFGyi").cy);
        p.x1 = width_of(panel_rise_template()) + 2.0;
        p.x2 = 1.07 * p.x1;
        p.x3 = p.x2 + width_of(panel_height_template()) + 2.0;
        draw_panel(p);
        select_text_font(s.hRegularFont);
        draw_coordinates(p.lh);
        draw_date_and_time(p.lh);
    }
    draw_credit_line();
    if (painter.end != nullptr) painter.end();
}
