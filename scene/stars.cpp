// The star field: twinkling stars with crossed rays and one flare that swells and
// fades at a new place every cycle.
#include "scene_host.h"
#include "scene_state.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {

constexpr int kStarCount = 100;
constexpr int kFlareCount = 1;

void ray(double x, double y, const GLfloat tip[4], const GLfloat centre[4]) {
    glColor4fv(tip);
    glVertex2d(x, y);
    glColor4fv(centre);
    glVertex2d(0.0, 0.0);
}

// Four rays from the centre: left, right, up and down.
void cross(double lx, double ly, const GLfloat tip[4], const GLfloat centre[4]) {
    glBegin(GL_LINES);
    ray(-lx, 0.0, tip, centre);
    ray(lx, 0.0, tip, centre);
    ray(0.0, ly, tip, centre);
    ray(0.0, -ly, tip, centre);
    glEnd();
}

void rotated_cross(double angle, double lx, double ly, const GLfloat tip[4],
                   const GLfloat centre[4]) {
    glPushMatrix();
    glRotated(angle, 0.0, 0.0, 1.0);
    cross(lx, ly, tip, centre);
    glPopMatrix();
}

// Pushes the matrix, sets the blended, colour-material state the rays draw with, and
// moves to the star's place and angle.
void begin_rays(const GLfloat centre[4], const GLfloat ambient[4], double x, double y, double z,
                double angle) {
    glPushMatrix();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    glColor4fv(centre);
    glLineWidth(1.0f);
    glTranslated(x, y, z);
    glRotated(angle, 0.0, 0.0, 1.0);
}

// A ray fades from white at the centre to the sky's colour at its tip, both with the
// star's brightness as alpha.
struct RayColours {
    GLfloat tip[4];
    GLfloat centre[4];
};

RayColours ray_colours(double brightness) {
    const GLfloat alpha = static_cast<GLfloat>(brightness);
    const GLfloat* sky = kSkyColour;
    return {{sky[0], sky[1], sky[2], alpha}, {1.0f, 1.0f, 1.0f, alpha}};
}

// A filled 16 x 16 sphere of the given radius from a display list made on first use.
void sphere_list(double radius) {
    std::vector<CachedSphere>& cache = gScene.aSphereCache;
    for (const CachedSphere& cached : cache) {
        if (cached.radius == radius) {
            glCallList(cached.list);
            return;
        }
    }
    const GLuint list = glGenLists(1);
    if (list == 0) return;
    cache.insert(cache.begin(), CachedSphere{radius, list});
    GLUquadricObj* quadric = gluNewQuadric();
    if (quadric == nullptr) return;
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    gluSphere(quadric, radius, 16, 16);
    glEndList();
    gluDeleteQuadric(quadric);
}

