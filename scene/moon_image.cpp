// The Moon's kept image: when it is made again, its pixels and window, and the terminator.
#include "moon_image.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Only a penumbra strictly wider than a non-negative umbra counts as a shadow, so the all-zero
// disc used outside an eclipse counts as none.
bool has_shadow(const ShadowDisc& s) { return s.penumbra > s.umbra && s.umbra >= 0.0; }

// The shadow's centre on the disc, in the Moon's radii (as shadow_tint places it).
void shadow_centre(const ShadowDisc& s, double& x, double& y) {
    // The turn is given in degrees. With offset 0.5 and turn 90, the centre lands at x = -0.5 and
    // y ≈ 0.
    const double a = s.turn * kPi / 180.0;
    x = -s.offset * std::sin(a);
    y = s.offset * std::cos(a);
}

// A shadow appearing or vanishing always counts as moved, and two absent shadows never do.
// Otherwise the centre's distance or either radius's change, reaching the limit, counts as a move.
bool shadow_moved(const ShadowDisc& a, const ShadowDisc& b, double limit) {
    if (has_shadow(a) != has_shadow(b)) return true;
    if (!has_shadow(a)) return false;
    double ax, ay, bx, by;
    shadow_centre(a, ax, ay);
    shadow_centre(b, bx, by);
    return std::hypot(ax - bx, ay - by) >= limit || std::fabs(a.umbra - b.umbra) >= limit ||
           std::fabs(a.penumbra - b.penumbra) >= limit;
}

}  // namespace

// A value outside the enumerators falls out of the switch and gets "?".
const char* moon_redraw_name(MoonRedraw reason) {
    switch (reason) {
    case MoonRedraw::kNone:
        return "none";
    case MoonRedraw::kFirst:
        return "first";
    case MoonRedraw::kLight:
        return "light";
    case MoonRedraw::kTurn:
        return "turn";
    case MoonRedraw::kSize:
        return "size";
    case MoonRedraw::kEarthlight:
        return "earthlight";
    case MoonRedraw::kShadow:
        return "shadow";
    case MoonRedraw::kViewport:
        return "viewport";
    case MoonRedraw::kScene:
        return "scene";
    case MoonRedraw::kAge:
        return "age";
    }
    return "?";
}

// atan2 of the cross product's length and the dot product needs neither vector to be normalised,
// because both scale by |a||b|. It also stays precise near 0 and π, where acos does not. A zero
// vector gives atan2(0, 0) = 0.
double angle_between(const float a[3], const float b[3]) {
    const double ax = a[0], ay = a[1], az = a[2], bx = b[0], by = b[1], bz = b[2];
    const double cross = std::sqrt((ay * bz - az * by) * (ay * bz - az * by) +
                                   (az * bx - ax * bz) * (az * bx - ax * bz) +
                                   (ax * by - ay * bx) * (ax * by - ay * bx));
    return std::atan2(cross, ax * bx + ay * by + az * bz);
}

double turn_angle(const Turn3& a, const Turn3& b) {
    // q = a^T b turns a's frame into b's; its angle from its trace and its skew part.
    double q[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) q[i][j] += a.m[k][i] * b.m[k][j];
    // A rotation's trace is 1 + 2cosθ, and its skew part has length 2sinθ. Equal turns give the
    // identity, so c = 1, s = 0 and the angle is 0.
    const double c = (q[0][0] + q[1][1] + q[2][2] - 1.0) / 2.0;
    const double s = std::sqrt((q[2][1] - q[1][2]) * (q[2][1] - q[1][2]) +
                               (q[0][2] - q[2][0]) * (q[0][2] - q[2][0]) +
                               (q[1][0] - q[0][1]) * (q[1][0] - q[0][1])) /
                     2.0;
    return std::atan2(s, c);
}

MoonRedraw moon_redraw_due(bool have_kept, const MoonLook& kept, double made_ms,
                           const MoonLook& now, double now_ms) {
    // The checks run in order and the first that fires is the reason given, so a viewport change
    // is reported even when the size changed too.
    if (!have_kept) return MoonRedraw::kFirst;
    // This runs before the division below; a zero, negative or NaN radius is reported as a size
    // change.
    if (!(now.radius_px > 0.0)) return MoonRedraw::kSize;
    // With a radius of 200 px this is 0.0025 rad, and a limb point then moves 200 × 0.0025 = 0.5
    // px.
    const double half_pixel = 0.5 / now.radius_px;  // radians at the limb, or the Moon's radii
    if (kept.generation != now.generation) return MoonRedraw::kScene;
    for (int i = 0; i < 4; ++i)
        if (kept.viewport[i] != now.viewport[i]) return MoonRedraw::kViewport;
    // The tests are written as !(… < …) so that a NaN anywhere counts as a change rather than a
    // match.
    if (!(std::fabs(kept.radius_px - now.radius_px) < 0.5)) return MoonRedraw::kSize;
    if (!(angle_between(kept.light, now.light) < half_pixel)) return MoonRedraw::kLight;
    if (!(turn_angle(kept.turn, now.turn) < half_pixel)) return MoonRedraw::kTurn;
    if (!(std::fabs(kept.earthlight - now.earthlight) < 0.5 / 255.0))
        return MoonRedraw::kEarthlight;
    if (shadow_moved(kept.shadow, now.shadow, half_pixel)) return MoonRedraw::kShadow;
    const double age = now_ms - made_ms;
    // A negative age, from a clock set back, and a NaN age both fail this test, like a stale
    // image.
    if (!(age >= 0.0 && age < kMoonImageMaxAgeMs)) return MoonRedraw::kAge;
    return MoonRedraw::kNone;
}

