// The star field: twinkling stars with crossed rays and one flare that swells and
// fades at a new place every cycle. The stars are drawn once at full brightness and kept
// as sprites (star_sprites.h), shown every frame at their brightness; where no sprites
// can be kept they are drawn as always, and so is the flare.
#include "scene_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {

constexpr int kStarCount = 100;
constexpr int kFlareCount = 1;

void ray(double x, double y, const GLfloat tip[4], const GLfloat centre[4]) {
    glColor4fv(tip);
    glVertex2d(x, y);
    glColor4fv(centre);
    glVertex2d(0.0, 0.0);
}

// Four rays from the centre: left, right, up and down.
void cross(double lx, double ly, const GLfloat tip[4], const GLfloat centre[4]) {
    glBegin(GL_LINES);
    ray(-lx, 0.0, tip, centre);
    ray(lx, 0.0, tip, centre);
    ray(0.0, ly, tip, centre);
    ray(0.0, -ly, tip, centre);
    glEnd();
}

void rotated_cross(double angle, double lx, double ly, const GLfloat tip[4],
                   const GLfloat centre[4]) {
    glPushMatrix();
    glRotated(angle, 0.0, 0.0, 1.0);
    cross(lx, ly, tip, centre);
    glPopMatrix();
}

// Pushes the matrix, sets the blended, colour-material state the rays draw with, and
// moves to the star's place and angle.
void begin_rays(const GLfloat centre[4], const GLfloat ambient[4], double x, double y, double z,
                double angle) {
    glPushMatrix();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    glColor4fv(centre);
    glLineWidth(1.0f);
    glTranslated(x, y, z);
    glRotated(angle, 0.0, 0.0, 1.0);
}

// A ray fades from white at the centre to the sky's colour at its tip, both with the
// star's brightness as alpha.
struct RayColours {
    GLfloat tip[4];
    GLfloat centre[4];
};

RayColours ray_colours(double brightness) {
    const GLfloat alpha = static_cast<GLfloat>(brightness);
    const GLfloat* sky = kSkyColour;
    return {{sky[0], sky[1], sky[2], alpha}, {1.0f, 1.0f, 1.0f, alpha}};
}

// A filled 16 x 16 sphere of the given radius from a display list made on first use.
void sphere_list(double radius) {
    std::vector<CachedSphere>& cache = gScene.aSphereCache;
    for (const CachedSphere& cached : cache) {
        if (cached.radius == radius) {
            glCallList(cached.list);
            return;
        }
    }
    const GLuint list = glGenLists(1);
    if (list == 0) return;
    cache.insert(cache.begin(), CachedSphere{radius, list});
    GLUquadricObj* quadric = gluNewQuadric();
    if (quadric == nullptr) return;
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    gluSphere(quadric, radius, 16, 16);
    glEndList();
    gluDeleteQuadric(quadric);
}

// What of a star is drawn: the whole of it; its rays with the core's depth alone (the
// core hides the later rays where it covers them); its core alone.
enum StarParts { kWholeStar, kStarRays, kStarCore };

