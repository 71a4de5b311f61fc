// The scene's rules that need no window or OpenGL: the star clock and the flare, the
// credit line's fade, the scene's extent and the locale names for the date and time.
// Portable, so they are tested natively.
#pragma once

#include <cstddef>

// Twinkling stars and flares. Entries 0..star_count-1 are stars, the next
// flare_count entries the flares (only their x and y are used).
struct StarField {
    int iStarCount;
    int iFlareCount;
    double* adStarX;
    double* adStarY;
    double* adStarSize;
    double* adStarBase;
    double* adStarPhase;
    double* adStarAngle;
    double* adStarBrightness;
    double dTwinkleClock;  // the star clock, -0.2 at start
    double dFlareCycle;    // a quarter of it is one flare cycle on the star clock
    int bFlareArmed;
    double dFlareSize;
    double dFlareBrightness;
};

// Fills the star arrays from the C library's generator (seeded by the host): x, y,
// size, base, phase, one discarded value, angle, star after star. The first flare
// starts at (20, 30).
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

// Names to hand to setlocale, in order, for a Windows language id (primary language
// in the low 10 bits, sublanguage in the next 6). "English" always comes first;
// returns how many names were written (at most max_names).
std::size_t locale_names_for(unsigned language_id, const char** names, std::size_t max_names);
