// The Moon scene's spine: the one-time initialisation and the drawing of each frame.
#include "scene_settings.h"
#include "scene_state.h"

#include "ephemeris.h"

#include <cmath>

SceneState gScene;
void (*gFrameProbe)() = nullptr;

const ScenePlatform& scene_platform() { return *gScene.pPlatform; }

void load_scene_projection(double dLeft, double dRight, double dBottom, double dTop) {
    const double dDepth = 10.0 * gScene.dExtentMax;
    glLoadIdentity();
    glOrtho(dLeft, dRight, dBottom, dTop, -dDepth, dDepth);
    gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

void init_scene(const ScenePlatform& platform) {
    SceneState& s = gScene;
    s.pPlatform = &platform;
    s.bPreview = platform.bPreview;

    load_scene_settings(s, platform);
    init_scene_texts();

    const PixelSize screen = platform.screen_size();
    s.dSceneWidth = kSceneWidth;
    s.dSceneHeight = scene_height_for(screen.cx, screen.cy);
    s.dExtentMax = std::fmax(s.dSceneWidth, s.dSceneHeight);
    s.dExtentMin = std::fmin(s.dSceneWidth, s.dSceneHeight);

    glMatrixMode(GL_PROJECTION);
    load_scene_projection(0.0, s.dSceneWidth, 0.0, s.dSceneHeight);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    s.bKeepImages = platform.keeps_images();

    build_textures();
    setup_light();
    setup_stars();

    s.pQuadric = gluNewQuadric();
    if (s.pQuadric != nullptr) {
        gluQuadricDrawStyle(s.pQuadric, GLU_FILL);
        gluQuadricTexture(s.pQuadric, GL_TRUE);
    }
    // Without the star clock's own timer the frame steps it, at the frame timer's period.
    s.bStarsStepWithFrame =
        platform.start_star_clock == nullptr || !platform.start_star_clock(star_tick);
}

void resize_scene() {
    SceneState& s = gScene;
    const PixelSize screen = s.pPlatform->screen_size();
    const double height = scene_height_for(screen.cx, screen.cy);
    if (height == s.dSceneHeight) return;
    s.dSceneHeight = height;
    s.dExtentMax = std::fmax(s.dSceneWidth, s.dSceneHeight);
    s.dExtentMin = std::fmin(s.dSceneWidth, s.dSceneHeight);
    glMatrixMode(GL_PROJECTION);
    load_scene_projection(0.0, s.dSceneWidth, 0.0, s.dSceneHeight);
    glMatrixMode(GL_MODELVIEW);
    scatter_stars(s.stars, s.dSceneWidth, s.dSceneHeight);
    s.iScreenWidth = s.iScreenHeight = 0;  // the overlay asks again
    // The glow ring was made at the globe's old radius; the next frame makes it again.
    if (s.ringStrips.list != 0) glDeleteLists(s.ringStrips.list, 1);
    s.ringStrips = RingStrips{};
}

void draw_overlay_layer() {
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_overlay();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

bool draw_scene_frame() {
    SceneState& s = gScene;
    ++s.iFrameCount;
    if (s.bStarsStepWithFrame) star_tick();
    if (s.bPreview && (s.iFrameCount & 1)) return false;  // every second tick only

    if (s.iFrameCount % 4 == 0) update_almanac({s.dLatitude, s.dLongitude});
    const Almanac& a = gAlmanac;
    const Vector3 light =
        light_direction(a.sun_azimuth, a.sun_altitude, a.moon_azimuth, a.moon_altitude);
    const GLfloat light_position[4] = {static_cast<GLfloat>(light.x),
                                       static_cast<GLfloat>(light.y),
                                       static_cast<GLfloat>(light.z), 1.0f};
    // The stars' sprites and the Moon's image, when they are made again, are drawn and
    // read back before the clear.
    if (s.bShowStars & 1) prepare_stars();
    if (s.pQuadric != nullptr) prepare_moon(light_position, a);

    glClearColor(kSkyColour[0], kSkyColour[1], kSkyColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    draw_overlay_layer();

    if (s.bShowStars & 1) draw_stars();
    if (s.pQuadric != nullptr) draw_moon(light_position, a);
    glFlush();
    if (gFrameProbe != nullptr) gFrameProbe();
    return true;
}

std::uint32_t star_seed_from_milliseconds(unsigned milliseconds) {
    // The clock's milliseconds, then ten draws discarded: as every run has been seeded.
    StarRandom random;
    random.uState = milliseconds;
    for (int i = 0; i < 10; ++i) (void)random.next();
    return random.uState;
}

