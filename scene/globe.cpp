// The Moon globe: a textured sphere lit from the Sun's direction as the observer sees
// it, so the lit part and the terminator's tilt are the real ones; in full screen a
// faint glow ring around the limb.
//
// Both spheres keep their size for the whole run, so each is tessellated once into a
// display list: the same vertices every frame at a fraction of the cost.
#include "scene_state.h"

#include <cmath>

namespace {

const GLfloat kMoonColour[4] = {0.9978f, 0.9978f, 0.9978f, 1.0f};
const GLfloat kMoonAmbient[4] = {0.08f, 0.08f, 0.08f, 1.0f};

// The sphere from the scene's quadric, out of the display list made on its first call
// (or drawn directly when no list can be made).
void compiled_sphere(GLuint& list, double radius, int slices, int stacks) {
    if (list == 0) {
        list = glGenLists(1);
        if (list == 0) {
            gluSphere(gScene.pQuadric, radius, slices, stacks);
            return;
        }
        glNewList(list, GL_COMPILE);
        gluSphere(gScene.pQuadric, radius, slices, stacks);
        glEndList();
    }
    glCallList(list);
}

// Only the ring's stacks near its equator carry any alpha; the others would blend nothing
// over the whole disc. Planes across the first stack beyond each end of the span keep the
// span's triangles whole and cut away everything else.
void draw_ring(double radius) {
    const StackSpan span = gScene.ringStacks;
    if (span.first > span.last) return;  // nothing of it can show
    const double pi = 3.14159265358979323846;
    GLenum planes[2];
    int used = 0;
    if (span.first > 0) {
        const double z = radius * std::cos(pi * (span.first - 0.5) / kRingStacks);
        const GLdouble keep_below[4] = {0.0, 0.0, -1.0, z};
        glClipPlane(GL_CLIP_PLANE0, keep_below);
        planes[used++] = GL_CLIP_PLANE0;
    }
    if (span.last < kRingStacks - 1) {
        const double z = radius * std::cos(pi * (span.last + 1.5) / kRingStacks);
        const GLdouble keep_above[4] = {0.0, 0.0, 1.0, -z};
        glClipPlane(GL_CLIP_PLANE1, keep_above);
        planes[used++] = GL_CLIP_PLANE1;
    }
    for (int i = 0; i < used; ++i) glEnable(planes[i]);
    compiled_sphere(gScene.uRingList, radius, kRingSlices, kRingStacks);
    for (int i = 0; i < used; ++i) glDisable(planes[i]);
}

}  // namespace

void setup_light() {
    const GLfloat specular[4] = {0.0099f, 0.0099f, 0.00099f, 1.0f};
    const GLfloat diffuse[4] = {0.99f, 0.99f, 0.99f, 1.0f};
    const GLfloat position[4] = {-1e9f, 1e9f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void draw_moon(const GLfloat light_position[4], double north_turn) {
    SceneState& s = gScene;
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    if (!s.bTextureRead) glDisable(GL_TEXTURE_2D);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kMoonAmbient);
    // The model-view matrix is still the identity: the light sits in eye space.
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glColor4fv(kMoonColour);

    glTranslated(s.dSceneWidth / 2, s.dSceneHeight / 2, 2.0);
    const double radius = s.dMoonScale * s.dExtentMin * 0.45;
    // Where the near side is opaque (all of it untextured; with a whole 2:1 texture, its limb
    // mask is 255 up to about 70 degrees from the centre) nothing behind it shows, so the far
    // side's cap beyond 60 degrees from its centre, which lies behind that part, is cut away.
    const bool opaque_middle =
        s.iMoonPixels == 0 ||
        (s.iMoonPixels == s.iMoonWidth * s.iMoonHeight && s.iMoonWidth == 2 * s.iMoonHeight);
    if (opaque_middle) {
        const GLdouble keep_front[4] = {0.0, 0.0, 1.0, 0.5 * radius};
        glClipPlane(GL_CLIP_PLANE2, keep_front);
        glEnable(GL_CLIP_PLANE2);
    }
    // The textured face turns about the line of sight so that lunar north points where
    // the observer sees it; the light stays. Untextured or in the preview the turn would
    // show nothing, so it is left out there.
    const bool turned = !s.bPreview && s.iMoonPixels > 0;
    glPushMatrix();
    if (turned) glRotated(north_turn, 0.0, 0.0, 1.0);
    // North up, the near side's centre (texture column 0.25) facing the viewer.
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glRotated(90.0, 0.0, 0.0, 1.0);

    if (s.iMoonPixels > 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, s.auTextures[0]);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (s.bPreview) {
        compiled_sphere(s.uMoonList, radius, 64, 32);
    } else if (s.iMoonPixels > 0) {
        compiled_sphere(s.uMoonList, radius, 128, 64);
    } else {
        compiled_sphere(s.uMoonList, radius, 256, 128);  // no texture detail hides the facets
    }
    glDisable(GL_CLIP_PLANE2);
    glPopMatrix();
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glRotated(90.0, 0.0, 0.0, 1.0);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s.auTextures[1]);
    if (!s.bPreview) {
        // The ring's equator lies along the Moon's silhouette.
        glPushMatrix();
        glRotated(90.0, 0.0, 1.0, 0.0);
        draw_ring(s.dMoonScale * s.dExtentMin * 0.46);
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}
