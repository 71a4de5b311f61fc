// The Moon's disc kept as an image between redraws, before OpenGL: when the image is made
// again, the window rectangle it holds, how it is made from two drawings of the globe, and
// how the globe's triangles fall on the terminator. Portable, so the rules are tested
// natively; the scene draws, reads back and shows the image. Window pixels count from the
// lower left corner, as OpenGL's do.
#pragma once

#include "globe_view.h"

#include <vector>

// Everything the Moon's picture is made from. Two looks that are equal give the same pixels.
struct MoonLook {
    float light[3];       // the light's direction as OpenGL is given it
    Turn3 turn;           // the globe's turn (north, libration)
    double size_scale;    // the globe's size against the mean distance's (moon_size_scale)
    double radius_px;     // its radius in window pixels (the larger scale where they differ)
    double earthlight;    // the night side's light (earthshine_level)
    ShadowDisc shadow;    // the Earth's shadow; all 0 outside an eclipse
    int viewport[4];      // x, y, width, height in the window
    unsigned generation;  // the scene's textures and settings; changes when they are made again
};

// Why the kept image is made again; kNone keeps it.
enum class MoonRedraw {
    kNone,
    kFirst,
    kLight,
    kTurn,
    kSize,
    kEarthlight,
    kShadow,
    kViewport,
    kScene,
    kAge
};
const char* moon_redraw_name(MoonRedraw reason);

// The oldest a kept image may be shown.
constexpr double kMoonImageMaxAgeMs = 60000.0;

// Whether the image made from `kept` at `made_ms` is made again for the look `now` at
// `now_ms`. The light's direction or the face's turn moved by 0.5 / R radians (R the disc's
// radius in pixels), the size by half a pixel, the shadow's edge or centre by half a pixel,
// the earthlight by half a level; the viewport or the generation changed; or it is a minute
// old (a clock that went backwards counts as that too).
MoonRedraw moon_redraw_due(bool have_kept, const MoonLook& kept, double made_ms,
                           const MoonLook& now, double now_ms);

// The angle in radians between two directions, and of the turn that takes a to b.
double angle_between(const float a[3], const float b[3]);
double turn_angle(const Turn3& a, const Turn3& b);

// Triangles sorted by the terminator's plane through the centre, light the direction to the
// light in eye space: wholly on the day side, wholly on the night side, or across the plane
// (or too near it to tell), which are drawn in both passes, each clipped to its side.
struct TerminatorSplit {
    std::vector<unsigned> day, night, across;
};
void split_by_terminator(const std::vector<float>& points, const std::vector<unsigned>& triangles,
                         const Turn3& turn, const float light[3], TerminatorSplit& out);

// The image of the disc, premultiplied: the globe drawn once over black and once over
// white (RGB rows of the same pixels). Each pixel's colour is what the globe adds over
// black; its alpha, the share of the background that shows through (0 where the globe is
// opaque, 255 where it is not there), is what white gains over black. Blended with
// (1, alpha) the image gives back the globe over any background.
void premultiplied_image(const unsigned char* over_black, const unsigned char* over_white,
                         int pixels, unsigned char* rgba);

// How far out from (cx, cy) the image is opaque: the largest share of the ellipse of radii
// rx, ry (pixels) inside which every pixel's centre has alpha 0. Pixel (i, j) of the
// width x height RGBA image has its centre at (i + 0.5, j + 0.5).
double opaque_share(const unsigned char* rgba, int width, int height, double cx, double cy,
                    double rx, double ry);

// The polygons the image is shown on have kKeptSides corners: one inside the opaque part,
// one around the whole disc.
constexpr int kKeptSides = 64;

// The window rectangle the image holds: every pixel whose centre the polygon it is shown
// on, rx by ry pixels around the centre (cx, cy), can cover, with a pixel to spare. Empty
// (width 0) when that leaves the viewport.
struct PixelRect {
    int x, y, width, height;
};
PixelRect kept_rect(double cx, double cy, double rx, double ry, const int viewport[4]);
// The smallest power of two at least n (1 for n below 1).
int power_of_two_at_least(int n);
