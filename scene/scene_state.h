// The Moon scene's state and the pieces its frame is drawn from (inside the scene).
//
// Scene space: 125 units across the screen, origin at the lower left, y up; larger z
// nearer the viewer (overlay at 100, Moon centre at 2, stars at -200, flare at -190).
#pragma once

#include "globe_view.h"
#include "moon_image.h"
#include "scene_gl.h"
#include "scene_platform.h"
#include "scene_rules.h"
#include "settings_store.h"
#include "star_sprites.h"
#include "texture_image.h"

#include <string>
#include <vector>

// A string's image as the font engine drew it, in two forms: coverage bytes for the text
// atlas and one bit per pixel (coverage of half or more) for glBitmap. Rows run bottom-up,
// padded_width pixels each, a multiple of 32.
struct TextImage {
    int face;  // ScenePlatform::make_face's number
    CodePage page;
    std::string text;
    PixelSize extent;
    int padded_width;
    std::vector<unsigned char> coverage;  // padded_width bytes a row
    std::vector<unsigned char> bits;      // padded_width / 8 bytes a row; empty when no
                                          // image could be made
    // Its place in the text atlas, valid while the atlas is in that generation.
    int atlas_x, atlas_y;
    unsigned atlas_generation;
};

// How the overlay's texts reach OpenGL. paint puts an image with its lower left at scene
// point (x, y), z 100, in the current colour; begin and end (either may be null) bracket a
// frame's texts. All null: the scene's own painter, the text atlas.
struct TextPainter {
    void (*begin)();
    void (*paint)(TextImage& image, double x, double y);
    void (*end)();
};

// Where a scene point lands in the window, as OpenGL's raster position puts it.
struct RasterSpot {
    double x, y;  // scene units
    bool valid;
    GLfloat window[3];
};

// The texts' images in one alpha texture, packed in shelves, and the window positions of
// the scene points they were drawn at.
struct TextAtlas {
    GLuint texture;
    bool unusable;  // no texture could be made: the texts go out as bitmaps
    int width, height;  // set before its first use (a test's small atlas), kept if it fits
    int shelf_x, shelf_y, shelf_height;  // the open shelf
    unsigned generation;                 // 0 until the texture is made
    std::vector<RasterSpot> spots;
    GLint spots_viewport[4];  // the viewport the spots were found under
    // During a frame's texts:
    bool in_pixel_space, quads_open;
    GLint viewport[4];
    GLint previous_texture;
    GLboolean texture_was_on;
};

struct Almanac;

// A star kept as a sprite: which star, the window pixels it was read from, and of its two
// layers, rays and core, the places in the atlas and the part of the box each drew in
// (width 0: nothing).
struct StarSprite {
    int star;
    StarBox box;
    int cell[2][2];
    StarBox drawn[2];
};

// The stars as sprites in one atlas texture (star_sprites.h), made on the first frame and
// again when a star, the viewport or the textures change.
struct StarSprites {
    bool decided;  // the sprites were made for the state below, or could not be
    bool usable;
    unsigned generation;
    GLint viewport[4];
    std::vector<double> field;  // x, y, size and angle of each star shown, as made
    GLuint texture;
    std::vector<StarSprite> sprites;
    std::vector<int> live;  // stars drawn as always: too near the edge of a repeated field
    std::vector<float> points, texcoords;  // the layers' quads
    std::vector<int> quadStar;             // the star of each quad
    std::vector<unsigned char> colours;    // white, alpha the star's brightness
};

// The inputs the globe's vertex colours were made from; they are made again when one moves.
struct GlobeKey {
    bool valid;
    double north_turn, libration_lon, libration_lat;
    bool fade_limb;
    ShadowDisc shadow;
};

// A sphere of a star's core, compiled once into a display list.
struct CachedSphere {
    double radius;
    GLuint list;
};

// The glow ring's stacks first..last as quad strips, one after the other, in a display
// list (the arrays are kept only where no list could be made).
struct RingStrips {
    int first, last;
    GLuint list;
    std::vector<float> points, normals, texcoords;
};

// The Moon's disc as an image, premultiplied, made from the frame where it was drawn and
// shown again until its look moves (moon_image.h); the stars behind it still show through
// its limb every frame.
struct KeptMoon {
    bool decided;  // look and made_ms hold the last attempt to make the image
    bool usable;   // the image holds that look; otherwise the globe is drawn whole
    MoonLook look;
    double made_ms;
    GLuint texture;  // made on first use
    int side;        // its width and height, a power of two; 0 before it is made
    PixelRect rect;  // the window's pixels it holds, from its lower left corner
    // It is shown on a fan inside its opaque part and a strip from there around the disc:
    // x, y, z around the Moon's centre, and where each corner lies in the image.
    std::vector<float> inner, innerUV, rim, rimUV;
    unsigned redraws;  // images made this run
    MoonRedraw lastReason;
};

