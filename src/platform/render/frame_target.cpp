#include "platform/render/frame_target.h"

#include "platform/render/gl_api.h"

namespace convoy {

bool FrameTarget::make(glm::ivec2 wanted) {
    release();
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindTexture(GL_TEXTURE_2D, colour);
#ifdef CONVOY_GLES
    // ES has no BGRA; the texture is only drawn into and sampled, so its byte order is unseen.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, wanted.x, wanted.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    // An unsized format given BGRA bytes: Mesa then stores it as BGRA (RGBA8 it stores as
    // RGBA, which its fast path does not read).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, wanted.x, wanted.y, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
#endif
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, wanted.x, wanted.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        release();
        return false;
    }
    size = wanted;
    return true;
}

void FrameTarget::release() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    fbo = colour = depth = 0;
    size = glm::ivec2{0};
}

}  // namespace convoy
