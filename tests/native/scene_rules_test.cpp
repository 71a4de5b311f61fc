// The scene's clock-driven rules: twinkling, the flare, the credit line's fade, the
// scene's extent, sizes at a DPI and the locale names for the date line; and the boxes
// and pixels of the stars' sprites.
#include "scene_rules.h"
#include "star_sprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kW = 125.0, kH = 93.75;

// A field of one star and one flare with chosen values.
struct SmallField {
    StarField field = make_star_field(1, 1, 0);
    SmallField(double base, double phase) {
        field.adStarBase[0] = base;
        field.adStarPhase[0] = phase;
        field.adStarX[1] = 20.0;
        field.adStarY[1] = 30.0;
    }
    void tick_to(double t) {  // the tick adds 0.015 first
        field.dTwinkleClock = t - 0.015;
        advance_stars(field, kW, kH);
    }
};

TEST(StarClock, TwinkleSwingsBetweenBaseAndOne) {
    SmallField f(0.0, 0.0);
    f.tick_to(0.0);
    EXPECT_NEAR(f.field.adStarBrightness[0], 1.0, 1e-12);
    f.tick_to(0.2);
    EXPECT_NEAR(f.field.adStarBrightness[0], 0.0, 1e-7);
    SmallField g(0.3, 2.5);
    for (double t = -0.2; t < 3.0; t += 0.015) {
        g.tick_to(t);
        EXPECT_GE(g.field.adStarBrightness[0], 0.3 - 1e-9);
        EXPECT_LE(g.field.adStarBrightness[0], 1.0 + 1e-9);
    }
}

TEST(StarClock, FlareShowsThenMovesOnceAfterEachShowing) {
    SmallField f(0.0, 0.0);
    f.tick_to(1.0);
    EXPECT_NEAR(f.field.dFlareSize, 12.0, 1e-6);
    EXPECT_NEAR(f.field.dFlareBrightness, 1.0, 1e-6);
    EXPECT_EQ(f.field.bFlareArmed, 0);
    f.tick_to(0.5);
    EXPECT_NEAR(f.field.dFlareSize, 6.0, 1e-6);
    EXPECT_NEAR(f.field.dFlareBrightness, 0.5, 1e-6);

    // The first tick after a showing picks a new place; the next one leaves it.
    f.field.random = StarRandom{7};
    f.tick_to(8.0 + 2.5);
    EXPECT_EQ(f.field.bFlareArmed, 1);
    const double x = f.field.adStarX[1], y = f.field.adStarY[1];
    EXPECT_TRUE(x != 20.0 || y != 30.0);
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, kW);
    EXPECT_LT(y, kH);
    f.tick_to(8.0 + 2.515);
    EXPECT_EQ(f.field.adStarX[1], x);
    EXPECT_EQ(f.field.adStarY[1], y);
    // The star's own place never moves with the flare.
    EXPECT_EQ(f.field.adStarX[0], 0.0);
}

TEST(StarClock, NoFlareAndNoNewPlaceBeforeTheClockReachesZero) {
    SmallField f(0.0, 0.0);
    f.field.dTwinkleClock = -0.2;
    for (int tick = 0; tick < 13; ++tick) {
        advance_stars(f.field, kW, kH);
        EXPECT_EQ(f.field.dFlareSize, 0.0) << tick;
        EXPECT_EQ(f.field.adStarX[1], 20.0) << tick;
        EXPECT_EQ(f.field.bFlareArmed, 1) << tick;
    }
    advance_stars(f.field, kW, kH);  // t crosses 0: the flare starts to show
    EXPECT_EQ(f.field.bFlareArmed, 0);
}

