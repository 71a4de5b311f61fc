// The Moon globe: a textured sphere lit from the Sun's direction as the observer sees
// it, so the lit part and the terminator's tilt are the real ones, turned and rocked as
// the observer sees it, as large as its distance makes it; its night side in earthlight,
// the Earth's shadow on it in an eclipse; in full screen a faint glow ring around the limb.
//
// The globe is one vertex array whose colours carry the limb's fade and the shadow. Where
// images can be kept, the globe is drawn only when its look moves (moon_image.h): over black
// and over white, read back as one premultiplied image that every frame blends over the
// stars, before the ring. Elsewhere it is drawn every frame as it always was, its colours
// made again when the turn or the shadow moves. The ring's stacks that can show are made
// once, as the utility library would make them, into a display list.
#include "ephemeris.h"
#include "scene_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kMoonGrey = 0.9978f;
// The globe's and the glow ring's radii in the smaller of the scene's extents, at the
// Moon's mean distance and before dMoonScale.
constexpr double kMoonRadius = 0.45, kRingRadius = 0.46;
const GLfloat kMoonAmbient[4] = {0.08f, 0.08f, 0.08f, 1.0f};
const GLfloat kNoAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// The earthlight comes from the viewer's side: in eye space, towards +z.
const GLfloat kTowardsViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
const GLfloat kNoSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The ring's stacks that can show, each a quad strip of vertices, normals and texture
// coordinates as the utility library makes a textured, smoothly shaded sphere of
// kRingSlices x kRingStacks: the same numbers in the same single-precision steps, so that
// the strips are its own.
void make_ring_strips(RingStrips& ring, double radius, StackSpan span) {
    ring.first = span.first;
    ring.last = span.last;
    const double pi = 3.14159265358979323846;
    float sin_a[kRingSlices + 1], cos_a[kRingSlices + 1];
    for (int i = 0; i < kRingSlices; ++i) {
        const float angle = static_cast<float>(2 * pi * i / kRingSlices);
        sin_a[i] = std::sin(angle);
        cos_a[i] = std::cos(angle);
    }
    sin_a[kRingSlices] = sin_a[0];
    cos_a[kRingSlices] = cos_a[0];
    float sin_n[kRingStacks + 1], cos_n[kRingStacks + 1], sin_v[kRingStacks + 1],
        cos_v[kRingStacks + 1];
    for (int j = 0; j <= kRingStacks; ++j) {
        const float angle = static_cast<float>(pi * j / kRingStacks);
        sin_n[j] = std::sin(angle);
        cos_n[j] = std::cos(angle);
        sin_v[j] = static_cast<float>(radius * std::sin(angle));
        cos_v[j] = static_cast<float>(radius * std::cos(angle));
    }
    sin_v[0] = 0.0f;  // the poles come to a point
    sin_v[kRingStacks] = 0.0f;
    const auto put = [&ring](float nx, float ny, float nz, float s, float t, float x, float y,
                             float z) {
        ring.normals.insert(ring.normals.end(), {nx, ny, nz});
        ring.texcoords.insert(ring.texcoords.end(), {s, t});
        ring.points.insert(ring.points.end(), {x, y, z});
    };
    for (int j = ring.first; j <= ring.last; ++j) {
        for (int i = 0; i <= kRingSlices; ++i) {
            const float s = 1 - static_cast<float>(i) / kRingSlices;
            put(sin_a[i] * sin_n[j + 1], cos_a[i] * sin_n[j + 1], cos_n[j + 1], s,
                1 - static_cast<float>(j + 1) / kRingStacks, sin_v[j + 1] * sin_a[i],
                sin_v[j + 1] * cos_a[i], cos_v[j + 1]);
            put(sin_a[i] * sin_n[j], cos_a[i] * sin_n[j], cos_n[j], s,
                1 - static_cast<float>(j) / kRingStacks, sin_v[j] * sin_a[i], sin_v[j] * cos_a[i],
                cos_v[j]);
        }
    }
}

void draw_ring_strips(const RingStrips& ring) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, ring.points.data());
    glNormalPointer(GL_FLOAT, 0, ring.normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, ring.texcoords.data());
    const GLsizei strip = 2 * (kRingSlices + 1);
    for (int j = 0; j <= ring.last - ring.first; ++j) glDrawArrays(GL_QUAD_STRIP, j * strip, strip);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The glow ring: only its stacks near the equator carry any alpha. The others would blend
