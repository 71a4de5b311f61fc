/*
 * Deterministic scene rules with no OpenGL. A seeded generator scatters the stars and later moves
 * the flares. A 32 ms step drives each star's brightness and the flare's cycle, and a per-frame
 * counter fades the credit line. Small conversions give the scene's height, the client area in
 * scene units and sizes across DPI. make_star_field, scatter_stars and advance_stars must run in
 * that order, and they share the field's generator, so for a given seed the order of draws fixes
 * every star and flare place. locale_names_for turns a language id into setlocale names through a
 * fixed table.
 */
#include "scene_rules.h"

#include <cmath>
#include <cstdint>

// The state wraps modulo 2^32 through unsigned overflow, and the result keeps bits 16..30.
// Example: state 0 becomes 2531011, and 2531011 >> 16 = 38, so the first draw from seed 0 is 38.
int StarRandom::next() {
    uState = uState * 214013u + 2531011u;
    return static_cast<int>((uState >> 16) & 0x7FFF);
}

StarField make_star_field(int star_count, int flare_count, std::uint32_t seed) {
    StarField field;
    field.random.uState = seed;
    field.iStarCount = star_count;
    field.iFlareCount = flare_count;
    // Each array has one entry per star followed by one per flare, so flare j sits at index
    // star_count + j in every array.
    const std::size_t entries = static_cast<std::size_t>(star_count + flare_count);
    for (std::vector<double>* values : {&field.adStarX, &field.adStarY, &field.adStarSize, &field.adStarBase,
                                        &field.adStarPhase, &field.adStarAngle, &field.adStarBrightness})
        values->assign(entries, 0.0);
    // Starting below zero keeps fmod in advance_stars negative for the first ticks. The clock
    // first reaches 0.01 on the 14th tick, and the first flare shows then. With a cycle of 32, a
    // flare shows every 8 clock units, which is about 533 ticks or 17 s at 32 ms.
    field.dTwinkleClock = -0.2;
    field.dFlareCycle = 32.0;
    field.bFlareArmed = 1;
    return field;
}

void scatter_stars(StarField& field, double scene_width, double scene_height) {
    for (int i = 0; i < field.iStarCount; ++i) {
        // Each % 1000 draw is 0..999. For example, a draw of 500 on a width of 125 gives x = 62.5.
        // Size spans 0.2..0.9992, base 0..0.3996 and phase 0..9.99.
        field.adStarX[i] = (field.random.next() % 1000) * scene_width * 0.001;
        field.adStarY[i] = (field.random.next() % 1000) * scene_height * 0.001;
        field.adStarSize[i] = (field.random.next() % 1000) * 0.0008 + 0.2;
        field.adStarBase[i] = (field.random.next() % 1000) * 0.0004;
        field.adStarPhase[i] = (field.random.next() % 1000) * 0.01;
        (void)field.random.next();  // drawn and not used, so every later star keeps its values
        // A draw % 4 - 2 falls in -2..1, so the angle is -90, -45, 0 or 45 degrees.
        field.adStarAngle[i] = (field.random.next() % 4 - 2) * 45.0;
        field.adStarBrightness[i] = 1.0;
    }
    // Flares stay at (20, 30) until the tick after their first showing draws new places.
    for (int j = 0; j < field.iFlareCount; ++j) {
        field.adStarX[field.iStarCount + j] = 20.0;
        field.adStarY[field.iStarCount + j] = 30.0;
    }
}

void advance_stars(StarField& field, double scene_width, double scene_height) {
    field.dTwinkleClock += 0.015;
    const double t = field.dTwinkleClock;
    for (int i = 0; i < field.iStarCount; ++i) {
        const double base = field.adStarBase[i];
        // With this a, brightness swings between base (cosine -1) and exactly 1 (cosine 1). For
        // example, base 0.2 gives a = 0.4, so the star ranges over 0.2..1.0.
        const double a = (1.0 - base) * 0.5;
        // pi/2 in single precision: a period of 0.4 on the star clock
        field.adStarBrightness[i] = base + a + a * std::cos((t * 10.0 + field.adStarPhase[i]) *
                                                            1.5707963705062866);
    }

    // The cycle length is 8. fmod keeps the sign of t, so c stays negative while the clock is
    // below 0. For c in 0..2 the flare grows and shrinks: at c = 1 it has size 12 and brightness
    // 1, and at c = 0 or 2 both are 0. The showing lasts about 133 ticks.
    const double c = std::fmod(t, field.dFlareCycle * 0.25);
    if (c >= 0.0 && c <= 2.0) {
        field.bFlareArmed = 0;
        const double v = std::cos(c * 3.1415927410125732);  // pi in single precision
        field.dFlareSize = 6.0 - 6.0 * v;
        field.dFlareBrightness = 0.5 - 0.5 * v;
    } else if (!field.bFlareArmed) {
        // The first tick after a showing picks the next place.
        field.bFlareArmed = 1;
        // New places come from the same generator after all the scatter's draws, so the flare's
        // path also follows from the seed.
        for (int j = 0; j < field.iFlareCount; ++j) {
            field.adStarX[field.iStarCount + j] = (field.random.next() % 1000) * scene_width * 0.001;
            field.adStarY[field.iStarCount + j] = (field.random.next() % 1000) * scene_height * 0.001;
        }
    }
}

