// The Moon's kept image: when it is made again, how its two drawings make one image, and
// how the globe's triangles fall on the terminator.
#include "moon_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Baseline look: the light is a unit vector in the screen plane, the radius is 290 px, and the
// viewport is 1024 x 768; each redraw case changes one field of a copy of it.
MoonLook a_look() {
    MoonLook look = {};
    look.light[0] = 0.6f;
    look.light[1] = 0.8f;
    look.light[2] = 0.0f;
    look.turn = globe_turn(20.0, 3.0, -4.0);
    look.size_scale = 1.0;
    look.radius_px = 290.0;
    look.earthlight = 0.2;
    look.shadow = {0.0, 0.0, 0.0, 0.0};
    const int viewport[4] = {0, 0, 1024, 768};
    for (int i = 0; i < 4; ++i) look.viewport[i] = viewport[i];
    look.generation = 1;
    return look;
}

// The light turned about the view axis by a share of 0.5 / R radians.
void turn_light(MoonLook& look, double share) {
    // The light turns about the z axis, the view axis, by a = share * 0.5 / R; with R = 290 and
    // share 1.2, a = 0.00207 rad. The z component is zero, so the length stays one.
    const double a = share * 0.5 / look.radius_px, c = std::cos(a), s = std::sin(a);
    const float x = look.light[0], y = look.light[1];
    look.light[0] = static_cast<float>(c * x - s * y);
    look.light[1] = static_cast<float>(s * x + c * y);
}

TEST(MoonRedraw, EachInputByItsOwnMeasure) {
    // Half a pixel at the limb is 0.5 / 290 = 0.001724; times degrees gives the same angle in
    // degrees for globe_turn.
    const double half = 0.5 / 290.0;  // half a pixel at the limb, in radians or Moon radii
    const double degrees = 180.0 / kPi;
    const struct {
        const char* name;
        std::function<void(MoonLook&)> change;
        double later_ms;
        MoonRedraw expected;
    } cases[] = {
        {"nothing moved", [](MoonLook&) {}, 59000.0, MoonRedraw::kNone},
        {"a minute old", [](MoonLook&) {}, 60000.0, MoonRedraw::kAge},
        {"the clock went back", [](MoonLook&) {}, -1.0, MoonRedraw::kAge},
        {"light short of the trigger", [](MoonLook& l) { turn_light(l, 0.8); }, 1000.0,
         MoonRedraw::kNone},
        {"light past the trigger", [](MoonLook& l) { turn_light(l, 1.2); }, 1000.0,
         MoonRedraw::kLight},
        {"axis short of the trigger",
         [&](MoonLook& l) { l.turn = globe_turn(20.0 + 0.8 * half * degrees, 3.0, -4.0); }, 1000.0,
         MoonRedraw::kNone},
        {"axis past the trigger",
         [&](MoonLook& l) { l.turn = globe_turn(20.0 + 1.2 * half * degrees, 3.0, -4.0); }, 1000.0,
         MoonRedraw::kTurn},
        {"libration past the trigger",
         [&](MoonLook& l) { l.turn = globe_turn(20.0, 3.0 + 1.2 * half * degrees, -4.0); }, 1000.0,
         MoonRedraw::kTurn},
        {"size by less than half a pixel", [](MoonLook& l) { l.radius_px += 0.4; }, 1000.0,
         MoonRedraw::kNone},
        {"size by more", [](MoonLook& l) { l.radius_px += 0.6; }, 1000.0, MoonRedraw::kSize},
        {"earthlight by less than half a level", [](MoonLook& l) { l.earthlight += 0.4 / 255; },
         1000.0, MoonRedraw::kNone},
        {"earthlight by more", [](MoonLook& l) { l.earthlight += 0.6 / 255; }, 1000.0,
         MoonRedraw::kEarthlight},
        {"an eclipse begins",
         [](MoonLook& l) {
             // The shadow's fields go from all zeros to a disc, which alone must give kShadow.
             l.shadow = {1.9, 10.0, 0.0, 1.1};
         },
         1000.0, MoonRedraw::kShadow},
        {"the viewport", [](MoonLook& l) { l.viewport[2] = 1280; }, 1000.0, MoonRedraw::kViewport},
        {"the textures made again", [](MoonLook& l) { l.generation = 2; }, 1000.0,
         MoonRedraw::kScene},
    };
    // The kept image is stamped at 5000 ms and now is 5000 + later_ms: 60000 ms gives kAge while
    // 59000 does not, and a negative elapsed time also gives kAge.
    const MoonLook kept = a_look();
    for (const auto& c : cases) {
        MoonLook now = kept;
        c.change(now);
        EXPECT_EQ(moon_redraw_due(true, kept, 5000.0, now, 5000.0 + c.later_ms), c.expected)
            << c.name;
    }
    // Without a kept image the result is kFirst even when nothing changed.
    EXPECT_EQ(moon_redraw_due(false, kept, 0.0, kept, 0.0), MoonRedraw::kFirst);
}

