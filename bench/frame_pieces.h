// What both frame benches share, the Windows saver's and the Linux program's: the figures
// of a run, a piece of the frame timed between two glFinish calls, and the light as the
// frame sets it up.
#pragma once

#include "scene_gl.h"

#include <vector>

double median(std::vector<double> values);
double mean(const std::vector<double>& values);
// Milliseconds of a steady clock.
double steady_ms();

// Runs piece between two glFinish calls and keeps its time.
template <typename Piece>
void timed(std::vector<double>& into, Piece piece) {
    glFinish();
    const double start = steady_ms();
    piece();
    glFinish();
    into.push_back(steady_ms() - start);
}

// The light's position as the frame hands it to the Moon, from gAlmanac; light_now sets it.
extern GLfloat gLight[4];
void light_now();