void draw_star(double x, double y, double size, double angle, double brightness) {
    const SceneState& s = gScene;
    const RayColours colours = ray_colours(brightness);
    const GLfloat* tip = colours.tip;
    const GLfloat* centre = colours.centre;
    const GLfloat ray_ambient[4] = {0.6f, 0.6f, 1.0f, 1.0f};
    const GLfloat core_ambient[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    const GLfloat core_light[4] = {1000.0f, 1000.0f, 1000.0f, 1.0f};

    begin_rays(centre, ray_ambient, x, y, -200.0, angle);
    double lx = 2.0 * size, ly = 2.0 * size;
    if (!s.bPreview) {
        cross(0.4 * lx, 0.5 * ly, tip, centre);  // the long cross
        lx *= 0.5;
        ly *= 0.5;
        rotated_cross(45.0, 0.5 * lx, 0.5 * ly, tip, centre);
    }

    glPushMatrix();
    glTranslated(0.0, 0.0, 20.0);
    glLightfv(GL_LIGHT0, GL_POSITION, core_light);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, core_ambient);
    glColor4fv(centre);
    sphere_list(lx < 3.0 ? 0.1 * lx : 0.3);
    glPopMatrix();

    rotated_cross(22.0, 0.5 * lx, 0.5 * ly, tip, centre);
    rotated_cross(-22.0, 0.5 * lx, 0.5 * ly, tip, centre);

    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void draw_flare(GLUquadricObj* quadric, double x, double y, double size, double angle,
                double brightness) {
    const RayColours colours = ray_colours(brightness);
    const GLfloat* tip = colours.tip;
    const GLfloat* centre = colours.centre;
    const GLfloat ambient[4] = {0.6f, 0.6f, 1.0f, 1.0f};

    begin_rays(centre, ambient, x, y, -190.0, angle);
    const double l = 2.0 * size;
    cross(0.4 * l, 0.5 * l, tip, centre);  // the long cross
    const double lp = l * 0.3333333333333333;
    rotated_cross(45.0, 0.5 * lp, 0.5 * lp, tip, centre);

    glPushMatrix();
    glTranslated(0.0, 0.0, 20.0);
    glColor4fv(centre);
    gluSphere(quadric, 0.05 * lp, 4, 4);
    glEnable(GL_TEXTURE_2D);  // the flare-glow texture is bound: faint shells
    gluSphere(quadric, 0.2 * lp, 16, 16);
    gluSphere(quadric, 0.65 * lp, 32, 32);
    gluSphere(quadric, 0.75 * lp, 32, 32);
    gluSphere(quadric, lp, 32, 32);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();

    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void draw_star_field() {
    SceneState& s = gScene;
    StarField& f = s.stars;
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    const int shown = s.bPreview ? f.iStarCount / 5 : f.iStarCount;
    for (int i = 0; i < shown; ++i) {
        draw_star(f.adStarX[i], f.adStarY[i], f.adStarSize[i], f.adStarAngle[i],
                  f.adStarBrightness[i]);
    }
    glBindTexture(GL_TEXTURE_2D, s.auTextures[2]);
    for (int j = 0; j < f.iFlareCount; ++j) {
        glDisable(GL_LIGHT0);
        draw_flare(s.pQuadric, f.adStarX[f.iStarCount + j], f.adStarY[f.iStarCount + j],
                   f.dFlareSize, 0.0, f.dFlareBrightness);
        glEnable(GL_LIGHT0);
    }
    glPopMatrix();
}

}  // namespace

void setup_stars() {
    gScene.stars = make_star_field(kStarCount, kFlareCount, gScene.uStarSeed);
    scatter_stars(gScene.stars, gScene.dSceneWidth, gScene.dSceneHeight);
}

void CALLBACK star_tick(HWND, UINT, UINT_PTR, DWORD) {
    if (gScene.stars.adStarX.empty()) return;
    advance_stars(gScene.stars, gScene.dSceneWidth, gScene.dSceneHeight);
}

void draw_stars() {
    // The next flare's place depends on the clock.
    gScene.stars.random.uState = static_cast<std::uint32_t>(std::time(nullptr));
    const Viewport vp = host_primary_viewport();
    RECT rc = {};
    if (!GetClientRect(host_gl_window(), &rc) ||
        (vp.x == 0 && vp.y == 0 && vp.cx == rc.right && vp.cy == rc.bottom)) {
        draw_star_field();
        return;
    }

    // The monitors beside the primary show the same sky: the star field repeats over
    // the whole window at the primary's scale.
    const double W = gScene.dSceneWidth, H = gScene.dSceneHeight;
    const SceneExtent e = client_extent_in_units(vp, rc.right, rc.bottom, W, H);
    glViewport(0, 0, rc.right, rc.bottom);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    load_scene_projection(e.dLeft, e.dRight, e.dBottom, e.dTop);
    glMatrixMode(GL_MODELVIEW);
    for (double y = std::floor(e.dBottom / H) * H; y < e.dTop; y += H) {
        for (double x = std::floor(e.dLeft / W) * W; x < e.dRight; x += W) {
            glPushMatrix();
            glTranslated(x, y, 0.0);
            draw_star_field();
            glPopMatrix();
        }
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(vp.x, vp.y, vp.cx, vp.cy);
}