// The count grows by one per call. Outside the preview, once it reaches 350 every later call
// returns false without changing anything.
bool advance_credit(CreditFade& fade, bool preview) {
    if (!(fade.iCreditCount < 350 || preview)) return false;  // faded out for good
    // The preview shows the line for as long as it runs; its count stops growing
    // long before it could overflow.
    if (fade.iCreditCount < 1000000) ++fade.iCreditCount;
    const int c = fade.iCreditCount;
    // From an alpha of 0, frames 51..99 raise it 49 times to about 0.98. From frame 201 it falls
    // 0.01 a frame until it reaches 0 or below, about 98 frames later. Frames 1..3 draw nothing,
    // and the preview always draws at full alpha.
    if (c > 50 && c < 100 && fade.dCreditAlpha < 1.0) fade.dCreditAlpha += 0.02;
    if (c > 200 && fade.dCreditAlpha > 0.0) fade.dCreditAlpha -= 0.01;
    if (c <= 3) return false;
    if (preview) fade.dCreditAlpha = 1.0;
    return true;
}

// The arithmetic is in double because kSceneWidth is double. For example, 1920 x 1080 gives 125 *
// 1080 / 1920 = 70.3125.
double scene_height_for(int screen_width, int screen_height) {
    if (screen_width <= 0 || screen_height <= 0) return kSceneWidth * 0.75;  // no screen: 4:3
    return kSceneWidth * screen_height / screen_width;
}

namespace {

// An unfilled entry in subs is zero, with a null name, so lookups must skip null names.
struct SubName {
    unsigned sub;
    const char* name;
};

struct LanguageNames {
    unsigned primary;
    const char* first;   // null: no name of its own
    const char* second;  // a further name tried after the first, or null
    SubName subs[20];
};

// The C run-time library's language names, by primary language and sublanguage.
const LanguageNames kLanguages[] = {
    {0x01, "ara", nullptr, {{0x0C, "arb"}, {0x02, "ari"}, {0x03, "are"}, {0x05, "arg"},
                            {0x0B, "arj"}, {0x0E, "ark"}, {0x04, "arl"}, {0x06, "arm"},
                            {0x08, "aro"}, {0x10, "arq"}, {0x0A, "ars"}, {0x07, "art"},
                            {0x0F, "aru"}, {0x09, "ary"}}},
    {0x02, "bgr", nullptr, {}},
    {0x03, "cat", nullptr, {}},
    {0x04, "cht", nullptr, {{0x02, "chs"}}},
    {0x05, "czech", nullptr, {}},
    {0x06, "dan", nullptr, {}},
    {0x07, "deu", nullptr, {{0x03, "dea"}, {0x02, "swiss"}}},
    {0x08, "greek", nullptr, {}},
    {0x09, "enu", nullptr, {{0x03, "ena"}, {0x04, "enc"}, {0x05, "enz"}, {0x02, "eng"},
                            {0x08, "enj"}, {0x0A, "enl"}, {0x0D, "enp"}, {0x07, "ens"},
                            {0x0B, "ent"}}},
    {0x0A, "esp", nullptr, {{0x02, "esm"}, {0x03, "esn"}, {0x06, "esa"}, {0x10, "esb"},
                            {0x05, "esc"}, {0x07, "esd"}, {0x11, "ese"}, {0x0C, "esf"},
                            {0x04, "esg"}, {0x12, "esh"}, {0x13, "esi"}, {0x0D, "esl"},
                            {0x09, "eso"}, {0x0A, "esr"}, {0x0B, "ess"}, {0x14, "esu"},
                            {0x08, "esv"}, {0x0E, "esy"}, {0x0F, "esz"}}},
    {0x0B, "fin", nullptr, {}},
    {0x0C, "fra", nullptr, {{0x02, "frb"}, {0x03, "frc"}, {0x04, "frs"}}},
    {0x0D, "heb", nullptr, {}},
    {0x0E, "hun", nullptr, {}},
    {0x0F, "isl", nullptr, {}},
    {0x10, "ita", nullptr, {{0x02, "its"}}},
    {0x11, "jpn", nullptr, {}},
    {0x12, "kor", nullptr, {}},
    {0x13, "nld", nullptr, {{0x02, "nlb"}}},
    {0x14, "nor", nullptr, {{0x02, "non"}}},
    {0x15, "plk", nullptr, {}},
    {0x16, "ptb", nullptr, {{0x02, "ptg"}}},
    {0x18, "rom", nullptr, {}},
    {0x19, "rus", nullptr, {}},
    {0x1A, "hrv", "sbr", {{0x02, "sbl"}}},
    {0x1B, "sky", nullptr, {}},
    {0x1C, "sqi", nullptr, {}},
    {0x1D, nullptr, nullptr, {{0x01, "sve"}, {0x02, "svf"}}},
    {0x1E, "tha", nullptr, {}},
    {0x1F, "trk", nullptr, {}},
    {0x20, "urd", nullptr, {}},
    {0x21, "ind", nullptr, {}},
    {0x22, "ukr", nullptr, {}},
    {0x23, "bel", nullptr, {}},
    {0x24, "slv", nullptr, {}},
    {0x25, "eti", nullptr, {}},
    {0x26, "lvi", nullptr, {}},
    {0x27, "lth", nullptr, {}},
    {0x29, "far", nullptr, {}},
    {0x2A, "vit", nullptr, {}},
    {0x2B, "hue", nullptr, {}},
    {0x2C, "aze", nullptr, {}},
    {0x2D, "euq", nullptr, {}},
    {0x2F, "mki", nullptr, {}},
    {0x36, "afk", nullptr, {}},
    {0x37, "kat", nullptr, {}},
    {0x38, "fos", nullptr, {}},
    {0x39, "hin", nullptr, {}},
    {0x3E, "msl", nullptr, {{0x02, "msb"}}},
    {0x3F, "kkz", nullptr, {}},
    {0x40, "kyr", nullptr, {}},
    {0x41, "swk", nullptr, {}},
    {0x43, "uzb", nullptr, {}},
    {0x44, "ttt", nullptr, {}},
    {0x46, "pan", nullptr, {}},
    {0x47, "guj", nullptr, {}},
    {0x49, "tam", nullptr, {}},
    {0x4A, "tel", nullptr, {}},
    {0x4B, "kan", nullptr, {}},
    {0x4E, "mar", nullptr, {}},
    {0x4F, "san", nullptr, {}},
    {0x50, "mon", nullptr, {}},
    {0x56, "glc", nullptr, {}},
    {0x57, "knk", nullptr, {}},
    {0x5A, "syr", nullptr, {}},
};

}  // namespace

