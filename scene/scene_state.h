// The Moon scene's state and the pieces its frame is drawn from (inside the scene).
//
// Scene space: 125 units across the screen, origin at the lower left, y up; larger z
// nearer the viewer (overlay at 100, Moon centre at 2, stars at -200, flare at -190).
#pragma once

#include "scene_rules.h"

#include <windows.h>
#include <GL/gl.h>
#include <GL/glu.h>

constexpr std::size_t kTexturePathSize = 300;  // as the settings store reads paths

struct SceneState {
    double dSceneWidth, dSceneHeight;
    double dExtentMin, dExtentMax;
    double dMoonScale;
    int bShowText;
    int bShowStars;
    int iFrameCount;
    double dLatitude, dLongitude;
    int bPlaceNotSet;
    int bPreview;
    char szTexturePath[2][kTexturePathSize];  // full screen, preview
    int bTextureRead;
    int iMoonPixels;
    int iMoonWidth, iMoonHeight;
    GLuint auTextures[4];  // Moon, glow ring, flare glow, spare
    HFONT hDefaultFont, hBoldFont, hRegularFont;
    CreditFade credit;
    GLfloat afBackground[3];
    StarField stars;
    GLUquadricObj* pQuadric;
};

extern SceneState gScene;

// The two hooks the scene hands to the host.
void scene_init(HWND hwndGL);
BOOL scene_frame(HWND hwndGL);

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