void split_by_terminator(const std::vector<float>& points, const std::vector<unsigned>& triangles,
                         const Turn3& turn, const float light[3], TerminatorSplit& out) {
    out.day.clear();
    out.night.clear();
    out.across.clear();
    const double length = std::sqrt(double(light[0]) * light[0] + double(light[1]) * light[1] +
                                    double(light[2]) * light[2]);
    // A zero or NaN light gives no plane, so every triangle goes to `across` and is drawn in both
    // passes.
    if (!(length > 0.0)) {
        out.across = triangles;
        return;
    }
    // The light in the sphere's own frame: the turn's transpose takes eye space back.
    double own[3];
    // The transpose's rows are the turn's columns, and dividing by `length` makes `own` a unit
    // vector.
    for (int i = 0; i < 3; ++i)
        own[i] =
            (turn.m[0][i] * light[0] + turn.m[1][i] * light[1] + turn.m[2][i] * light[2]) / length;
    // Far beyond the single precision OpenGL decides the side in.
    constexpr double kNear = 1e-4;
    const auto side = [&](unsigned v) {
        const double d =
            own[0] * points[v * 3] + own[1] * points[v * 3 + 1] + own[2] * points[v * 3 + 2];
        // A vertex within kNear of the plane gets 0, which keeps its triangle out of both `day`
        // and `night`.
        return d > kNear ? 1 : d < -kNear ? -1 : 0;
    };
    // A trailing incomplete triple of indices is skipped.
    for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
        const int a = side(triangles[k]), b = side(triangles[k + 1]), c = side(triangles[k + 2]);
        std::vector<unsigned>& into = a > 0 && b > 0 && c > 0   ? out.day
                                      : a < 0 && b < 0 && c < 0 ? out.night
                                                                : out.across;
        into.insert(into.end(), &triangles[k], &triangles[k] + 3);
    }
}

void premultiplied_image(const unsigned char* over_black, const unsigned char* over_white,
                         int pixels, unsigned char* rgba) {
    for (int p = 0; p < pixels; ++p) {
        const unsigned char* b = over_black + p * 3;
        const unsigned char* w = over_white + p * 3;
        // Every channel gains the same share over white; the largest of the three is taken,
        // whatever the rounding left in the others.
        int through = 0;
        // For example, over black (10,20,30) and over white (200,210,221) give gains of 190, 190
        // and 191, so alpha is 191. Gains below zero leave alpha at 0.
        for (int c = 0; c < 3; ++c) through = std::max(through, w[c] - b[c]);
        for (int c = 0; c < 3; ++c) rgba[p * 4 + c] = b[c];
        rgba[p * 4 + 3] = static_cast<unsigned char>(through);
    }
}

double opaque_share(const unsigned char* rgba, int width, int height, double cx, double cy,
                    double rx, double ry) {
    double share = 1.0;
    // Each pixel that is not fully opaque bounds the share by its centre's normalised elliptical
    // distance. The result never exceeds 1, and an image with no such pixel gives 1. With centre
    // (10,10) and rx = ry = 10, a see-through pixel at i = 18 gives 0.85.
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (rgba[(static_cast<std::size_t>(j) * width + i) * 4 + 3] != 0)
                share = std::min(share, std::hypot((i + 0.5 - cx) / rx, (j + 0.5 - cy) / ry));
    return share;
}

PixelRect kept_rect(double cx, double cy, double rx, double ry, const int viewport[4]) {
    // The floor and ceil, plus one pixel more on each side, give the margin. With cx = 100.3 and
    // rx = 20, x0 = 79 and x1 = 122, so the width is 43.
    const int x0 = static_cast<int>(std::floor(cx - rx)) - 1,
              x1 = static_cast<int>(std::ceil(cx + rx)) + 1;
    const int y0 = static_cast<int>(std::floor(cy - ry)) - 1,
              y1 = static_cast<int>(std::ceil(cy + ry)) + 1;
    // Non-positive or NaN radii also give the empty rectangle.
    if (!(rx > 0.0 && ry > 0.0) || x0 < viewport[0] || y0 < viewport[1] ||
        x1 > viewport[0] + viewport[2] || y1 > viewport[1] + viewport[3])
        return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}