// Example: id 0x041D gives primary 0x1D and sub 1. That entry has no first name, so the result is
// "English" followed by "sve", a count of 2.
std::size_t locale_names_for(unsigned language_id, const char** names, std::size_t max_names) {
    std::size_t count = 0;
    // Null names are skipped, and names beyond max_names are dropped silently, so a max_names of 0
    // returns 0.
    auto add = [&](const char* name) {
        if (name != nullptr && count < max_names) names[count++] = name;
    };
    add("English");
    const unsigned primary = language_id & 0x3FF;
    const unsigned sub = (language_id >> 10) & 0x3F;
    for (const LanguageNames& language : kLanguages) {
        if (language.primary != primary) continue;
        add(language.first);
        add(language.second);
        for (const SubName& s : language.subs) {
            if (s.name != nullptr && s.sub == sub) add(s.name);
        }
        // Each primary appears once in the table, so the search stops at the first match. An
        // unknown primary leaves only "English".
        break;
    }
    return count;
}

namespace {

int effective_dpi(int iDpi) { return iDpi > 0 ? iDpi : kBaseDpi; }

}  // namespace

// An empty viewport has no pixel scale, so the result is just the scene rectangle. Example:
// viewport x 100, y 0, 800 x 600, a client area of 1000 x 600 and a scene of 125 x 93.75 give
// 0.15625 units a pixel. The extent is then left -15.625, bottom 0, right 140.625 and top 93.75.
SceneExtent client_extent_in_units(const Viewport& vp, int iClientWidth, int iClientHeight,
                                   double dUnitsWide, double dUnitsHigh) {
    if (vp.cx <= 0 || vp.cy <= 0) return {0.0, 0.0, dUnitsWide, dUnitsHigh};
    const double dPerPixelX = dUnitsWide / vp.cx, dPerPixelY = dUnitsHigh / vp.cy;
    return {-vp.x * dPerPixelX, -vp.y * dPerPixelY, (iClientWidth - vp.x) * dPerPixelX,
            (iClientHeight - vp.y) * dPerPixelY};
}

// The 64-bit product keeps large sizes from overflowing int. Adding half of kBaseDpi rounds
// positive results. Example: 13 pixels at 120 DPI gives (1560 + 48) / 96 = 16.
int pixels_at_dpi(int iPixels96, int iDpi) {
    const std::int64_t n = static_cast<std::int64_t>(iPixels96) * effective_dpi(iDpi);
    return static_cast<int>((n + kBaseDpi / 2) / kBaseDpi);
}

// Integer division truncates. Example: 25 pixels at 144 DPI gives 2400 / 144 = 16.
int pixels_at_base_dpi(int iPixels, int iDpi) {
    return static_cast<int>(static_cast<std::int64_t>(iPixels) * kBaseDpi / effective_dpi(iDpi));
}
