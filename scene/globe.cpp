// The Moon globe: a textured sphere lit from the Sun's direction as the observer sees
// it, so the lit part and the terminator's tilt are the real ones, turned and rocked as
// the observer sees it, as large as its distance makes it; its night side in earthlight,
// the Earth's shadow on it in an eclipse; in full screen a faint glow ring around the limb.
//
// The globe is one vertex array whose colours carry the limb's fade and the shadow; they
// are made again only when the turn or the shadow moves. The ring keeps its size and is
// tessellated once into a display list.
#include "ephemeris.h"
#include "scene_state.h"

#include <cmath>

namespace {

constexpr float kMoonGrey = 0.9978f;
const GLfloat kMoonAmbient[4] = {0.08f, 0.08f, 0.08f, 1.0f};
const GLfloat kNoAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// The earthlight comes from the viewer's side: in eye space, towards +z.
const GLfloat kTowardsViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
const GLfloat kNoSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The sphere from the scene's quadric, out of the display list made on its first call
// (or drawn directly when no list can be made).
void compiled_sphere(GLuint& list, double radius, int slices, int stacks) {
    if (list == 0) {
        list = glGenLists(1);
        if (list == 0) {
            gluSphere(gScene.pQuadric, radius, slices, stacks);
            return;
        }
        glNewList(list, GL_COMPILE);
        gluSphere(gScene.pQuadric, radius, slices, stacks);
        glEndList();
    }
    glCallList(list);
}

// Only the ring's stacks near its equator carry any alpha; the others would blend nothing
// over the whole disc. Planes across the first stack beyond each end of the span keep the
// span's triangles whole and cut away everything else.
void draw_ring(double radius) {
    const StackSpan span = gScene.ringStacks;
    if (span.first > span.last) return;  // nothing of it can show
    const double pi = 3.14159265358979323846;
    GLenum planes[2];
    int used = 0;
    if (span.first > 0) {
        const double z = radius * std::cos(pi * (span.first - 0.5) / kRingStacks);
        const GLdouble keep_below[4] = {0.0, 0.0, -1.0, z};
        glClipPlane(GL_CLIP_PLANE0, keep_below);
        planes[used++] = GL_CLIP_PLANE0;
    }
    if (span.last < kRingStacks - 1) {
        const double z = radius * std::cos(pi * (span.last + 1.5) / kRingStacks);
        const GLdouble keep_above[4] = {0.0, 0.0, 1.0, -z};
        glClipPlane(GL_CLIP_PLANE1, keep_above);
        planes[used++] = GL_CLIP_PLANE1;
    }
    for (int i = 0; i < used; ++i) glEnable(planes[i]);
    compiled_sphere(gScene.uRingList, radius, kRingSlices, kRingStacks);
    for (int i = 0; i < used; ++i) glDisable(planes[i]);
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

void draw_globe_arrays(const SphereMesh& mesh, const std::vector<float>& colours, bool textured) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.points.data());
    glNormalPointer(GL_FLOAT, 0, mesh.points.data());  // a unit sphere's points are its normals
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, mesh.texcoords.data());
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.triangles.size()), GL_UNSIGNED_INT,
                   mesh.triangles.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

double moon_radius_now(const Almanac& almanac) {
    return gScene.dMoonScale * gScene.dExtentMin * 0.45 * moon_size_scale(almanac.moon_diameter);
}

}  // namespace

void draw_globe(const GLfloat light_position[4], const Almanac& a) {
    SceneState& s = gScene;
    const bool textured = s.iMoonPixels > 0;
    if (s.moonMesh.triangles.empty()) {
        // Coarse in the preview, finer with a texture, finest without, where no texture
        // detail hides the facets.
        s.moonMesh = s.bPreview ? make_sphere_mesh(64, 32)
                     : textured ? make_sphere_mesh(128, 64)
                                : make_sphere_mesh(256, 128);
    }
    // The textured face turns and rocks as the observer sees it; untextured or in the
    // preview (whose map holds the near side alone) it would show nothing, so it stays.
    const bool turned = !s.bPreview && textured;
    GlobeKey key = {true, 0.0, 0.0, 0.0, textured, {}};
    if (turned) {
        key.north_turn = a.moon_north_turn;
        key.libration_lon = a.moon_libration_lon;
        key.libration_lat = a.moon_libration_lat;
    }
    key.shadow = {a.moon_shadow.offset, a.moon_shadow.turn, a.moon_shadow.umbra, a.moon_shadow.penumbra};
    const Turn3 turn = globe_turn(key.north_turn, key.libration_lon, key.libration_lat);
    if (!same_look(key, s.moonColoursKey)) {
        globe_colours(s.moonMesh, turn, {kMoonGrey, key.fade_limb, key.shadow}, s.afMoonColours);
        s.moonColoursKey = key;
    }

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
    const double radius = moon_radius_now(a);
    // The terminator's plane through the centre, in the eye-aligned frame: the day side is
    // lit as it always was (the Sun and the ambient), the night side by the earthlight alone.
    const double lx = light_position[0], ly = light_position[1], lz = light_position[2];
    const GLdouble day_side[4] = {lx, ly, lz, 0.0};
    const GLdouble night_side[4] = {-lx, -ly, -lz, 0.0};
    glClipPlane(GL_CLIP_PLANE3, day_side);
    glClipPlane(GL_CLIP_PLANE4, night_side);
    glScaled(radius, radius, radius);
    multiply_turn(turn);

    glEnable(GL_CLIP_PLANE3);
    draw_globe_arrays(s.moonMesh, s.afMoonColours, textured);
    glDisable(GL_CLIP_PLANE3);

    const GLfloat earthlight = static_cast<GLfloat>(earthshine_level(a.earth_lit_fraction));
    const GLfloat earthlight_colour[4] = {earthlight, earthlight, earthlight, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, earthlight_colour);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kNoAmbient);
    glDisable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_CLIP_PLANE4);
    draw_globe_arrays(s.moonMesh, s.afMoonColours, textured);
    glDisable(GL_CLIP_PLANE4);
    glDisable(GL_LIGHT1);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kMoonAmbient);

    glPopMatrix();
    glDisable(GL_NORMALIZE);
    glDisable(GL_CULL_FACE);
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
    draw_globe(light_position, a);

    glColor4f(kMoonGrey, kMoonGrey, kMoonGrey, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s.auTextures[1]);
    if (!s.bPreview) {
        // The ring's equator lies along the Moon's silhouette, and it grows with the Moon.
        const double grow = moon_size_scale(a.moon_diameter);
        glPushMatrix();
        glEnable(GL_NORMALIZE);
        glScaled(grow, grow, grow);
        glRotated(-90.0, 1.0, 0.0, 0.0);
        glRotated(90.0, 0.0, 0.0, 1.0);
        glRotated(90.0, 0.0, 1.0, 0.0);
        draw_ring(s.dMoonScale * s.dExtentMin * 0.46);
        glDisable(GL_NORMALIZE);
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}