TEST(MoonRedraw, TheEarthsShadowByHalfAPixelOfItsCentreOrEdges) {
    MoonLook kept = a_look();
    kept.shadow = {1.5, 40.0, 0.6, 1.4};
    // The shadow fields are in Moon radii, so half a pixel is again 0.5 / 290; factors 0.8 and 1.2
    // fall either side of that trigger.
    const double half = 0.5 / kept.radius_px;
    const struct {
        const char* name;
        ShadowDisc shadow;
        MoonRedraw expected;
    } cases[] = {
        {"the centre along its direction, short",
         {1.5 + 0.8 * half, 40.0, 0.6, 1.4},
         MoonRedraw::kNone},
        {"the centre along its direction, past",
         {1.5 + 1.2 * half, 40.0, 0.6, 1.4},
         MoonRedraw::kShadow},
        // Turned about the disc's centre: the shadow's centre moves by offset x angle.
        {"the centre around the disc, past",
         {1.5, 40.0 + 1.2 * half / 1.5 * 180.0 / kPi, 0.6, 1.4},
         MoonRedraw::kShadow},
        {"the umbra's edge", {1.5, 40.0, 0.6 + 1.2 * half, 1.4}, MoonRedraw::kShadow},
        {"the penumbra's edge", {1.5, 40.0, 0.6, 1.4 - 1.2 * half}, MoonRedraw::kShadow},
        {"the eclipse over", {0.0, 0.0, 0.0, 0.0}, MoonRedraw::kShadow},
    };
    for (const auto& c : cases) {
        MoonLook now = kept;
        now.shadow = c.shadow;
        // Only 10 ms pass, far short of the age trigger, so only the shadow can cause a redraw.
        EXPECT_EQ(moon_redraw_due(true, kept, 0.0, now, 10.0), c.expected) << c.name;
    }
}

TEST(MoonRedraw, AnglesOfLightAndTurn) {
    const float x[3] = {1.0f, 0.0f, 0.0f}, y[3] = {0.0f, 2.0f, 0.0f};
    // y has length 2, so angle_between must not assume unit vectors to give pi / 2.
    EXPECT_NEAR(angle_between(x, y), kPi / 2, 1e-9);
    EXPECT_NEAR(angle_between(x, x), 0.0, 1e-9);
    EXPECT_NEAR(turn_angle(globe_turn(0, 0, 0), globe_turn(30, 0, 0)), 30 * kPi / 180, 1e-9);
    EXPECT_NEAR(turn_angle(globe_turn(10, 5, 0), globe_turn(10, 5, 0)), 0.0, 1e-9);
    EXPECT_NEAR(turn_angle(globe_turn(0, 0, 0), globe_turn(0, 0, 170)), 170 * kPi / 180, 1e-9);
}

TEST(KeptImage, BlackAndWhiteMakeOnePremultipliedImage) {
    // Per pixel: what the globe drew over black and over white, and the image it makes.
    const struct {
        const char* name;
        unsigned char black[3], white[3];
        unsigned char rgba[4];
    } cases[] = {
        {"opaque globe", {180, 170, 160}, {180, 170, 160}, {180, 170, 160, 0}},
        {"no globe", {0, 0, 0}, {255, 255, 255}, {0, 0, 0, 255}},
        {"the limb at a quarter", {50, 50, 48}, {241, 241, 239}, {50, 50, 48, 191}},
        {"a rounding left in one channel", {90, 90, 90}, {217, 218, 217}, {90, 90, 90, 128}},
    };
    for (const auto& c : cases) {
        unsigned char rgba[4];
        premultiplied_image(c.black, c.white, 1, rgba);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(rgba[k], c.rgba[k]) << c.name << ", channel " << k;
    }
    // Blended with (1, alpha) over a background it gives the globe over that background:
    // colour 200 at alpha 0.25 over 80 is 50 + 60.
    const unsigned char black[3] = {50, 50, 50}, white[3] = {241, 241, 241};
    unsigned char rgba[4];
    premultiplied_image(black, white, 1, rgba);
    // Blending as colour + background * alpha / 255: 50 + 80 * 191 / 255 = 109.9, against 200 *
    // 0.25 + 80 * 0.75 = 110.
    EXPECT_NEAR(rgba[0] + 80.0 * rgba[3] / 255.0, 200 * 0.25 + 80 * 0.75, 1.0);
}

