// The Moon as the observer sees it: the globe's turn, size, limb, earthlight and shadow.
#include "globe_view.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

Turn3 identity() {
    Turn3 t = {};
    for (int i = 0; i < 3; ++i) t.m[i][i] = 1.0;
    return t;
}

// a * b: b acts first.
Turn3 times(const Turn3& a, const Turn3& b) {
    // r starts at zero because each entry is a sum over k; applied to a point, b's turn comes
    // first, then a's.
    Turn3 r = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// A right-handed rotation by degrees about axis 0 (x), 1 (y) or 2 (z), as glRotated makes it.
Turn3 rotation(double degrees, int axis) {
    Turn3 r = identity();
    const double c = std::cos(degrees * kRad), s = std::sin(degrees * kRad);
    // The other two axes in cyclic order, so for axis 2 (a = 0, b = 1) the result is x' = c x - s
    // y and y' = s x + c y: +90 degrees takes +x to +y.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    r.m[a][a] = c;
    r.m[a][b] = -s;
    r.m[b][a] = s;
    r.m[b][b] = c;
    return r;
}

}  // namespace

Turn3 globe_turn(double north_turn, double libration_lon, double libration_lat) {
    // Own frame to the upright near side: +90 about z, then -90 about x.
    const Turn3 upright = times(rotation(-90.0, 0), rotation(90.0, 2));
    // The sub-observer point to the centre: -l about the axis, then b about screen-right.
    const Turn3 librated = times(rotation(libration_lat, 0), times(rotation(-libration_lon, 1), upright));
    // north_turn acts last, about the eye's z, so it spins the librated disc in the screen plane.
    // With all three angles 0, the own frame's -x goes to +z, the disc's centre, and its +z to +y,
    // screen-up.
    return times(rotation(north_turn, 2), librated);
}

