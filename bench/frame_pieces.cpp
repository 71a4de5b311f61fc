/*
 * Holds the helpers both frame benches share: the median and mean of timed samples, the steady
 * clock that timed reads, and light_now, which turns gAlmanac's Sun and Moon places into gLight
 * for the Moon's drawing.
 */
#include "frame_pieces.h"

#include "ephemeris.h"
#include "scene_state.h"

#include <algorithm>
#include <chrono>

// Takes the upper of the two middle values for an even count: four samples give index 2. An empty
// run gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

double steady_ms() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

GLfloat gLight[4];

void light_now() {
    const Almanac& a = gAlmanac;
    const Vector3 light =
        light_direction(a.sun_azimuth, a.sun_altitude, a.moon_azimuth, a.moon_altitude);
    gLight[0] = static_cast<GLfloat>(light.x);
    gLight[1] = static_cast<GLfloat>(light.y);
    gLight[2] = static_cast<GLfloat>(light.z);
    gLight[3] = 1.0f;
}
