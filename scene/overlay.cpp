// The text overlay: each string is rendered by the platform's font engine into a coverage
// image, kept while it is in use, and handed to the text painter at its place in the scene.
// The panel of rising and setting times, the coordinates, the date and time, and the
// credit line.
#include "maker.h"
#include "panel_format.h"
#include "scene_state.h"
#include "scene_settings.h"

#include "ephemeris.h"

#include <algorithm>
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
void ask_screen_size() {
    if (gScene.iScreenWidth != 0 && gScene.iScreenHeight != 0) return;
    const PixelSize screen = scene_platform().screen_size();
    gScene.iScreenWidth = screen.cx;
    gScene.iScreenHeight = screen.cy;
}
int screen_width() {
    ask_screen_size();
    return gScene.iScreenWidth;
}
int screen_height() {
    ask_screen_size();
    return gScene.iScreenHeight;
}

// Pixels to scene units.
double units_across(int pixels) {
    const int w = screen_width();
    return w > 0 ? pixels * gScene.dSceneWidth / w : 0.0;
}
double units_up(int pixels) {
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
    select_text_face(gScene.iBoldFace);
    std::snprintf(buffer, sizeof buffer, "%s:", scene_text(title_text));
    text_at(1.0, p.row(title_row), buffer);
    select_text_face(gScene.iRegularFace);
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
        select_text_face(gScene.iBoldFace);
        text_at(1.0, p.row(12), line);
        select_text_face(gScene.iRegularFace);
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
    gScene.textPage = scene_platform().format_date_time(*local, date, sizeof gScene.szDateLine,
                                                        time, sizeof gScene.szTimeLine);
    set_text_colour(kPlaceColour);
    select_text_face(gScene.iRegularFace);
    text_right_aligned(W - 2.0, H - lh, date);
    set_text_colour(kTimeColour);
    select_text_face(gScene.iBoldFace);
    text_right_aligned(W - 2.0, H - 2.1 * lh, time);
    gScene.textPage = kCp1251;  // the text table's
}

void draw_credit_line() {
    SceneState& s = gScene;
    if (!advance_credit(s.credit, s.bPreview != 0)) return;
    const GLfloat colour[4] = {0.8f, 0.8f, 0.5f, static_cast<GLfloat>(s.credit.dCreditAlpha)};
    set_text_colour(colour);
    select_text_face(s.iRegularFace);
    if (s.bPreview) {
        text_at(3.0, 3.0, kMakerWebAddress);
    } else {
        text_right_aligned(s.dSceneWidth - 2.0, 2.0, kMakerWebAddress);
    }
}

void create_fonts() {
    SceneState& s = gScene;
    if (s.iRegularFace >= 0) return;
    // Heights are chosen at 96 DPI and grow with the primary monitor's DPI, so the texts
    // keep their size on the desk whatever the monitor's pixel density.
    const int dpi = scene_platform().primary_dpi();
    if (s.bPreview) {
        s.iRegularFace = make_text_face(pixels_at_dpi(14, dpi), 400);
        s.iBoldFace = s.iRegularFace;
        return;
    }
    const int regular = pixels_at_base_dpi(screen_width(), dpi) >= 1024 ? 16 : 12;
    s.iRegularFace = make_text_face(pixels_at_dpi(regular, dpi), 400);
    s.iBoldFace = make_text_face(pixels_at_dpi(regular + 2, dpi), 600);
}

}  // namespace

int make_text_face(int height, int weight) { return scene_platform().make_face(height, weight); }

int select_text_face(int face) {
    const int previous = gScene.iCurrentFace;
    gScene.iCurrentFace = face;
    return previous;
}

void set_text_colour(const GLfloat colour[4]) {
    std::memcpy(gScene.afTextColour, colour, sizeof gScene.afTextColour);
    glColor4fv(colour);
}

namespace {

// Rendering a string costs about a quarter of a millisecond under Wine, and the panel draws
// some forty strings a frame that mostly stay the same, so the images of recent strings are
// kept and only new strings go to the font engine.
constexpr std::size_t kKeptTextImages = 128;  // more than a frame's strings

TextImage draw_with_font_engine(const char* text) {
    TextImage image = {gScene.iCurrentFace, gScene.textPage, text, {0, 0}, 0, {}, {}, 0, 0, 0};
    TextRaster raster = {{0, 0}, 0, {}};
    scene_platform().render_text(image.face, text, gScene.textPage, raster);
    image.extent = raster.extent;
    const int w = std::max(raster.iRowWidth, raster.extent.cx), h = raster.extent.cy;
    image.padded_width = (w + 31) / 32 * 32;
    if (raster.aCoverage.empty() || w <= 0 || h <= 0 ||
        raster.aCoverage.size() < static_cast<std::size_t>(raster.iRowWidth) * h)
        return image;
    // Both forms padded to whole 32-bit rows, the padding empty.
    const std::size_t padded = static_cast<std::size_t>(image.padded_width);
    image.coverage.assign(padded * h, 0);
    image.bits.assign(padded / 8 * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < raster.iRowWidth; ++x) {
            const unsigned char c =
                raster.aCoverage[static_cast<std::size_t>(y) * raster.iRowWidth + x];
            image.coverage[y * padded + x] = c;
            if (c >= 128) image.bits[y * padded / 8 + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    return image;
}

}  // namespace

// A failed image is not kept, so it is tried again next time. The reference holds until the
// next string is asked for.
TextImage& text_image(const char* text, TextImage& spare) {
    std::vector<TextImage>& kept = gScene.aTextImages;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (it->face == gScene.iCurrentFace && it->page == gScene.textPage && it->text == text)
            return *it;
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

PixelSize text_extent(const char* text) {
    TextImage spare;
    return text_image(text, spare).extent;
}

void draw_overlay() {
    SceneState& s = gScene;
    create_fonts();
    const TextPainter painter = s.textPainter.paint != nullptr
                                    ? s.textPainter
                                    : TextPainter{begin_atlas_texts, paint_from_atlas, end_atlas_texts};
    if (painter.begin != nullptr) painter.begin();
    if (!s.bPreview && (s.bShowText & 1)) {
        select_text_face(s.iRegularFace);
        PanelColumns p;
        p.lh = units_up(text_extent("1234567890AsSDFGyi").cy);
        p.x1 = width_of(panel_rise_template()) + 2.0;
        p.x2 = 1.07 * p.x1;
        p.x3 = p.x2 + width_of(panel_height_template()) + 2.0;
        draw_panel(p);
        select_text_face(s.iRegularFace);
        draw_coordinates(p.lh);
        draw_date_and_time(p.lh);
    }
    draw_credit_line();
    if (painter.end != nullptr) painter.end();
}
