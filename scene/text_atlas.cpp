// The overlay's texts as textured quads: each string's coverage goes once into an
// alpha texture (the atlas) and is drawn from there every frame, where glBitmap would have
// copied it anew. The quads put every text pixel where and as the bitmap would: the
// bitmap's lower left is the raster position of the scene point, found by OpenGL itself
// and rounded down as Mesa does; the texels are sampled nearest, one to a pixel; the alpha
// test drops the image's empty pixels; the colour is the current one and the depth the raster
// position's. A string the atlas cannot hold, or drawn with alpha 0 (which the alpha test
// would drop too, though a bitmap still writes its depth), goes out as a bitmap.
#include "scene_state.h"

#include <algorithm>
#include <cmath>

namespace {

// Power-of-two sides of at most 1024, as OpenGL 1.1 wants them.
constexpr int kAtlasWidth = 1024, kAtlasHeight = 512;
constexpr std::size_t kKeptSpots = 256;  // scene points of recent frames' texts

void make_atlas() {
    TextAtlas& a = gScene.textAtlas;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // A size set beforehand (a test's small atlas) is kept.
    a.width = std::min(a.width > 0 ? a.width : kAtlasWidth, static_cast<int>(largest));
    a.height = std::min(a.height > 0 ? a.height : kAtlasHeight, static_cast<int>(largest));
    glGetError();  // only the upload's own error counts below
    glGenTextures(1, &a.texture);
    glBindTexture(GL_TEXTURE_2D, a.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, a.width, a.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 nullptr);
    if (a.texture == 0 || a.width < 1 || a.height < 1 || glGetError() != GL_NO_ERROR) {
        a.unusable = true;
        return;
    }
    a.generation = 1;
}

// Window coordinates are taken as they are: a projection that maps the viewport onto itself.
// The viewport stays (a new one makes Mesa ask the X server for the window's size, which
// waits behind the last frame's copy to the screen); a text reaching past it goes out as a
// bitmap, which the viewport does not clip.
void enter_pixel_space() {
    TextAtlas& a = gScene.textAtlas;
    const GLint* v = a.viewport;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(v[0], v[0] + v[2], v[1], v[1] + v[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    a.in_pixel_space = true;
}

void close_quads() {
    TextAtlas& a = gScene.textAtlas;
    if (!a.quads_open) return;
    glEnd();
    a.quads_open = false;
}

void leave_pixel_space() {
    TextAtlas& a = gScene.textAtlas;
    close_quads();
    if (!a.in_pixel_space) return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    a.in_pixel_space = false;
}

// The raster position of scene point (x, y, 100), asked of OpenGL once and kept: the texts
// stand at the same points frame after frame.
const RasterSpot& spot_of(double x, double y) {
    TextAtlas& a = gScene.textAtlas;
    for (const RasterSpot& spot : a.spots) {
        if (spot.x == x && spot.y == y) return spot;
    }
    const bool was_in_pixel_space = a.in_pixel_space;
    leave_pixel_space();
    RasterSpot spot = {x, y, false, {0.0f, 0.0f, 0.0f}};
    glRasterPos3d(x, y, 100.0);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    GLfloat position[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    spot.valid = valid == GL_TRUE;
    std::copy(position, position + 3, spot.window);
    if (was_in_pixel_space) enter_pixel_space();
    if (a.spots.size() >= kKeptSpots) a.spots.clear();
    a.spots.push_back(spot);
    return a.spots.back();
}

// Room for the image in the open shelf, or a new shelf above it; a full atlas starts over
// (a new generation), its earlier images are put in again when next drawn.
bool find_room(TextImage& image) {
    TextAtlas& a = gScene.textAtlas;
    const int w = image.padded_width, h = image.extent.cy;
    if (w > a.width || h > a.height) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (a.shelf_x + w > a.width) {
            a.shelf_y += a.shelf_height;
            a.shelf_x = 0;
            a.shelf_height = 0;
        }
        if (a.shelf_y + h <= a.height) {
            image.atlas_x = a.shelf_x;
            image.atlas_y = a.shelf_y;
            image.atlas_generation = a.generation;
            a.shelf_x += w;
            a.shelf_height = std::max(a.shelf_height, h);
            return true;
        }
        ++a.generation;
        a.shelf_x = a.shelf_y = a.shelf_height = 0;
    }
    return false;
}

// The image's coverage as alpha, rows bottom-up as glBitmap reads them.
void upload(const TextImage& image) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, image.atlas_x, image.atlas_y, image.padded_width,
                    image.extent.cy, GL_ALPHA, GL_UNSIGNED_BYTE, image.coverage.data());
}

bool placed(const TextImage& image) {
    return image.atlas_generation == gScene.textAtlas.generation && image.atlas_generation != 0;
}

}  // namespace

