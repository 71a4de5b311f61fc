// The Moon as the observer sees it, before OpenGL: the globe's turn (the axis as seen and
// the libration), its size from its distance, the limb's fade, the earthlight on the night
// side and the Earth's shadow in an eclipse. Portable, so the geometry is tested natively;
// the scene hands the results to OpenGL as they are.
//
// Eye space: x right, y up (towards the observer's zenith), z towards the viewer; the
// globe's centre at the origin. The sphere's own frame is the utility library's: its
// polar axis +z (north, texture row t = 1), longitude 0 (texture column s = 0.25) along -x.
#pragma once

#include <vector>

struct Turn3 {
    double m[3][3];  // eye = m * own
};

// The globe's turn: the near side's centre towards the viewer and north up, then the
// sub-observer point (selenographic longitude l, latitude b, degrees) brought to the centre
// of the disc, then lunar north turned counter-clockwise from screen-up by north_turn.
Turn3 globe_turn(double north_turn, double libration_lon, double libration_lat);

struct EyePoint {
    double x, y, z;  // in the globe's radii; z > 0 on the visible side
};
EyePoint turn_point(const Turn3& turn, double x, double y, double z);
// A selenographic place (east longitude, latitude, degrees) in eye space.
EyePoint selenographic_in_eye(const Turn3& turn, double longitude, double latitude);

// The limb's translucency, 0..1, from the cosine of a surface point's angle to the centre
// of the visible disc: opaque up to 72 degrees, then a ramp down to 0.25 at the limb.
double limb_alpha(double cos_from_centre);

// The globe's size on screen against its size at the mean distance (31.09 arcminutes);
// 1 for a diameter that is not a positive number.
constexpr double kMeanMoonDiameterArcmin = 31.09;
double moon_size_scale(double diameter_arcmin);

// The earthlight's strength on the night side for the Earth's lit fraction seen from the
// Moon: kEarthshine x the fraction. It multiplies the texture and the cosine towards the
// viewer, so that at a three-day crescent the dark maria stand some 15 levels over the sky.
constexpr double kEarthshine = 0.40;
double earthshine_level(double earth_lit_fraction);

// The Earth's shadow where a point of the disc lies (x, y in the Moon's radii, eye space):
// white outside the penumbra, dimmed with the depth into it, dark copper-red in the umbra.
struct ShadowDisc {
    double offset;    // the shadow's centre from the disc's centre, Moon radii
    double turn;      // its direction, degrees counter-clockwise from screen-up
    double umbra;     // radii, Moon radii; umbra 0 and penumbra 0: no eclipse
    double penumbra;
};
struct Tint {
    float r, g, b;
};
constexpr Tint kUmbraTint = {0.32f, 0.11f, 0.05f};
Tint shadow_tint(const ShadowDisc& shadow, double x, double y);

// A sphere of unit radius as the utility library makes it (slices around the polar axis,
// stacks from the +z pole), each vertex once: (slices + 1) x (stacks + 1) vertices, the
// seam's column twice with s = 0 and s = 1; triangles wound counter-clockwise from outside.
struct SphereMesh {
    int slices = 0, stacks = 0;
    std::vector<float> points;     // x, y, z per vertex: also the normal
    std::vector<float> texcoords;  // s, t per vertex
    std::vector<unsigned> triangles;
};
SphereMesh make_sphere_mesh(int slices, int stacks);

// The per-vertex colours of the globe (RGBA): base times the shadow's tint, alpha the
// limb's fade (or 1 for an opaque globe). Resized to the mesh.
struct GlobeLook {
    float base;          // the Moon's colour, grey
    bool fade_limb;      // false: opaque everywhere (no texture)
    ShadowDisc shadow;
};
void globe_colours(const SphereMesh& mesh, const Turn3& turn, const GlobeLook& look,
                   std::vector<float>& rgba);