// nothing over the whole disc, and as the last thing drawn their depth hides nothing, so
// they are left out. The span's strips go into a display list on first use.
void draw_ring(double radius) {
    const StackSpan span = gScene.ringStacks;
    if (span.first > span.last) return;  // nothing of it can show
    RingStrips& ring = gScene.ringStrips;
    if (ring.list == 0 && ring.points.empty()) {
        make_ring_strips(ring, radius, span);
        ring.list = glGenLists(1);
        if (ring.list != 0) {
            glNewList(ring.list, GL_COMPILE);
            draw_ring_strips(ring);
            glEndList();
            ring = {ring.first, ring.last, ring.list, {}, {}, {}};
        }
    }
    if (ring.list != 0)
        glCallList(ring.list);
    else
        draw_ring_strips(ring);
}

// Moves smaller than these leave the globe's colours as they are: a thousandth of a
// degree is far below a pixel at the limb of any screen.
bool same_look(const GlobeKey& a, const GlobeKey& b) {
    const auto within = [](double x, double y, double limit) { return std::fabs(x - y) <= limit; };
    return a.valid && b.valid && a.fade_limb == b.fade_limb && within(a.north_turn, b.north_turn, 1e-3) &&
           within(a.libration_lon, b.libration_lon, 1e-3) && within(a.libration_lat, b.libration_lat, 1e-3) &&
           within(a.shadow.offset, b.shadow.offset, 1e-4) && within(a.shadow.turn, b.shadow.turn, 1e-3) &&
           within(a.shadow.umbra, b.shadow.umbra, 1e-4) && within(a.shadow.penumbra, b.shadow.penumbra, 1e-4);
}

void multiply_turn(const Turn3& turn) {
    GLdouble m[16] = {};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) m[column * 4 + row] = turn.m[row][column];
    m[15] = 1.0;
    glMultMatrixd(m);
}

void draw_globe_arrays(const float* points, const float* texcoords, const float* colours,
                       const std::vector<unsigned>& triangles, bool textured) {
    if (triangles.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points);
    glNormalPointer(GL_FLOAT, 0, points);  // a unit sphere's points are its normals
    glColorPointer(4, GL_FLOAT, 0, colours);
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, texcoords);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.size()), GL_UNSIGNED_INT,
                   triangles.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Some of the globe: vertex arrays (unit-sphere points, also the normals; texture
// coordinates; colours) with their triangles sorted by the terminator.
enum GlobeSet { kDaySet, kNightSet, kAcrossSet };
struct GlobeSets {
    const float* points;
    const float* texcoords;
    const float* colours;
    const TerminatorSplit* sets;
};

void draw_set(const GlobeSets& g, GlobeSet set, bool textured) {
    const TerminatorSplit& t = *g.sets;
    draw_globe_arrays(g.points, g.texcoords, g.colours,
                      set == kDaySet     ? t.day
                      : set == kNightSet ? t.night
                                         : t.across,
                      textured);
}

// The globe's radius in scene units at its mean distance.
double mean_radius() { return gScene.dMoonScale * gScene.dExtentMin * kMoonRadius; }

void make_mesh() {
    SceneState& s = gScene;
    if (!s.moonMesh.triangles.empty()) return;
    // Coarse in the preview, finer with a texture, finest without, where no texture
    // detail hides the facets.
    s.moonMesh = s.bPreview          ? make_sphere_mesh(64, 32)
                 : s.iMoonPixels > 0 ? make_sphere_mesh(128, 64)
                                     : make_sphere_mesh(256, 128);
    // Drawn whole, every triangle goes through both passes, as the globe always was.
    s.wholeGlobe = {{}, {}, s.moonMesh.triangles};
}

GlobeSets whole_globe(const TerminatorSplit& sets) {
    const SceneState& s = gScene;
    return {s.moonMesh.points.data(), s.moonMesh.texcoords.data(), s.afMoonColours.data(), &sets};
}

// The globe at the Moon's centre (the current matrix) in the current blending, lit from
// light_position (set as light 0's): the day side as it always was (the Sun and the
// ambient), the night side by the earthlight alone, split by the terminator's plane.
void draw_globe_passes(const GLfloat light_position[4], const Turn3& turn, double radius,
                       double earthlight, const GlobeSets& g) {
    const SceneState& s = gScene;
    const bool textured = s.iMoonPixels > 0;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, s.auTextures[0]);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    // Nothing shows through the globe: its far half is never drawn.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    // The terminator's plane through the centre, in the eye-aligned frame.
    const double lx = light_position[0], ly = light_position[1], lz = light_position[2];
    const GLdouble day_side[4] = {lx, ly, lz, 0.0};
    const GLdouble night_side[4] = {-lx, -ly, -lz, 0.0};
    glClipPlane(GL_CLIP_PLANE3, day_side);
    glClipPlane(GL_CLIP_PLANE4, night_side);
    glScaled(radius, radius, radius);
    multiply_turn(turn);

    // Triangles wholly on one side need no plane; in the other pass it would cut them away.
    draw_set(g, kDaySet, textured);
    glEnable(GL_CLIP_PLANE3);
    draw_set(g, kAcrossSet, textured);
    glDisable(GL_CLIP_PLANE3);

    const GLfloat level = static_cast<GLfloat>(earthlight);
    const GLfloat earthlight_colour[4] = {level, level, level, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, earthlight_colour);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kNoAmbient);
    glDisable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    draw_set(g, kNightSet, textured);
    glEnable(GL_CLIP_PLANE4);
    draw_set(g, kAcrossSet, textured);
    glDisable(GL_CLIP_PLANE4);
    glDisable(GL_LIGHT1);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kMoonAmbient);

    glPopMatrix();
    glDisable(GL_NORMALIZE);
    glDisable(GL_CULL_FACE);
}

