// The globe as seen: its turn with the libration, the limb's fade, its size, the earthlight
// and the Earth's shadow, and the sphere they are drawn on.
#include "ephemeris.h"
#include "globe_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

void expect_point(const EyePoint& p, double x, double y, double z, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

TEST(GlobeTurn, NearSideUprightThenLibratedThenTurned) {
    const Turn3 upright = globe_turn(0, 0, 0);
    expect_point(selenographic_in_eye(upright, 0, 0), 0, 0, 1, "near side's centre faces the viewer");
    expect_point(selenographic_in_eye(upright, 0, 90), 0, 1, 0, "north up");
    expect_point(selenographic_in_eye(upright, 90, 0), 1, 0, 0, "east to the right");

    // l > 0 brings the eastern limb towards the centre; b > 0 tilts north towards the viewer.
    const Turn3 librated = globe_turn(0, 6, 5);
    expect_point(selenographic_in_eye(librated, 6, 5), 0, 0, 1, "the sub-observer point at the centre");
    const EyePoint pole = selenographic_in_eye(librated, 0, 90);
    EXPECT_NEAR(pole.x, 0, 1e-9);
    EXPECT_NEAR(pole.z, std::sin(5 * kPi / 180), 1e-9);
    const EyePoint crisium = selenographic_in_eye(librated, 59, 17);
    EXPECT_LT(crisium.x, selenographic_in_eye(upright, 59, 17).x) << "Mare Crisium nearer the centre";

    // The turn goes counter-clockwise on the screen and keeps the libration's centre.
    const Turn3 turned = globe_turn(90, 6, 5);
    const EyePoint turned_pole = selenographic_in_eye(turned, 0, 90);
    EXPECT_NEAR(turned_pole.x, -pole.y, 1e-9);
    EXPECT_NEAR(turned_pole.y, 0, 1e-9);
    expect_point(selenographic_in_eye(turned, 6, 5), 0, 0, 1, "still at the centre");
}

TEST(GlobeLook, LimbFadeSizeAndEarthlight) {
    const struct {
        double degrees_from_centre, alpha;
    } fades[] = {{0, 1.0}, {60, 1.0}, {72, 1.0}, {80, 2.5 * 0.5 * (1 + std::sqrt(1 - (80.0 / 90) * (80.0 / 90))) - 1},
                 {90, 0.25}, {120, 0.25}};
    for (const auto& f : fades)
        EXPECT_NEAR(limb_alpha(std::cos(f.degrees_from_centre * kPi / 180)), f.alpha, 1e-9)
            << f.degrees_from_centre << " degrees from the centre";

    EXPECT_DOUBLE_EQ(moon_size_scale(31.09), 1.0);
    EXPECT_NEAR(moon_size_scale(33.4) / moon_size_scale(29.4), 33.4 / 29.4, 1e-12);
    for (double bad : {0.0, -3.0, double(NAN), double(INFINITY)}) EXPECT_EQ(moon_size_scale(bad), 1.0) << bad;

    // The night side at a 2.5-day crescent (phase angle 149.5) against first quarter (90).
    const double crescent = earthshine_level((1 - std::cos(149.5 * kPi / 180)) / 2);
    const double quarter = earthshine_level(0.5);
    EXPECT_NEAR(crescent / quarter, 1.86, 0.02);
    EXPECT_EQ(earthshine_level(-0.1), 0.0);
    EXPECT_EQ(earthshine_level(1.5), kEarthshine);
}

TEST(GlobeLook, ShadowTint) {
    // The shadow's centre 0.5 radii to the left of the disc's centre (turned 90 degrees).
    const ShadowDisc shadow = {0.5, 90.0, 2.6, 4.7};
    const Tint centre = shadow_tint(shadow, -0.5, 0.0);
    EXPECT_EQ(centre.r, kUmbraTint.r);
    EXPECT_EQ(centre.g, kUmbraTint.g);
    const Tint outside = shadow_tint(shadow, -0.5 + 4.8, 0.0);
    EXPECT_EQ(outside.r, 1.0f);
    EXPECT_EQ(outside.b, 1.0f);
    // Halfway through the penumbra: halfway between white and the umbra's colour.
    const Tint half = shadow_tint(shadow, -0.5, 3.65);
    EXPECT_NEAR(half.r, (1 + kUmbraTint.r) / 2, 1e-6);
    EXPECT_NEAR(half.g, (1 + kUmbraTint.g) / 2, 1e-6);
    EXPECT_GT(half.r, half.g);  // reddened on the way in
    // No eclipse: every radius 0.
    const Tint none = shadow_tint({0, 0, 0, 0}, 0.0, 0.0);
    EXPECT_EQ(none.r, 1.0f);
    EXPECT_EQ(none.g, 1.0f);
}

TEST(SphereMesh, UnitPointsOutwardTrianglesAndTheTexturesPlace) {
    const SphereMesh mesh = make_sphere_mesh(16, 8);
    ASSERT_EQ(mesh.points.size(), 17u * 9 * 3);
    ASSERT_EQ(mesh.texcoords.size(), 17u * 9 * 2);
    EXPECT_EQ(mesh.triangles.size(), (16u * 8 * 2 - 2 * 16) * 3);
    for (std::size_t v = 0; v < mesh.points.size(); v += 3)
        EXPECT_NEAR(std::hypot(mesh.points[v], mesh.points[v + 1], mesh.points[v + 2]), 1.0, 1e-6);
    for (std::size_t k = 0; k < mesh.triangles.size(); k += 3) {
        const float* a = &mesh.points[mesh.triangles[k] * 3];
        const float* b = &mesh.points[mesh.triangles[k + 1] * 3];
        const float* c = &mesh.points[mesh.triangles[k + 2] * 3];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        ASSERT_GT(n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]), 0.0)
            << "triangle " << k / 3 << " wound inwards";
    }
    // The vertex the upright globe turns towards the viewer carries texture column 0.25, row 0.5.
    const Turn3 upright = globe_turn(0, 0, 0);
    double best = -2;
    std::size_t front = 0;
    for (std::size_t v = 0; v < mesh.points.size() / 3; ++v) {
        const EyePoint e = turn_point(upright, mesh.points[v * 3], mesh.points[v * 3 + 1], mesh.points[v * 3 + 2]);
        if (e.z > best) best = e.z, front = v;
    }
    EXPECT_FLOAT_EQ(mesh.texcoords[front * 2], 0.25f);
    EXPECT_FLOAT_EQ(mesh.texcoords[front * 2 + 1], 0.5f);
    EXPECT_TRUE(make_sphere_mesh(2, 8).points.empty());
}

