// Hands the scene's three textures to OpenGL: the Moon, the glow ring (full screen)
// and the flare glow, each level 0 only, RGBA, with linear filters.
#include "scene_state.h"
#include "texture_image.h"

namespace {

void upload(GLuint name, int width, int height, const std::vector<unsigned char>& rgba) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
}

}  // namespace

void build_textures() {
    SceneState& s = gScene;
    glGenTextures(3, s.auTextures);
    ++s.uSceneGeneration;  // the Moon's kept image shows the old textures

    TextureImages images;
    build_texture_images(s.szTexturePath[s.bPreview ? 1 : 0], s.bPreview != 0, images);
    s.bTextureRead = images.bTextureRead;
    s.iMoonPixels = images.iMoonPixels;
    s.iMoonWidth = images.iMoonWidth;
    s.iMoonHeight = images.iMoonHeight;

    // A Moon without pixels is drawn untextured and never uploaded.
    if (s.iMoonPixels > 0) upload(s.auTextures[0], s.iMoonWidth, s.iMoonHeight, images.aMoon);
    if (!s.bPreview) upload(s.auTextures[1], images.iRingWidth, images.iRingHeight, images.aRing);
    s.ringStacks = stacks_with_alpha(make_ring_alpha(images.iRingHeight), kRingStacks);
    upload(s.auTextures[2], kGlowWidth, kGlowHeight, images.aGlow);
}