void draw_star(double x, double y, double size, double angle, double brightness,
               StarParts parts = kWholeStar) {
    const SceneState& s = gScene;
    const RayColours colours = ray_colours(brightness);
    const GLfloat* tip = colours.tip;
    const GLfloat* centre = colours.centre;
    const GLfloat ray_ambient[4] = {0.6f, 0.6f, 1.0f, 1.0f};
    const GLfloat core_ambient[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    const GLfloat core_light[4] = {1000.0f, 1000.0f, 1000.0f, 1.0f};

    const bool rays = parts != kStarCore;
    begin_rays(centre, ray_ambient, x, y, -200.0, angle);
    double lx = 2.0 * size, ly = 2.0 * size;
    if (!s.bPreview) {
        if (rays) cross(0.4 * lx, 0.5 * ly, tip, centre);  // the long cross
        lx *= 0.5;
        ly *= 0.5;
        if (rays) rotated_cross(45.0, 0.5 * lx, 0.5 * ly, tip, centre);
    }

    glPushMatrix();
    glTranslated(0.0, 0.0, 20.0);
    glLightfv(GL_LIGHT0, GL_POSITION, core_light);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, core_ambient);
    glColor4fv(centre);
    if (parts == kStarRays) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    sphere_list(lx < 3.0 ? 0.1 * lx : 0.3);
    if (parts == kStarRays) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPopMatrix();

    if (rays) {
        rotated_cross(22.0, 0.5 * lx, 0.5 * ly, tip, centre);
        rotated_cross(-22.0, 0.5 * lx, 0.5 * ly, tip, centre);
    }

    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

// A sphere of that radius with as many slices as stacks (4 or 16), from a display list of
// the unit sphere made on its first use (or drawn directly when no list can be made).
void unit_sphere(GLUquadricObj* quadric, double radius, int slices) {
    GLuint& list = gScene.auFlareSpheres[slices == 4 ? 0 : 1];
    if (list == 0) {
        list = glGenLists(1);
        if (list == 0) {
            gluSphere(quadric, radius, slices, slices);
            return;
        }
        glNewList(list, GL_COMPILE);
        gluSphere(quadric, 1.0, slices, slices);
        glEndList();
    }
    glPushMatrix();
    glScaled(radius, radius, radius);
    glCallList(list);
    glPopMatrix();
}

void draw_flare(GLUquadricObj* quadric, double x, double y, double size, double angle,
                double brightness) {
    const RayColours colours = ray_colours(brightness);
    const GLfloat* tip = colours.tip;
    const GLfloat* centre = colours.centre;
    const GLfloat ambient[4] = {0.6f, 0.6f, 1.0f, 1.0f};

    begin_rays(centre, ambient, x, y, -190.0, angle);
    const double l = 2.0 * size;
    cross(0.4 * l, 0.5 * l, tip, centre);  // the long cross
    const double lp = l * 0.3333333333333333;
    rotated_cross(45.0, 0.5 * lp, 0.5 * lp, tip, centre);

    glPushMatrix();
    glTranslated(0.0, 0.0, 20.0);
    glColor4fv(centre);
    // Each sphere's far half never passed the depth test behind its near half: it is not
    // drawn at all. With the stars kept as sprites, the spheres of unit radius are compiled
    // once and scaled; only the ambient light reaches the flare, so their scaled normals
    // change nothing.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (gScene.starSprites.usable)
        unit_sphere(quadric, 0.05 * lp, 4);
    else
        gluSphere(quadric, 0.05 * lp, 4, 4);
    glEnable(GL_TEXTURE_2D);  // the flare-glow texture is bound: faint shells
    if (gScene.starSprites.usable) {
        // Sixteen slices and stacks, as the smallest shell always had, are enough for the
        // larger ones too: the glow fades to nothing at their outlines.
        for (double shell : {0.2, 0.65, 0.75, 1.0}) unit_sphere(quadric, shell * lp, 16);
    } else {
        // Where nothing is kept the flare is drawn as it always was.
        gluSphere(quadric, 0.2 * lp, 16, 16);
        gluSphere(quadric, 0.65 * lp, 32, 32);
        gluSphere(quadric, 0.75 * lp, 32, 32);
        gluSphere(quadric, lp, 32, 32);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glPopMatrix();

    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

// The stars kept as sprites, each at its brightness: a quad for its rays and one for its
// core, their pixels where the star drew none discarded, so that they leave even the depth
// as it was.
void draw_sprites(StarSprites& k) {
    const StarField& f = gScene.stars;
    for (std::size_t q = 0; q < k.quadStar.size(); ++q) {
        const double b = std::fmin(1.0, std::fmax(0.0, f.adStarBrightness[k.quadStar[q]]));
        const unsigned char alpha = static_cast<unsigned char>(std::lround(b * 255.0));
        for (int corner = 0; corner < 4; ++corner) k.colours[(q * 4 + corner) * 4 + 3] = alpha;
    }
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, k.texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, k.points.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, k.colours.data());
    glTexCoordPointer(2, GL_FLOAT, 0, k.texcoords.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(k.quadStar.size() * 4));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
}

void draw_star_field() {
    SceneState& s = gScene;
    StarField& f = s.stars;
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    if (s.starSprites.usable) {
        draw_sprites(s.starSprites);
        for (int i : s.starSprites.live)
            draw_star(f.adStarX[i], f.adStarY[i], f.adStarSize[i], f.adStarAngle[i],
                      f.adStarBrightness[i]);
    } else {
        const int shown = s.bPreview ? f.iStarCount / 5 : f.iStarCount;
        for (int i = 0; i < shown; ++i) {
            draw_star(f.adStarX[i], f.adStarY[i], f.adStarSize[i], f.adStarAngle[i],
                      f.adStarBrightness[i]);
        }
    }
    glBindTexture(GL_TEXTURE_2D, s.auTextures[2]);
    // Between showings the flare is too faint to change a pixel by a level (and whatever
    // depth it writes hides nothing drawn after it): it is left out.
    if (std::lround(f.dFlareBrightness * 255.0) == 0) {
        glPopMatrix();
        return;
    }
    for (int j = 0; j < f.iFlareCount; ++j) {
        glDisable(GL_LIGHT0);
        draw_flare(s.pQuadric, f.adStarX[f.iStarCount + j], f.adStarY[f.iStarCount + j],
                   f.dFlareSize, 0.0, f.dFlareBrightness);
        glEnable(GL_LIGHT0);
    }
    glPopMatrix();
}

// Where and how large the stars shown are: x, y, size and angle of each.
std::vector<double> shown_field() {
    const SceneState& s = gScene;
    const StarField& f = s.stars;
    std::vector<double> field;
    const int shown = s.bPreview ? f.iStarCount / 5 : f.iStarCount;
    for (int i = 0; i < shown; ++i)
        field.insert(field.end(), {f.adStarX[i], f.adStarY[i], f.adStarSize[i], f.adStarAngle[i]});
    return field;
}

// Whether the stars shown are still where `kept` (shown_field's) has them; every frame asks,
// so nothing is copied.
bool same_field(const std::vector<double>& kept) {
    const SceneState& s = gScene;
    const StarField& f = s.stars;
    const int shown = s.bPreview ? f.iStarCount / 5 : f.iStarCount;
    if (kept.size() != 4 * static_cast<std::size_t>(shown)) return false;
    for (int i = 0; i < shown; ++i) {
        const double* k = &kept[4 * static_cast<std::size_t>(i)];
        if (k[0] != f.adStarX[i] || k[1] != f.adStarY[i] || k[2] != f.adStarSize[i] ||
            k[3] != f.adStarAngle[i])
            return false;
    }
    return true;
}

// Draws the stars at full brightness over black and over white, a round of stars that do
// not overlap at a time and a layer at a time, and reads each back into its cell of the
// atlas. Where the field repeats beside the viewport (several monitors), a star too near
// its edge for a whole box stays live; else what lies outside the viewport is never seen.
// False when no atlas can hold them.
bool make_sprites(StarSprites& k, const GLint vp[4], bool repeated) {
    SceneState& s = gScene;
    const StarField& f = s.stars;
    const double to_x = vp[2] / s.dSceneWidth, to_y = vp[3] / s.dSceneHeight;
    k.sprites.clear();
    k.live.clear();
    std::vector<StarBox> boxes;
    int cell = 1;
    const int shown = s.bPreview ? f.iStarCount / 5 : f.iStarCount;
    for (int i = 0; i < shown; ++i) {
        const StarBox whole = star_box(f, i, to_x, to_y, vp[0], vp[1]);
        const StarBox box = clipped_box(whole, vp);
        if (box.width == 0) continue;
        if (repeated && (box.width != whole.width || box.height != whole.height)) {
            k.live.push_back(i);
            continue;
        }
        boxes.push_back(box);
        k.sprites.push_back({i, box, {}, {}});
        cell = std::max({cell, box.width, box.height});
    }
    const int cells = 2 * static_cast<int>(k.sprites.size());
    int across = 1;
    while (across * across < cells) ++across;
    const int side = power_of_two_at_least(across * cell);
    if (!kept_image_fits(side)) return false;

    std::vector<unsigned char> atlas(static_cast<std::size_t>(side) * side * 4, 0);
    std::vector<std::vector<unsigned char>> over_black(k.sprites.size());
    std::vector<unsigned char> over_white, rgba;
    const std::vector<int> round = rounds_apart(boxes);
    const int rounds = round.empty() ? 0 : *std::max_element(round.begin(), round.end()) + 1;
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Lit as in a frame: light 0 on, the earthlight off. The normal the rays are lit with is
    // whatever was set last; a sphere always left one facing away from the stars' light, so
    // that the rays take the ambient light alone.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glNormal3f(0.0f, 0.0f, -1.0f);
    const StarParts layers[2] = {kStarRays, kStarCore};
    for (int r = 0; r < rounds; ++r) {
        for (int layer = 0; layer < 2; ++layer) {
            for (GLfloat background : {0.0f, 1.0f}) {
                glClearColor(background, background, background, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                for (std::size_t n = 0; n < k.sprites.size(); ++n)
                    if (round[n] == r) {
                        const int i = k.sprites[n].star;
                        draw_star(f.adStarX[i], f.adStarY[i], f.adStarSize[i], f.adStarAngle[i],
                                  1.0, layers[layer]);
                    }
                for (std::size_t n = 0; n < k.sprites.size(); ++n) {
                    if (round[n] != r) continue;
                    StarSprite& sprite = k.sprites[n];
                    const StarBox& box = sprite.box;
                    const std::size_t pixels = static_cast<std::size_t>(box.width) * box.height;
                    std::vector<unsigned char>& rgb =
                        background == 0.0f ? over_black[n] : over_white;
                    rgb.resize(pixels * 3);
                    glReadPixels(box.x, box.y, box.width, box.height, GL_RGB, GL_UNSIGNED_BYTE,
                                 rgb.data());
                    if (background == 0.0f) continue;
                    const int at = 2 * static_cast<int>(n) + layer;
                    sprite.cell[layer][0] = at % across * cell;
                    sprite.cell[layer][1] = at / across * cell;
                    rgba.resize(pixels * 4);
                    sprite_from_pixels(over_black[n].data(), over_white.data(),
                                       static_cast<int>(pixels), rgba.data());
                    sprite.drawn[layer] = drawn_box(rgba.data(), box.width, box.height);
                    for (int row = 0; row < box.height; ++row)
                        std::copy_n(
                            &rgba[static_cast<std::size_t>(row) * box.width * 4], box.width * 4,
                            &atlas[(static_cast<std::size_t>(sprite.cell[layer][1] + row) * side +
                                    sprite.cell[layer][0]) *
                                   4]);
                }
            }
        }
    }
    glPixelStorei(GL_PACK_ALIGNMENT, pack);

    if (k.texture == 0) glGenTextures(1, &k.texture);
    if (k.texture == 0) return false;
    glBindTexture(GL_TEXTURE_2D, k.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());

    // Up to two quads a star, rays then core, each around the pixels its layer drew (none
    // where it drew none), in scene units, at the depth of the rays and of the core.
    k.points.clear();
    k.texcoords.clear();
    k.quadStar.clear();
    for (const StarSprite& sprite : k.sprites) {
        for (int layer = 0; layer < 2; ++layer) {
            const StarBox& d = sprite.drawn[layer];
            if (d.width == 0) continue;
            k.quadStar.push_back(sprite.star);
            const int corners[4][2] = {{d.x, d.y},
                                       {d.x + d.width, d.y},
                                       {d.x + d.width, d.y + d.height},
                                       {d.x, d.y + d.height}};
            for (const auto& c : corners) {
                k.points.push_back(static_cast<float>((sprite.box.x + c[0] - vp[0]) / to_x));
                k.points.push_back(static_cast<float>((sprite.box.y + c[1] - vp[1]) / to_y));
                k.points.push_back(layer == 0 ? -200.0f : -180.0f);
                k.texcoords.push_back(static_cast<float>(sprite.cell[layer][0] + c[0]) / side);
                k.texcoords.push_back(static_cast<float>(sprite.cell[layer][1] + c[1]) / side);
            }
        }
    }
    k.colours.assign(k.quadStar.size() * 16, 255);
    return true;
}

}  // namespace

void setup_stars() {
    gScene.stars = make_star_field(kStarCount, kFlareCount, gScene.uStarSeed);
    scatter_stars(gScene.stars, gScene.dSceneWidth, gScene.dSceneHeight);
}

void star_tick() {
    if (gScene.stars.adStarX.empty()) return;
    advance_stars(gScene.stars, gScene.dSceneWidth, gScene.dSceneHeight);
}

void prepare_stars() {
    SceneState& s = gScene;
    StarSprites& k = s.starSprites;
    if (!s.bKeepImages || s.stars.adStarX.empty()) return;
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    if (k.decided && k.generation == s.uSceneGeneration && std::equal(vp, vp + 4, k.viewport) &&
        same_field(k.field))
        return;
    k.decided = true;
    k.generation = s.uSceneGeneration;
    std::copy(vp, vp + 4, k.viewport);
    k.field = shown_field();
    // The field repeats over a window wider than the viewport (draw_stars).
    const Viewport primary = s.pPlatform->primary_viewport();
    PixelSize client = {};
    const bool repeated =
        s.pPlatform->window_size(client) &&
        !(primary.x == 0 && primary.y == 0 && primary.cx == client.cx && primary.cy == client.cy);
    k.usable = make_sprites(k, vp, repeated);
}

void draw_stars() {
    // The next flare's place depends on the clock.
    gScene.stars.random.uState = static_cast<std::uint32_t>(std::time(nullptr));
    const Viewport vp = scene_platform().primary_viewport();
    PixelSize client = {};
    if (!scene_platform().window_size(client) ||
        (vp.x == 0 && vp.y == 0 && vp.cx == client.cx && vp.cy == client.cy)) {
        draw_star_field();
        return;
    }

    // The monitors beside the primary show the same sky: the star field repeats over
    // the whole window at the primary's scale.
    const double W = gScene.dSceneWidth, H = gScene.dSceneHeight;
    const SceneExtent e = client_extent_in_units(vp, client.cx, client.cy, W, H);
    glViewport(0, 0, client.cx, client.cy);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    load_scene_projection(e.dLeft, e.dRight, e.dBottom, e.dTop);
    glMatrixMode(GL_MODELVIEW);
    for (double y = std::floor(e.dBottom / H) * H; y < e.dTop; y += H) {
        for (double x = std::floor(e.dLeft / W) * W; x < e.dRight; x += W) {
            glPushMatrix();
            glTranslated(x, y, 0.0);
            draw_star_field();
            glPopMatrix();
        }
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(vp.x, vp.y, vp.cx, vp.cy);
}
