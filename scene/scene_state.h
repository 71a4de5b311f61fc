// The Moon scene's state and the pieces its frame is drawn from (inside the scene).
//
// Scene space: 125 units across the screen, origin at the lower left, y up; larger z
// nearer the viewer (overlay at 100, Moon centre at 2, stars at -200, flare at -190).
#pragma once

#include "scene_rules.h"
#include "settings_store.h"

#include <string>
#include <vector>

#include <windows.h>
#include <GL/gl.h>
#include <GL/glu.h>

// A string's image as the font engine drew it: rows of one bit per pixel, padded to 32
// bits, bottom-up.
struct TextImage {
    HFONT font;
    std::string text;
    SIZE extent;
    LONG padded_width;
    std::vector<unsigned char> bits;  // empty when no image could be made
};

// A sphere of a star's core, compiled once into a display list.
struct CachedSphere {
    double radius;
    GLuint list;
};

// Everything the scene keeps for a run. SceneState{} is the state at the start (zero but
// for the initialisers here), so one assignment resets the scene.
struct SceneState {
    double dSceneWidth, dSceneHeight;
    double dExtentMin, dExtentMax;
    double dMoonScale = 0.85;
    int bShowText = 1;
    int bShowStars = 1;
    int iFrameCount = -1;
    double dLatitude, dLongitude;
    int bPlaceNotSet;
    int bPreview;
    char szTexturePath[2][kSettingPathSize];  // full screen, preview
    int bTextureRead;
    int iMoonPixels;
    int iMoonWidth, iMoonHeight;
    GLuint auTextures[4];  // Moon, glow ring, flare glow, spare
    HFONT hDefaultFont, hBoldFont, hRegularFont;
    HFONT hCurrentFont;  // the one the text renderer draws with
    CreditFade credit;
    GLfloat afBackground[3];
    StarField stars;
    GLUquadricObj* pQuadric;
    std::vector<CachedSphere> aSphereCache;  // newest first
    std::vector<TextImage> aTextImages;      // recent strings, oldest first
};

extern SceneState gScene;

// The two hooks the scene hands to the host.
void scene_init(HWND hwndGL);
BOOL scene_frame(HWND hwndGL);
// The scene's projection, showing dLeft..dRight x dBottom..dTop in scene units.
void load_scene_projection(double dLeft, double dRight, double dBottom, double dTop);

// ---- overlay (overlay.cpp)
HFONT create_text_font(int height, int weight);
HFONT select_text_font(HFONT font);
SIZE render_text(const char* text);
void draw_text();
void render_and_draw_text(const char* text);
void reserve_text_list();       // display list 1 belongs to the text renderer
void apply_thread_locale();     // the C library's locale for the date and time lines
void draw_overlay();            // panel (full screen, when shown) and credit line

// ---- textures (textures_gl.cpp)
void build_textures();

// ---- globe (globe.cpp)
void setup_light();
// north_turn: degrees counter-clockwise from screen-up to lunar north (textured, full
// screen only).
void draw_moon(const GLfloat light_position[4], double north_turn);

// ---- stars (stars.cpp)
void setup_stars();
void draw_stars();
void CALLBACK star_tick(HWND, UINT, UINT_PTR, DWORD);
