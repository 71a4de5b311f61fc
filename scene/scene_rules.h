// The scene's rules that need no window or OpenGL: the star clock and the flare, the
// credit line's fade, the scene's extent, sizes at the screen's dots per inch and the
// locale names for the date and time.
// Portable, so they are tested natively.
#pragma once

#include "scene_host_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The star field's random numbers: the same linear congruence as the C runtime's rand, so a
// seed gives the draws srand and rand gave. Each draw is 0 to 32767.
struct StarRandom {
    std::uint32_t uState = 0;
    int next();
};

// Twinkling stars and flares. Entries 0..star_count-1 are stars, the next
// flare_count entries the flares (only their x and y are used).
struct StarField {
    int iStarCount = 0;
    int iFlareCount = 0;
    std::vector<double> adStarX;
    std::vector<double> adStarY;
    std::vector<double> adStarSize;
    std::vector<double> adStarBase;
    std::vector<double> adStarPhase;
    std::vector<double> adStarAngle;
    std::vector<double> adStarBrightness;
    double dTwinkleClock = 0.0;  // the star clock, -0.2 at start
    double dFlareCycle = 0.0;    // a quarter of it is one flare cycle on the star clock
    int bFlareArmed = 0;
    double dFlareSize = 0.0;
    double dFlareBrightness = 0.0;
    StarRandom random;  // the scatter's draws, then the flare's new places
};

// A field of that many stars and flares as the star clock starts: every value 0 until
// scattered, the clock at -0.2, a flare cycle of 32, the first flare armed, its
// generator at seed.
StarField make_star_field(int star_count, int flare_count, std::uint32_t seed);
// Fills the star arrays from the field's generator: x, y, size, base, phase, one
// discarded value, angle, star after star. The first flare starts at (20, 30).
void scatter_stars(StarField& field, double scene_width, double scene_height);
// One 32 ms step of the star clock: brightness of every star, then the flare.
void advance_stars(StarField& field, double scene_width, double scene_height);

// Fade of the credit line; the state lives for the run.
struct CreditFade {
    int iCreditCount;
    double dCreditAlpha;
};
// Advances one frame; true when the line is drawn this frame (with dCreditAlpha).
bool advance_credit(CreditFade& fade, bool preview);

// Scene units across the screen, whatever its size.
constexpr double kSceneWidth = 125.0;
double scene_height_for(int screen_width, int screen_height);

// The whole client area in the units of a scene that spans dUnitsWide x dUnitsHigh inside
// the viewport, with the viewport's lower left corner at the scene's origin: what lies
// beside the primary monitor lies outside 0..dUnitsWide, 0..dUnitsHigh.
struct SceneExtent {
    double dLeft, dBottom, dRight, dTop;
};
SceneExtent client_extent_in_units(const Viewport& vp, int iClientWidth, int iClientHeight,
                                   double dUnitsWide, double dUnitsHigh);

// Sizes are designed at kBaseDpi; a DPI of 0 or less counts as kBaseDpi.
// A size at 96 DPI as pixels at iDpi, rounded to the nearest pixel.
int pixels_at_dpi(int iPixels96, int iDpi);
// Pixels at iDpi as the size they have at 96 DPI, rounded down.
int pixels_at_base_dpi(int iPixels, int iDpi);

// Names to hand to setlocale, in order, for a Windows language id (primary language
// in the low 10 bits, sublanguage in the next 6). "English" always comes first;
// returns how many names were written (at most max_names).
std::size_t locale_names_for(unsigned language_id, const char** names, std::size_t max_names);