TEST(StarClock, TheGeneratorDrawsWhatTheSystemsRandDrewAfterTheSameSeed) {
    // srand(1), then rand() ten times, on the system's C runtime.
    const int kAfterSeedOne[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    StarRandom random{1};
    for (const int expected : kAfterSeedOne) EXPECT_EQ(random.next(), expected);
}

TEST(StarClock, ScatterDrawsSevenValuesPerStarInOrder) {
    StarField field = make_star_field(100, 1, 12345);
    // Every slot starts at a value scatter never writes.
    for (std::vector<double>* values : {&field.adStarX, &field.adStarY, &field.adStarSize, &field.adStarBase,
                                        &field.adStarPhase, &field.adStarAngle, &field.adStarBrightness})
        values->assign(101, -1.0);
    StarRandom draws{12345};
    int expected[7];
    for (int& e : expected) e = draws.next();
    scatter_stars(field, kW, kH);
    EXPECT_DOUBLE_EQ(field.adStarX[0], (expected[0] % 1000) * kW * 0.001);
    EXPECT_DOUBLE_EQ(field.adStarY[0], (expected[1] % 1000) * kH * 0.001);
    EXPECT_DOUBLE_EQ(field.adStarSize[0], (expected[2] % 1000) * 0.0008 + 0.2);
    EXPECT_DOUBLE_EQ(field.adStarBase[0], (expected[3] % 1000) * 0.0004);
    EXPECT_DOUBLE_EQ(field.adStarPhase[0], (expected[4] % 1000) * 0.01);
    EXPECT_DOUBLE_EQ(field.adStarAngle[0], (expected[6] % 4 - 2) * 45.0);
    for (int i = 0; i < 100; ++i) {
        EXPECT_GE(field.adStarSize[i], 0.2);
        EXPECT_LT(field.adStarSize[i], 1.0);
        EXPECT_TRUE(field.adStarAngle[i] == -90 || field.adStarAngle[i] == -45 ||
                    field.adStarAngle[i] == 0 || field.adStarAngle[i] == 45);
        EXPECT_EQ(field.adStarBrightness[i], 1.0);
    }
    EXPECT_EQ(field.adStarX[100], 20.0);
    EXPECT_EQ(field.adStarY[100], 30.0);
}

TEST(CreditFade, FullScreenFadesInHoldsAndEnds) {
    CreditFade fade = {0, 0.0};
    double peak = 0.0;
    int first_drawn = 0, last_drawn = 0;
    for (int frame = 1; frame <= 400; ++frame) {
        if (advance_credit(fade, false)) {
            if (first_drawn == 0) first_drawn = frame;
            last_drawn = frame;
        }
        peak = std::fmax(peak, fade.dCreditAlpha);
        if (frame == 50) {
            EXPECT_EQ(fade.dCreditAlpha, 0.0);
        }
        if (frame == 150) {
            EXPECT_NEAR(fade.dCreditAlpha, 0.98, 1e-9);  // 49 steps of 0.02
        }
    }
    EXPECT_EQ(first_drawn, 4);
    EXPECT_EQ(last_drawn, 350);
    EXPECT_NEAR(peak, 0.98, 1e-9);
    EXPECT_EQ(fade.iCreditCount, 350);
}

TEST(CreditFade, PreviewStaysOpaqueAfterTheThirdFrame) {
    CreditFade fade = {0, 0.0};
    for (int frame = 1; frame <= 3; ++frame) EXPECT_FALSE(advance_credit(fade, true));
    for (int frame = 4; frame < 2000; ++frame) {
        ASSERT_TRUE(advance_credit(fade, true));
        ASSERT_EQ(fade.dCreditAlpha, 1.0);
    }
    CreditFade late = {1000000, 1.0};  // the count stops growing, nothing overflows
    EXPECT_TRUE(advance_credit(late, true));
    EXPECT_EQ(late.iCreditCount, 1000000);
}

TEST(SceneExtent, HeightFollowsTheScreen) {
    EXPECT_DOUBLE_EQ(scene_height_for(1280, 1024), 100.0);
    EXPECT_DOUBLE_EQ(scene_height_for(1024, 768), 93.75);
    EXPECT_DOUBLE_EQ(scene_height_for(1920, 1080), 70.3125);
    EXPECT_GT(scene_height_for(0, 0), 0.0);  // no screen metrics: still a usable extent
}

TEST(LocaleNames, ByPrimaryLanguageAndSublanguage) {
    const struct {
        unsigned id;
        std::vector<std::string> names;
    } cases[] = {
        {0x0419, {"English", "rus"}},
        {0x0409, {"English", "enu"}},
        {0x0809, {"English", "enu", "eng"}},
        {0x0C0A, {"English", "esp", "esn"}},
        {0x081A, {"English", "hrv", "sbr", "sbl"}},
        {0x041D, {"English", "sve"}},
        {0x081D, {"English", "svf"}},
        {0x0407, {"English", "deu"}},
        {0x0807, {"English", "deu", "swiss"}},
        {0x0411, {"English", "jpn"}},
        {0x0442, {"English"}},  // not listed: English stays
        {0x7FFF, {"English"}},
    };
    for (const auto& c : cases) {
        const char* names[4] = {};
        const std::size_t n = locale_names_for(c.id, names, 4);
        ASSERT_EQ(n, c.names.size()) << std::hex << c.id;
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(names[i], c.names[i]) << std::hex << c.id;
    }
    const char* one[1] = {};
    EXPECT_EQ(locale_names_for(0x0419, one, 1), 1u);  // never more than asked
}

TEST(ClientExtent, TheSkyBesideThePrimaryInSceneUnits) {
    // One monitor: exactly the scene.
    SceneExtent e = client_extent_in_units({0, 0, 1000, 750}, 1000, 750, 125.0, 93.75);
    EXPECT_DOUBLE_EQ(e.dLeft, 0.0);
    EXPECT_DOUBLE_EQ(e.dBottom, 0.0);
    EXPECT_DOUBLE_EQ(e.dRight, 125.0);
    EXPECT_DOUBLE_EQ(e.dTop, 93.75);
    // A monitor of 1000 pixels left of the primary and 250 pixels more below it.
    e = client_extent_in_units({1000, 250, 1000, 750}, 2000, 1000, 125.0, 93.75);
    EXPECT_DOUBLE_EQ(e.dLeft, -125.0);
    EXPECT_DOUBLE_EQ(e.dBottom, -31.25);
    EXPECT_DOUBLE_EQ(e.dRight, 125.0);
    EXPECT_DOUBLE_EQ(e.dTop, 93.75);
}

TEST(Dpi, SizesScaleFromNinetySixAndWidthsGoBack) {
    const struct {
        int iPixels96, iDpi, iPixels;
    } cases[] = {
        {16, 96, 16}, {18, 96, 18}, {12, 0, 12},  {16, -5, 16}, {16, 192, 32},
        {18, 144, 27}, {12, 120, 15}, {14, 168, 25} /* 24.5 rounds up */, {16, 288, 48},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixels_at_dpi(c.iPixels96, c.iDpi), c.iPixels) << c.iPixels96 << " at " << c.iDpi;

    // The font rule's width threshold looks at 96-DPI pixels: a 4K screen at 200 % is
    // as wide as a 1920 screen at 100 %, one 2048 wide at 200 % as one 1024 wide.
    EXPECT_EQ(pixels_at_base_dpi(3840, 192), 1920);
    EXPECT_EQ(pixels_at_base_dpi(2048, 192), 1024);
    EXPECT_EQ(pixels_at_base_dpi(2047, 192), 1023);
    EXPECT_EQ(pixels_at_base_dpi(1024, 96), 1024);
    EXPECT_EQ(pixels_at_base_dpi(1280, 120), 1024);
    EXPECT_EQ(pixels_at_base_dpi(1024, 0), 1024);
}

TEST(StarSprites, BoxesHoldEveryRayAndRoundsKeepThemApart) {
    StarField f = make_star_field(3, 1, 0);
    const double to = 1024 / kW;
    // The longest ray, up or down, reaches the star's size; the box holds that and two pixels.
    f.adStarX[0] = 40.0 + 0.37 / to;
    f.adStarY[0] = 50.0 + 0.81 / to;
    f.adStarSize[0] = 0.9;
    const StarBox box = star_box(f, 0, to, to, 10, 20);
    const double x = 10 + f.adStarX[0] * to, y = 20 + f.adStarY[0] * to, reach = 0.9 * to + 2.0;
    EXPECT_LE(box.x, x - reach);
    EXPECT_GE(box.x + box.width, x + reach);
    EXPECT_LE(box.y, y - reach);
    EXPECT_GE(box.y + box.height, y + reach);
    EXPECT_LE(box.width, 2 * reach + 2);

    const int viewport[4] = {0, 0, 100, 80};
    const StarBox edge = clipped_box({-5, 70, 20, 20}, viewport);
    EXPECT_EQ(edge.x, 0);
    EXPECT_EQ(edge.y, 70);
    EXPECT_EQ(edge.width, 15);
    EXPECT_EQ(edge.height, 10);
    EXPECT_EQ(clipped_box({100, 10, 5, 5}, viewport).width, 0);

    // Overlapping boxes go to different rounds; one clear of both shares the first.
    const std::vector<int> round =
        rounds_apart({{0, 0, 10, 10}, {9, 9, 10, 10}, {30, 0, 10, 10}, {5, 5, 2, 2}});
    EXPECT_EQ(round, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(rounds_apart({{0, 0, 10, 10}, {10, 0, 10, 10}}), (std::vector<int>{0, 0}))
        << "touching is apart";
}

TEST(StarSprites, AStarsPixelsAreWhatNoBackgroundChanged) {
    // A ray's black tip is the star's; the background showing through is not.
    const unsigned char black[] = {0, 0, 0, 153, 153, 255, 0, 0, 0, 3, 6, 18};
    const unsigned char white[] = {0, 0, 0, 153, 153, 255, 255, 255, 255, 3, 6, 18};
    unsigned char rgba[16];
    sprite_from_pixels(black, white, 4, rgba);
    const unsigned char expected[16] = {0, 0, 0, 255, 153, 153, 255, 255,
                                        0, 0, 0, 0,   3,   6,   18,  255};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(rgba[k], expected[k]) << k;

    // The part of a 4 x 3 sprite its star drew: columns 1..2 of rows 1..2.
    unsigned char image[4 * 3 * 4] = {};
    image[(1 * 4 + 1) * 4 + 3] = 255;
    image[(2 * 4 + 2) * 4 + 3] = 255;
    const StarBox drawn = drawn_box(image, 4, 3);
    EXPECT_EQ(drawn.x, 1);
    EXPECT_EQ(drawn.y, 1);
    EXPECT_EQ(drawn.width, 2);
    EXPECT_EQ(drawn.height, 2);
    unsigned char empty[4 * 3 * 4] = {};
    EXPECT_EQ(drawn_box(empty, 4, 3).width, 0);
}

}  // namespace
