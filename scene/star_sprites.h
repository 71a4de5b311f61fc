// The stars kept as sprites, before OpenGL: each star drawn once at full brightness, in two
// layers (its rays, then its core, which blends over them), is read back into an atlas and
// shown every frame as two quads at its brightness. Portable, so the boxes and the reading
// back are tested natively; the scene draws, reads and shows the sprites.
#pragma once

#include "scene_rules.h"

#include <vector>

// The window pixels a star's sprite holds: every pixel its longest ray can reach, with
// two to spare; to_x and to_y are pixels per scene unit, (vx, vy) the viewport's lower left
// corner.
struct StarBox {
    int x, y, width, height;
};
StarBox star_box(const StarField& field, int i, double to_x, double to_y, int vx, int vy);

// The part of box inside the viewport (x, y, width, height); width 0 when none is.
StarBox clipped_box(const StarBox& box, const int viewport[4]);
// The smallest box around the pixels whose alpha is not 0 in a width x height RGBA image,
// relative to its lower left corner; width 0 when there are none.
StarBox drawn_box(const unsigned char* rgba, int width, int height);

// Sorts the boxes into rounds in which none overlaps another: each round is drawn and read
// back at once. Returns the round of each box.
std::vector<int> rounds_apart(const std::vector<StarBox>& boxes);

// A layer of a star's sprite from its pixels drawn over black and over white (RGB rows):
// its colour, and alpha 255 wherever it drew, which the background did not change (a ray's
// tip may be black), else 0.
void sprite_from_pixels(const unsigned char* over_black, const unsigned char* over_white,
                        int pixels, unsigned char* rgba);