// The state the Moon is drawn in, with the matrix pushed and moved to its centre.
void begin_moon(const GLfloat light_position[4]) {
    SceneState& s = gScene;
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    if (!s.bTextureRead) glDisable(GL_TEXTURE_2D);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kMoonAmbient);
    // The model-view matrix is still the identity: the lights sit in eye space.
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glLightfv(GL_LIGHT1, GL_POSITION, kTowardsViewer);
    glLightfv(GL_LIGHT1, GL_SPECULAR, kNoSpecular);
    glTranslated(s.dSceneWidth / 2, s.dSceneHeight / 2, 2.0);
}

// The glow ring at the Moon's centre in full screen, grown with the globe; then the state
// after the Moon, and the matrix popped.
void end_moon(double size_scale) {
    SceneState& s = gScene;
    glColor4f(kMoonGrey, kMoonGrey, kMoonGrey, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s.auTextures[1]);
    if (!s.bPreview) {
        // The ring's equator lies along the Moon's silhouette, and it grows with the Moon.
        glPushMatrix();
        glEnable(GL_NORMALIZE);
        glScaled(size_scale, size_scale, size_scale);
        glRotated(-90.0, 1.0, 0.0, 0.0);
        glRotated(90.0, 0.0, 0.0, 1.0);
        glRotated(90.0, 0.0, 1.0, 0.0);
        draw_ring(s.dMoonScale * s.dExtentMin * kRingRadius);
        glDisable(GL_NORMALIZE);
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}

// The textured face turns and rocks as the observer sees it; untextured or in the
// preview (whose map holds the near side alone) it would show nothing, so it stays.
bool face_turns() { return !gScene.bPreview && gScene.iMoonPixels > 0; }

// The globe's look now: the vertex colours made again when the turn or the shadow moved.
void draw_whole_globe(const GLfloat light_position[4], const Almanac& a) {
    SceneState& s = gScene;
    make_mesh();
    GlobeKey key = {true, 0.0, 0.0, 0.0, s.iMoonPixels > 0, {}};
    if (face_turns()) {
        key.north_turn = a.moon_north_turn;
        key.libration_lon = a.moon_libration_lon;
        key.libration_lat = a.moon_libration_lat;
    }
    key.shadow = {a.moon_shadow.offset, a.moon_shadow.turn, a.moon_shadow.umbra,
                  a.moon_shadow.penumbra};
    const Turn3 turn = globe_turn(key.north_turn, key.libration_lon, key.libration_lat);
    if (!same_look(key, s.moonColoursKey)) {
        globe_colours(s.moonMesh, turn, {kMoonGrey, key.fade_limb, key.shadow}, s.afMoonColours);
        s.moonColoursKey = key;
    }
    draw_globe_passes(light_position, turn, mean_radius() * moon_size_scale(a.moon_diameter),
                      earthshine_level(a.earth_lit_fraction), whole_globe(s.wholeGlobe));
}

// ---- the kept image

// What the Moon's picture is made from now.
MoonLook look_now(const GLfloat light_position[4], const Almanac& a) {
    const SceneState& s = gScene;
    MoonLook look = {};
    for (int i = 0; i < 3; ++i) look.light[i] = light_position[i];
    look.turn = face_turns()
                    ? globe_turn(a.moon_north_turn, a.moon_libration_lon, a.moon_libration_lat)
                    : globe_turn(0.0, 0.0, 0.0);
    look.size_scale = moon_size_scale(a.moon_diameter);
    glGetIntegerv(GL_VIEWPORT, look.viewport);
    const double radius = mean_radius() * look.size_scale;
    look.radius_px =
        radius * std::fmax(look.viewport[2] / s.dSceneWidth, look.viewport[3] / s.dSceneHeight);
    look.earthlight = earthshine_level(a.earth_lit_fraction);
    look.shadow = {a.moon_shadow.offset, a.moon_shadow.turn, a.moon_shadow.umbra,
                   a.moon_shadow.penumbra};
    look.generation = s.uSceneGeneration;
    return look;
}

void light_of(const MoonLook& look, GLfloat light_position[4]) {
    for (int i = 0; i < 3; ++i) light_position[i] = look.light[i];
    light_position[3] = 1.0f;
}

bool proxy_says_it_fits(int side) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (side > largest) return false;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width == side;
}

