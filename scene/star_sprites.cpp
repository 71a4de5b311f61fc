// The stars kept as sprites: their boxes and their pixels.
#include "star_sprites.h"

#include <algorithm>
#include <cmath>

StarBox star_box(const StarField& f, int i, double to_x, double to_y, int vx, int vy) {
    // No ray reaches further than the star's size: the long cross up and down, the
    // 22-degree crosses of the preview.
    const double x = vx + f.adStarX[i] * to_x, y = vy + f.adStarY[i] * to_y;
    // A star of size 3 at 2 pixels a unit gives rx 8; centred at x 20 it spans floor(12) to
    // ceil(28), so x0 is 12 and width 16.
    const double rx = f.adStarSize[i] * to_x + 2.0, ry = f.adStarSize[i] * to_y + 2.0;
    const int x0 = static_cast<int>(std::floor(x - rx)), y0 = static_cast<int>(std::floor(y - ry));
    return {x0, y0, static_cast<int>(std::ceil(x + rx)) - x0,
            static_cast<int>(std::ceil(y + ry)) - y0};
}

StarBox clipped_box(const StarBox& box, const int viewport[4]) {
    const int x0 = std::max(box.x, viewport[0]), y0 = std::max(box.y, viewport[1]);
    const int x1 = std::min(box.x + box.width, viewport[0] + viewport[2]);
    const int y1 = std::min(box.y + box.height, viewport[1] + viewport[3]);
    // With no overlap the clamped corner is kept with zero size, so callers need only test width.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

StarBox drawn_box(const unsigned char* rgba, int width, int height) {
    // The bounds start inverted so the first opaque pixel sets all four; x1 still -1 afterwards
    // means no pixel had alpha.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0, 0, 0};
    // The bounds are inclusive, hence the +1: a single pixel at (5, 7) gives {5, 7, 1, 1}.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::vector<int> rounds_apart(const std::vector<StarBox>& boxes) {
    std::vector<int> round(boxes.size(), 0);
    const auto overlap = [](const StarBox& a, const StarBox& b) {
        // Edges are half-open, so boxes that only touch along an edge do not overlap.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Each box takes the lowest round in which no earlier box overlaps it; a round above all
        // earlier ones is always free, so the loop ends. If A overlaps B and C overlaps neither,
        // the rounds are 0, 1, 0.
        for (int r = 0;; ++r) {
            bool free = true;
            for (std::size_t j = 0; j < i && free; ++j)
                free = !(round[j] == r && overlap(boxes[i], boxes[j]));
            if (free) {
                round[i] = r;
                break;
            }
        }
    }
    return round;
}

void sprite_from_pixels(const unsigned char* over_black, const unsigned char* over_white,
                        int pixels, unsigned char* rgba) {
    for (int p = 0; p < pixels; ++p) {
        const unsigned char* b = over_black + p * 3;
        const unsigned char* w = over_white + p * 3;
        // An opaque pixel reads the same over black and over white; any difference means the
        // background showed through.
        const bool drawn = b[0] == w[0] && b[1] == w[1] && b[2] == w[2];
        for (int c = 0; c < 3; ++c) rgba[p * 4 + c] = drawn ? b[c] : 0;
        rgba[p * 4 + 3] = drawn ? 255 : 0;
    }
}