void paint_as_bitmap(const TextImage& image, double x, double y) {
    glRasterPos3d(x, y, 100.0);
    if (image.bits.empty()) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(image.padded_width, image.extent.cy, 0.0f, 0.0f,
             static_cast<GLfloat>(image.padded_width + 2), 0.0f, image.bits.data());
}

void begin_atlas_texts() {
    TextAtlas& a = gScene.textAtlas;
    glGetIntegerv(GL_VIEWPORT, a.viewport);
    if (!std::equal(a.viewport, a.viewport + 4, a.spots_viewport)) {
        a.spots.clear();
        std::copy(a.viewport, a.viewport + 4, a.spots_viewport);
    }
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &a.previous_texture);
    a.texture_was_on = glIsEnabled(GL_TEXTURE_2D);
    if (a.texture == 0 && !a.unusable) make_atlas();
    if (a.unusable) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, a.texture);
    glEnable(GL_TEXTURE_2D);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_ALPHA_TEST);
    enter_pixel_space();
}

void paint_from_atlas(TextImage& image, double x, double y) {
    TextAtlas& a = gScene.textAtlas;
    if (a.unusable) {
        paint_as_bitmap(image, x, y);
        return;
    }
    if (image.bits.empty()) return;  // a failed image draws nothing, as a bitmap would
    const RasterSpot& spot = spot_of(x, y);
    if (!spot.valid) return;  // a bitmap at an invalid raster position is not drawn
    // Mesa puts a bitmap's lower left at the raster position plus a ten-thousandth, rounded
    // down.
    const float x0 = std::floor(spot.window[0] + 0.0001f);
    const float y0 = std::floor(spot.window[1] + 0.0001f);
    const float x1 = x0 + static_cast<float>(image.padded_width);
    const float y1 = y0 + static_cast<float>(image.extent.cy);
    const float z = 1.0f - 2.0f * spot.window[2];  // the raster position's depth
    const GLint* v = a.viewport;
    const bool inside = x0 >= v[0] && y0 >= v[1] && x1 <= v[0] + v[2] && y1 <= v[1] + v[3];
    // An image not yet in the atlas gets its room now and is uploaded below.
    bool fresh = false;
    if (inside && !placed(image)) fresh = find_room(image);
    if (!inside || !placed(image) || !(gScene.afTextColour[3] > 0.0f)) {
        leave_pixel_space();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
        paint_as_bitmap(image, x, y);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_ALPHA_TEST);
        enter_pixel_space();
        return;
    }
    if (fresh) {
        close_quads();  // the quads so far are drawn from the texture as it was
        upload(image);
    }
    const float s0 = static_cast<float>(image.atlas_x) / static_cast<float>(a.width);
    const float s1 = static_cast<float>(image.atlas_x + image.padded_width) / static_cast<float>(a.width);
    const float t0 = static_cast<float>(image.atlas_y) / static_cast<float>(a.height);
    const float t1 = static_cast<float>(image.atlas_y + image.extent.cy) / static_cast<float>(a.height);
    if (!a.quads_open) {
        glBegin(GL_QUADS);
        a.quads_open = true;
    }
    glTexCoord2f(s0, t0);
    glVertex3f(x0, y0, z);
    glTexCoord2f(s1, t0);
    glVertex3f(x1, y0, z);
    glTexCoord2f(s1, t1);
    glVertex3f(x1, y1, z);
    glTexCoord2f(s0, t1);
    glVertex3f(x0, y1, z);
}

void end_atlas_texts() {
    TextAtlas& a = gScene.textAtlas;
    leave_pixel_space();
    if (a.unusable) return;
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    if (!a.texture_was_on) glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(a.previous_texture));
}