// The image's texture, side x side, with no filtering between its pixels.
bool make_texture(KeptMoon& k, int side) {
    if (k.texture == 0) glGenTextures(1, &k.texture);
    if (k.texture == 0) return false;
    glBindTexture(GL_TEXTURE_2D, k.texture);
    if (k.side == side) return true;
    int pending = 0;  // errors left by earlier calls would be taken for this one's
    while (glGetError() != GL_NO_ERROR && ++pending < 8) {}
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    k.side = glGetError() == GL_NO_ERROR ? side : 0;
    return k.side == side;
}

// The polygons the image is shown on, in the plane of the Moon's centre: a fan inside the
// part where it is opaque (share of the circle of radii rx, ry pixels), and a strip from
// there around the whole circle; and where their corners fall in the image.
void make_polygons(KeptMoon& k, double rx, double ry, double share) {
    const SceneState& s = gScene;
    const double pi = 3.14159265358979323846;
    const int* vp = k.look.viewport;
    const double to_x = vp[2] / s.dSceneWidth, to_y = vp[3] / s.dSceneHeight;
    const double cx = vp[0] + 0.5 * vp[2], cy = vp[1] + 0.5 * vp[3];
    const double outer = 1.0 / std::cos(pi / kKeptSides);  // the circle inside its sides
    const auto put = [&](std::vector<float>& points, std::vector<float>& uv, double scale, int i) {
        const double x = scale * rx * std::cos(2.0 * pi * i / kKeptSides);
        const double y = scale * ry * std::sin(2.0 * pi * i / kKeptSides);
        points.insert(points.end(),
                      {static_cast<float>(x / to_x), static_cast<float>(y / to_y), 0.0f});
        uv.push_back(static_cast<float>((cx + x - k.rect.x) / k.side));
        uv.push_back(static_cast<float>((cy + y - k.rect.y) / k.side));
    };
    k.inner.clear();
    k.innerUV.clear();
    k.rim.clear();
    k.rimUV.clear();
    for (int i = 0; i < kKeptSides; ++i) put(k.inner, k.innerUV, share, i);
    for (int i = 0; i <= kKeptSides; ++i) {
        put(k.rim, k.rimUV, share, i % kKeptSides);
        put(k.rim, k.rimUV, outer, i % kKeptSides);
    }
}