// Everything the scene keeps for a run. SceneState{} is the state at the start (zero but
// for the initialisers here), so one assignment resets the scene. It frees nothing (fonts,
// quadric, display lists, textures): a process shows one run, and the host deletes the
// OpenGL context at its end.
struct SceneState {
    const ScenePlatform* pPlatform;  // set by init_scene
    double dSceneWidth, dSceneHeight;
    double dExtentMin, dExtentMax;
    double dMoonScale = 0.85;
    int bShowText = 1;
    int bShowStars = 1;
    int iFrameCount = -1;
    double dLatitude, dLongitude;  // the observer's place, handed to the almanac each update
    int bPlaceNotSet;
    int bPreview;
    char szTexturePath[2][kSettingPathSize];  // full screen, preview
    int bTextureRead;
    int iMoonPixels;
    int iMoonWidth, iMoonHeight;
    GLuint auTextures[3];  // Moon, glow ring, flare glow
    int iBoldFace = -1, iRegularFace = -1;  // the font engine's faces, made on first use
    int iCurrentFace = -1;                 // the one the texts are drawn in
    CodePage textPage = kCp1251;           // the code page of the texts drawn now
    int iScreenWidth, iScreenHeight;  // as the overlay read them first
    CreditFade credit;
    std::uint32_t uStarSeed;  // the star field's seed, from the clock at the run's start
    StarField stars;
    bool bStarsStepWithFrame;  // the star timer was refused
    GLUquadricObj* pQuadric;
    RingStrips ringStrips;        // the glow ring's stacks that can show, made on first use
    SphereMesh moonMesh;          // the globe's sphere, made on first use
    GlobeKey moonColoursKey;      // what the globe's vertex colours were made from
    std::vector<float> afMoonColours;
    TerminatorSplit wholeGlobe;  // every triangle of moonMesh drawn in both passes
    // Whether the Moon and the stars may be kept as images: not on a palettised display.
    int bKeepImages;
    // Whether OpenGL can make a kept image of side x side pixels; null: asked through a
    // proxy texture. Tests put a smaller limit in its place.
    bool (*pfnKeptImageFits)(int side);
    unsigned uSceneGeneration;  // counts the times the textures were made; images of
                                // older ones are made again
    KeptMoon keptMoon;
    StackSpan ringStacks;  // the ring's stacks that can show; the rest are not drawn
    std::vector<CachedSphere> aSphereCache;  // newest first
    GLuint auFlareSpheres[2];                // the flare's unit spheres, 4 and 16 slices
    StarSprites starSprites;
    std::vector<TextImage> aTextImages;      // recent strings, oldest first
    GLfloat afTextColour[4];                 // the colour the texts are drawn in now
    TextPainter textPainter;
    TextAtlas textAtlas;
    char szDateLine[100], szTimeLine[100];  // the panel's date and time as last drawn
};

extern SceneState gScene;

// The sky, 5/255, 10/255, 30/255 in single precision; the star rays fade into it.
constexpr GLfloat kSkyColour[3] = {0.019607844f, 0.039215688f, 0.11764706f};

// A test build's look at each frame as it ends; null in the saver.
extern void (*gFrameProbe)();

const ScenePlatform& scene_platform();  // the run's, as init_scene was given it
// The scene's projection, showing dLeft..dRight x dBottom..dTop in scene units.
void load_scene_projection(double dLeft, double dRight, double dBottom, double dTop);

// ---- overlay (overlay.cpp)
int make_text_face(int height, int weight);  // the platform's face, or -1
int select_text_face(int face);             // returns the one drawn in before
// The image of text in the current face, made by the font engine when new and kept for a
// while; a failed image (no bits) is not kept and goes to spare instead. The reference holds
// until the next string is asked for.
TextImage& text_image(const char* text, TextImage& spare);
PixelSize text_extent(const char* text);
void set_text_colour(const GLfloat colour[4]);
void draw_overlay();            // panel (full screen, when shown) and credit line
// The overlay in the frame's state for it: unlit, untextured, blended; the state restored.
void draw_overlay_layer();

// ---- text atlas (text_atlas.cpp)
void begin_atlas_texts();
void paint_from_atlas(TextImage& image, double x, double y);
void end_atlas_texts();
// One image as a bitmap at the raster position of scene point (x, y), z 100: the way for
// texts the atlas cannot hold.
void paint_as_bitmap(const TextImage& image, double x, double y);

// ---- textures (textures_gl.cpp)
void build_textures();

// ---- globe (globe.cpp)
constexpr int kRingSlices = 128, kRingStacks = 32;
void setup_light();
// The Moon as the almanac has it now: lit from light_position, turned by north_turn and the
// libration (textured, full screen only), sized by its diameter, its night side in
// earthlight and the Earth's shadow on it in an eclipse.
void draw_moon(const GLfloat light_position[4], const Almanac& almanac);
// Before the frame's clear: makes the Moon's kept image again when its look has moved
// (or first), drawing the globe over black and over white and reading it back. Nothing
// where no images are kept.
void prepare_moon(const GLfloat light_position[4], const Almanac& almanac);
// Whether a kept image of side x side pixels fits: pfnKeptImageFits, or a proxy texture.
bool kept_image_fits(int side);

// ---- stars (stars.cpp)
void setup_stars();
// Before the frame's clear: keeps the stars as sprites, made again when one of them, the
// viewport or the textures changed. Nothing where no images are kept.
void prepare_stars();
void draw_stars();