TEST(KeptImage, OpaqueShareAndTheWindowItHolds) {
    // A 21 x 21 image, opaque but for one pixel 6 to the right of the centre (10.5, 10.5).
    std::vector<unsigned char> rgba(21 * 21 * 4, 0);
    // Alpha 0 is opaque here, so one pixel with alpha 40 at column 16, row 10 stands 6 pixels
    // right of the centre; the shares are 6 / 10 = 0.6 and 6 / 20 = 0.3 for the two horizontal
    // radii.
    rgba[(10 * 21 + 16) * 4 + 3] = 40;
    EXPECT_NEAR(opaque_share(rgba.data(), 21, 21, 10.5, 10.5, 10.0, 10.0), 0.6, 1e-12);
    EXPECT_NEAR(opaque_share(rgba.data(), 21, 21, 10.5, 10.5, 20.0, 10.0), 0.3, 1e-12);
    rgba[(10 * 21 + 16) * 4 + 3] = 0;
    EXPECT_EQ(opaque_share(rgba.data(), 21, 21, 10.5, 10.5, 10.0, 10.0), 1.0);

    const int viewport[4] = {100, 50, 1024, 768};
    const PixelRect r = kept_rect(612.0, 434.0, 300.25, 299.5, viewport);
    // The rectangle must cover the centre plus and minus the radius and half a pixel more on each
    // side.
    EXPECT_LE(r.x, 612 - 300.25 - 0.5);
    EXPECT_GE(r.x + r.width, 612 + 300.25 + 0.5);
    EXPECT_LE(r.y, 434 - 299.5 - 0.5);
    EXPECT_GE(r.y + r.height, 434 + 299.5 + 0.5);
    // A radius of 600 gives a 1200-pixel disc, wider than the 1024-pixel viewport, and yields an
    // empty rectangle, as does a zero radius.
    EXPECT_EQ(kept_rect(612.0, 434.0, 600.0, 300.0, viewport).width, 0)
        << "wider than the viewport";
    EXPECT_EQ(kept_rect(612.0, 434.0, 0.0, 0.0, viewport).width, 0);

    const int sizes[][2] = {{-3, 1},     {1, 1},       {2, 2},      {3, 4},
                            {526, 1024}, {1024, 1024}, {1025, 2048}};
    // Non-positive input gives 1, an exact power stays, and anything over one rounds up: 1025
    // gives 2048.
    for (const auto& s : sizes) EXPECT_EQ(power_of_two_at_least(s[0]), s[1]) << s[0];
}

TEST(Terminator, EveryTriangleOnceOnItsSide) {
    const SphereMesh mesh = make_sphere_mesh(48, 24);
    const Turn3 turn = globe_turn(35.0, 6.0, -5.0);
    const float light[3] = {0.3f, -0.5f, 0.81f};
    TerminatorSplit split;
    split_by_terminator(mesh.points, mesh.triangles, turn, light, split);
    // The split lists hold vertex indices, three per triangle, so their lengths add up to the
    // mesh's index list.
    ASSERT_EQ(split.day.size() + split.night.size() + split.across.size(), mesh.triangles.size());
    EXPECT_GT(split.day.size(), 0u);
    EXPECT_GT(split.night.size(), 0u);
    EXPECT_GT(split.across.size(), 0u);
    const auto side = [&](unsigned v) {
        const EyePoint e =
            turn_point(turn, mesh.points[v * 3], mesh.points[v * 3 + 1], mesh.points[v * 3 + 2]);
        // side is the dot product of the light with the turned vertex: positive on the day side,
        // negative on the night side.
        return light[0] * e.x + light[1] * e.y + light[2] * e.z;
    };
    for (unsigned v : split.day) EXPECT_GT(side(v), 0.0);
    for (unsigned v : split.night) EXPECT_LT(side(v), 0.0);
    for (std::size_t k = 0; k < split.across.size(); k += 3) {
        const double a = side(split.across[k]), b = side(split.across[k + 1]),
                     c = side(split.across[k + 2]);
        // A triangle across the terminator has one vertex at or below zero and one at or above,
        // with a slack of 1e-3.
        EXPECT_LE(std::fmin(a, std::fmin(b, c)), 1e-3);
        EXPECT_GE(std::fmax(a, std::fmax(b, c)), -1e-3);
    }
    const float none[3] = {0.0f, 0.0f, 0.0f};
    split_by_terminator(mesh.points, mesh.triangles, turn, none, split);
    EXPECT_EQ(split.across.size(), mesh.triangles.size())
        << "without a light every triangle goes through both passes";
}

}  // namespace