// The globe as look has it over a background of grey level `background`, inside the
// scissor; the window's pixels under rect read back as RGB rows. The globe hides its own
// far side, so no depth test is needed.
void draw_globe_over(const MoonLook& look, const TerminatorSplit& sets, GLfloat background,
                     std::vector<unsigned char>& pixels) {
    SceneState& s = gScene;
    const PixelRect& r = s.keptMoon.rect;
    GLfloat light_position[4];
    light_of(look, light_position);
    glClearColor(background, background, background, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    begin_moon(light_position);
    draw_globe_passes(light_position, look.turn, mean_radius() * look.size_scale, look.earthlight,
                      whole_globe(sets));
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    pixels.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    glReadPixels(r.x, r.y, r.width, r.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
}

// Draws the globe for look over black and over white, and keeps the two as one
// premultiplied image; false when no image can hold it (the frame then draws the globe).
bool make_kept_image(KeptMoon& k, const MoonLook& look) {
    SceneState& s = gScene;
    make_mesh();
    globe_colours(s.moonMesh, look.turn, {kMoonGrey, s.iMoonPixels > 0, look.shadow},
                  s.afMoonColours);
    s.moonColoursKey.valid = false;  // made from the kept look, not from a key
    const int* vp = look.viewport;
    const double radius = mean_radius() * look.size_scale;
    // The globe lies inside its radius; a pixel and a half more holds every pixel it covers.
    const double rx = radius * vp[2] / s.dSceneWidth + 1.5,
                 ry = radius * vp[3] / s.dSceneHeight + 1.5;
    const double corner = 1.0 / std::cos(3.14159265358979323846 / kKeptSides);
    k.rect = kept_rect(vp[0] + 0.5 * vp[2], vp[1] + 0.5 * vp[3], corner * rx, corner * ry, vp);
    if (k.rect.width <= 0) return false;
    const int side = power_of_two_at_least(std::max(k.rect.width, k.rect.height));
    if (!kept_image_fits(side)) return false;

    // The scissor keeps the rest of the buffer, which the frame clears anyway.
    TerminatorSplit sets;
    split_by_terminator(s.moonMesh.points, s.moonMesh.triangles, look.turn, look.light, sets);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(k.rect.x, k.rect.y, k.rect.width, k.rect.height);
    std::vector<unsigned char> over_black, over_white;
    draw_globe_over(look, sets, 0.0f, over_black);
    draw_globe_over(look, sets, 1.0f, over_white);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, pack);

    std::vector<unsigned char> image(static_cast<std::size_t>(k.rect.width) * k.rect.height * 4);
    premultiplied_image(over_black.data(), over_white.data(), k.rect.width * k.rect.height,
                        image.data());
    if (!make_texture(k, side)) return false;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, k.rect.width, k.rect.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.data());
    // The inner fan's corners lie on the opaque circle; a pixel to spare keeps its sides
    // off the limb's first fading pixels.
    const PixelRect& r = k.rect;
    const double share = opaque_share(image.data(), r.width, r.height, vp[0] + 0.5 * vp[2] - r.x,
                                      vp[1] + 0.5 * vp[3] - r.y, rx, ry) -
                         1.0 / std::min(rx, ry);
    make_polygons(k, rx, ry, std::max(0.0, share));
    return true;
}

// The kept image over what the frame holds: its colour added, the frame's showing through
// by its alpha; then the glow ring, drawn as always. Where the globe is, the image writes the
// depth of the Moon's centre plane, which hides the ring's far half as the globe did; its
// pixels beyond the globe write none.
void draw_kept_moon(const KeptMoon& k) {
    GLfloat light_position[4];
    light_of(k.look, light_position);
    begin_moon(light_position);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, k.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The opaque middle replaces what lies behind it.
    glDisable(GL_BLEND);
    glVertexPointer(3, GL_FLOAT, 0, k.inner.data());
    glTexCoordPointer(2, GL_FLOAT, 0, k.innerUV.data());
    glDrawArrays(GL_TRIANGLE_FAN, 0, kKeptSides);
    // The limb and the rest of the circle blend.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_LESS, 1.0f);
    glVertexPointer(3, GL_FLOAT, 0, k.rim.data());
    glTexCoordPointer(2, GL_FLOAT, 0, k.rimUV.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * (kKeptSides + 1));
    glDisable(GL_ALPHA_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_LIGHTING);
    end_moon(k.look.size_scale);
}

}  // namespace

void prepare_moon(const GLfloat light_position[4], const Almanac& a) {
    SceneState& s = gScene;
    if (!s.bKeepImages) return;
    KeptMoon& k = s.keptMoon;
    const MoonLook look = look_now(light_position, a);
    const double now = scene_platform().now_ms();
    const MoonRedraw reason = moon_redraw_due(k.decided, k.look, k.made_ms, look, now);
    if (reason == MoonRedraw::kNone) return;
    k.decided = true;
    k.look = look;
    k.made_ms = now;
    k.lastReason = reason;
    k.usable = make_kept_image(k, look);
    if (k.usable) {
        ++k.redraws;
        char line[96];
        std::snprintf(line, sizeof line, "Corvelle: Moon image %u made (%s)\n", k.redraws,
                      moon_redraw_name(reason));
        if (scene_platform().debug_line != nullptr) scene_platform().debug_line(line);
    }
}

bool kept_image_fits(int side) {
    const auto fits = gScene.pfnKeptImageFits;
    return (fits != nullptr ? fits : proxy_says_it_fits)(side);
}

void setup_light() {
    const GLfloat specular[4] = {0.0099f, 0.0099f, 0.00099f, 1.0f};
    const GLfloat diffuse[4] = {0.99f, 0.99f, 0.99f, 1.0f};
    const GLfloat position[4] = {-1e9f, 1e9f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void draw_moon(const GLfloat light_position[4], const Almanac& a) {
    const KeptMoon& k = gScene.keptMoon;
    if (k.decided && k.usable) {
        draw_kept_moon(k);
        return;
    }
    begin_moon(light_position);
    draw_whole_globe(light_position, a);
    end_moon(moon_size_scale(a.moon_diameter));
}
