#include "scene_linux.h"

#include "font_text.h"
#include "locale_dates.h"
#include "scene_gl.h"
#include "texts.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <time.h>

namespace {

struct Face {
    int iPixelSize;
    bool bBold;
};

ScenePlatform gPlatform = {};
PixelSize gSize = {0, 0};
std::unique_ptr<TextRasteriser> gFonts;
std::unique_ptr<PanelDates> gDates;
std::vector<Face> gFaces;

// As Windows takes it from the zone's standard bias: daylight saving time left out.
double zone_longitude() {
    tzset();
    return longitude_from_bias(timezone / 60);
}

PixelSize screen_size() { return gSize; }

bool window_size(PixelSize& size) {
    size = gSize;
    return gSize.cx > 0 && gSize.cy > 0;
}

Viewport primary_viewport() { return {0, 0, gSize.cx, gSize.cy}; }

int primary_dpi() { return kBaseDpi; }

// A colour-index or 8-bit visual cannot hold the kept images' colours.
bool keeps_images() {
    GLboolean rgba = GL_FALSE;
    glGetBooleanv(GL_RGBA_MODE, &rgba);
    GLint red = 0, green = 0, blue = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    return rgba == GL_TRUE && red + green + blue > 8;
}

// The scene asks for cells `height` pixels high, as GDI's font heights are: the largest
// size whose line (ascent plus descent) fits them.
int make_face(int height, int weight) {
    if (!gFonts || !gFonts->ready() || height < 1) return -1;
    const bool bold = weight >= 600;
    int size = height;
    while (size > 1 && gFonts->render("Ay", kCp1252, size, bold).iHeight > height) --size;
    gFaces.push_back({size, bold});
    return static_cast<int>(gFaces.size()) - 1;
}

void render_text(int face, const char* text, CodePage page, TextRaster& out) {
    out = {{0, 0}, 0, {}};
    if (!gFonts || face < 0 || face >= static_cast<int>(gFaces.size())) return;
    TextCoverage image = gFonts->render(text, page, gFaces[face].iPixelSize, gFaces[face].bBold);
    out.extent = {image.iWidth, image.iHeight};
    out.iRowWidth = image.iWidth;
    out.aCoverage = std::move(image.aCoverage);
}

CodePage format_date_time(const std::tm& local, char* date, std::size_t date_size, char* time,
                          std::size_t time_size) {
    gDates->format(local, date, date_size, time, time_size);
    return gDates->code_page();
}

}  // namespace

double monotonic_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

const ScenePlatform& linux_scene_platform(const SaverSettings& settings, bool preview) {
    if (!gFonts) gFonts = std::make_unique<TextRasteriser>();
    // The dates speak the language of the texts (the same rule for a stored number).
    const bool english = text_block_for_language(settings.iLanguage, text_block) == kEnglishBlock;
    gDates = std::make_unique<PanelDates>(english ? 0 : 1);
    ScenePlatform& p = gPlatform;
    p.bPreview = preview ? 1 : 0;
    p.settings = settings;
    p.default_longitude = zone_longitude;
    p.screen_size = screen_size;
    p.window_size = window_size;
    p.primary_viewport = primary_viewport;
    p.primary_dpi = primary_dpi;
    p.now_ms = monotonic_ms;
    p.keeps_images = keeps_images;
    p.start_star_clock = nullptr;
    p.make_face = make_face;
    p.render_text = render_text;
    p.format_date_time = format_date_time;
    p.debug_line = nullptr;
    return p;
}

void set_linux_scene_size(int width, int height) { gSize = {width, height}; }

bool linux_scene_has_fonts() { return gFonts && gFonts->ready(); }