EyePoint turn_point(const Turn3& turn, double x, double y, double z) {
    // Each eye coordinate is a row of m dotted with the own-frame point, as eye = m * own.
    const auto& m = turn.m;
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
            m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

EyePoint selenographic_in_eye(const Turn3& turn, double longitude, double latitude) {
    // Longitude 0 lies along the own frame's -x, east (+90) along -y, north along +z.
    const double lon = longitude * kRad, lat = latitude * kRad;
    // Longitude 0, latitude 0 gives the own point (-1, 0, 0), which globe_turn(0, 0, 0) brings to
    // (0, 0, 1), the disc's centre.
    return turn_point(turn, -std::cos(lon) * std::cos(lat), -std::sin(lon) * std::cos(lat),
                      std::sin(lat));
}

double limb_alpha(double cos_from_centre) {
    // The clamp keeps acos defined when rounding carries the cosine past 1 or -1.
    const double c = cos_from_centre < -1.0 ? -1.0 : cos_from_centre > 1.0 ? 1.0 : cos_from_centre;
    const double share = std::acos(c) / (0.5 * kPi);  // 0 at the centre, 1 at the limb
    // At or behind the limb the cosine is 0 or less; the square root below would be of a negative
    // number.
    if (share >= 1.0) return 0.25;
    const double t = 0.5 * (1.0 + std::sqrt(1.0 - share * share));
    // t falls from 1 at the centre to 0.5 at the limb. It passes 0.8 where share is 0.8 (72
    // degrees). For example, share 0.9 gives t of about 0.718 and alpha of about 0.795.
    return t > 0.8 ? 1.0 : 2.5 * t - 1.0;
}

double moon_size_scale(double diameter_arcmin) {
    // The negated test also catches NaN. For example, 32.5 arcminutes gives about 1.045.
    if (!(diameter_arcmin > 0.0) || !std::isfinite(diameter_arcmin)) return 1.0;
    return diameter_arcmin / kMeanMoonDiameterArcmin;
}

double earthshine_level(double earth_lit_fraction) {
    // Clamped to 0..1; NaN fails the first test and gives 0.
    const double f = earth_lit_fraction > 0.0 ? (earth_lit_fraction < 1.0 ? earth_lit_fraction : 1.0) : 0.0;
    return kEarthshine * f;
}

Tint shadow_tint(const ShadowDisc& shadow, double x, double y) {
    const Tint white = {1.0f, 1.0f, 1.0f};
    // Both radii 0, an umbra not below the penumbra, or a negative or NaN umbra all mean no
    // shadow.
    if (!(shadow.penumbra > shadow.umbra) || !(shadow.umbra >= 0.0)) return white;
    const double a = shadow.turn * kRad;
    // The shadow's centre sits at (-offset sin a, offset cos a): turn 0 puts it above the disc's
    // centre, turn 90 to its left.
    const double d = std::hypot(x + shadow.offset * std::sin(a), y - shadow.offset * std::cos(a));
    if (d >= shadow.penumbra) return white;
    if (d <= shadow.umbra) return kUmbraTint;
    // Depth runs linearly from 0 at the penumbra's edge to 1 at the umbra's. With umbra 1,
    // penumbra 2 and d 1.5, depth is 0.5 and red is 0.66.
    const float depth = static_cast<float>((shadow.penumbra - d) / (shadow.penumbra - shadow.umbra));
    return {1.0f + (kUmbraTint.r - 1.0f) * depth, 1.0f + (kUmbraTint.g - 1.0f) * depth,
            1.0f + (kUmbraTint.b - 1.0f) * depth};
}

SphereMesh make_sphere_mesh(int slices, int stacks) {
    SphereMesh mesh;
    // An empty mesh has no triangles, and draw_globe_arrays returns on that.
    if (slices < 3 || stacks < 2) return mesh;
    mesh.slices = slices;
    mesh.stacks = stacks;
    const int columns = slices + 1;
    mesh.points.reserve(static_cast<std::size_t>(columns) * (stacks + 1) * 3);
    mesh.texcoords.reserve(static_cast<std::size_t>(columns) * (stacks + 1) * 2);
    for (int j = 0; j <= stacks; ++j) {
        const double rho = kPi * j / stacks;
        for (int i = 0; i <= slices; ++i) {
            // The last column repeats theta 0, so the seam's two columns share positions but not
            // s.
            const double theta = i == slices ? 0.0 : 2.0 * kPi * i / slices;
            mesh.points.push_back(static_cast<float>(std::sin(theta) * std::sin(rho)));
            mesh.points.push_back(static_cast<float>(std::cos(theta) * std::sin(rho)));
            mesh.points.push_back(static_cast<float>(std::cos(rho)));
            mesh.texcoords.push_back(static_cast<float>(1.0 - static_cast<double>(i) / slices));
            mesh.texcoords.push_back(static_cast<float>(1.0 - static_cast<double>(j) / stacks));
        }
    }
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            // a and b lie in row j, c and d below them in row j + 1. With 4 slices (5 columns), j
            // = 1 and i = 2 give 7, 8, 12, 13.
            const unsigned a = static_cast<unsigned>(j * columns + i), b = a + 1;
            const unsigned c = a + static_cast<unsigned>(columns), d = c + 1;
            // The pole's triangles of zero area are left out.
            if (j > 0) mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
            // Each mesh holds slices x (2 stacks - 2) triangles: 3968 for 64 x 32.
            if (j < stacks - 1) mesh.triangles.insert(mesh.triangles.end(), {b, d, c});
        }
    }
    return mesh;
}

void globe_colours(const SphereMesh& mesh, const Turn3& turn, const GlobeLook& look,
                   std::vector<float>& rgba) {
    const std::size_t n = mesh.points.size() / 3;
    rgba.resize(n * 4);
    for (std::size_t v = 0; v < n; ++v) {
        const float* p = &mesh.points[v * 3];
        // On the unit sphere, e.z is the cosine from the disc's centre, and e.x, e.y are the disc
        // coordinates in Moon radii.
        const EyePoint e = turn_point(turn, p[0], p[1], p[2]);
        const Tint tint = shadow_tint(look.shadow, e.x, e.y);
        float* out = &rgba[v * 4];
        out[0] = look.base * tint.r;
        out[1] = look.base * tint.g;
        out[2] = look.base * tint.b;
        out[3] = look.fade_limb ? static_cast<float>(limb_alpha(e.z)) : 1.0f;
    }
}