TEST(SphereMesh, ColoursFollowTheVisibleDiscNotTheMap) {
    const SphereMesh mesh = make_sphere_mesh(64, 32);
    const Turn3 turn = globe_turn(30, 7, -6);
    std::vector<float> rgba;
    globe_colours(mesh, turn, {0.9978f, true, {}}, rgba);
    ASSERT_EQ(rgba.size(), mesh.points.size() / 3 * 4);
    for (std::size_t v = 0; v < rgba.size() / 4; ++v) {
        const EyePoint e = turn_point(turn, mesh.points[v * 3], mesh.points[v * 3 + 1], mesh.points[v * 3 + 2]);
        EXPECT_FLOAT_EQ(rgba[v * 4 + 3], static_cast<float>(limb_alpha(e.z)));
        EXPECT_FLOAT_EQ(rgba[v * 4], 0.9978f);
    }
    globe_colours(mesh, turn, {0.9978f, false, {0.0, 0.0, 2.6, 4.7}}, rgba);
    for (std::size_t v = 0; v < rgba.size() / 4; ++v) {
        EXPECT_EQ(rgba[v * 4 + 3], 1.0f);
        EXPECT_FLOAT_EQ(rgba[v * 4], 0.9978f * kUmbraTint.r);  // all of it in the umbra
    }
}

// The cases the saver's screenshots are checked against (tests/e2e/moon_screen_cases.txt):
// the disc's radius and Mare Crisium's place on a 1024 x 768 screen from the almanac's
// libration, turn and diameter at each instant. The screenshot test reads the same table.
TEST(GlobeOnScreen, TheScreenshotCasesFollowTheAlmanac) {
    std::ifstream table(CORVELLE_E2E_DIR "/moon_screen_cases.txt");
    ASSERT_TRUE(table) << CORVELLE_E2E_DIR;
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string name, day, time, zone;
        double latitude, longitude, radius, x, y;
        ASSERT_TRUE(in >> name >> day >> time >> zone >> latitude >> longitude >> radius >> x >> y) << line;
        SCOPED_TRACE(name);
        DateRecord utc = {};
        ASSERT_EQ(std::sscanf((day + " " + time).c_str(), "%lf-%lf-%lf %lf:%lf:%lf", &utc.year, &utc.month,
                              &utc.day, &utc.hour, &utc.minute, &utc.second),
                  6);
        update_almanac_at(utc, {{latitude, longitude}, 0.0});
        const Almanac& a = gAlmanac;
        // 1024 x 768: the smaller extent 93.75 scene units of 8.192 pixels.
        const double pixels = 0.85 * 93.75 * 0.45 * 8.192 * moon_size_scale(a.moon_diameter);
        EXPECT_NEAR(radius, pixels, 0.05);
        const EyePoint c = selenographic_in_eye(
            globe_turn(a.moon_north_turn, a.moon_libration_lon, a.moon_libration_lat), 59, 17);
        EXPECT_NEAR(x, 512 + pixels * c.x, 0.5);
        EXPECT_NEAR(y, 384 - pixels * c.y, 0.5);
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

}  // namespace
