#include "platform/render/sky_pass.h"

#include <string>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/shaders/glsl.h"
#include "platform/render/world_renderer_impl.h"
#include "platform/world/terrain.h"

namespace convoy {

#ifdef CONVOY_GLES
namespace {

// GLSL ES has no clip distances: the sky's vertex shader hands its one on to the fragment
// shader instead, whose main (renamed) runs only for the pixels that clipping would keep.
constexpr const char* kClipVertex =
    "out float v_clip_distance[1];\n#define gl_ClipDistance v_clip_distance\n";
constexpr const char* kClipFragment = "in float v_clip_distance[1];\n#define main sky_main\n";
constexpr const char* kClipFragmentMain =
    "#undef main\nvoid main() {\n    if (v_clip_distance[0] < 0.0) {\n        discard;\n    }\n"
    "    sky_main();\n}\n";

}  // namespace
#endif

// The view ray is worked out at the corners and interpolated (sky_vertex): the direction
// (before normalising) is linear across the screen, and the per-pixel work stays small.
SkyPass::SkyPass(std::string& error)
#ifdef CONVOY_GLES
    : program_(gl::build_program(
          {glsl::kVersion, kClipVertex, glsl::kSkyVertex},
          {glsl::kVersion, "#define CLOUDS 1\n", kClipFragment, glsl::kSkyFragment, kClipFragmentMain},
          error)),
      cloudless_program_(
          gl::build_program({glsl::kVersion, kClipVertex, glsl::kSkyVertex},
                            {glsl::kVersion, kClipFragment, glsl::kSkyFragment, kClipFragmentMain}, error)) {
#else
    : program_(gl::build_program({glsl::kVersion, glsl::kSkyVertex},
                                 {glsl::kVersion, "#define CLOUDS 1\n", glsl::kSkyFragment}, error)),
      cloudless_program_(gl::build_program({glsl::kVersion, glsl::kSkyVertex},
                                           {glsl::kVersion, glsl::kSkyFragment}, error)) {
#endif
    glGenVertexArrays(1, &vao_);
    cloud_texture_ = world_draw::make_texture(world_draw::noise_texture(256, 4, 5, 91U), 256);
}

SkyPass::~SkyPass() {
    glDeleteTextures(1, &cloud_texture_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
    glDeleteProgram(cloudless_program_);
}

bool SkyPass::ready() const {
    return program_ != 0 && cloudless_program_ != 0;
}

void SkyPass::draw(const glm::mat4& view_projection, glm::vec3 eye, glm::vec3 sun, const WorldLook& look,
                   float time, bool clouds) const {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    const GLuint sky = clouds ? program_ : cloudless_program_;
    glUseProgram(sky);
    const glm::mat4 inverse = glm::inverse(view_projection);
    glUniformMatrix4fv(glGetUniformLocation(sky, "u_inverse_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(inverse));
    glUniform3fv(glGetUniformLocation(sky, "u_sky_eye"), 1, glm::value_ptr(eye));
    glUniform3fv(glGetUniformLocation(sky, "u_sky_sun"), 1, glm::value_ptr(sun));
    glUniform3fv(glGetUniformLocation(sky, "u_sky_haze"), 1, glm::value_ptr(look.haze));
    glUniform3fv(glGetUniformLocation(sky, "u_zenith"), 1, glm::value_ptr(look.sky_zenith));
    glUniform1f(glGetUniformLocation(sky, "u_cloud_cover"), look.cloud_cover);
    glUniform1f(glGetUniformLocation(sky, "u_time"), time);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cloud_texture_);
    glUniform1i(glGetUniformLocation(sky, "u_clouds"), 0);
    glBindVertexArray(vao_);
#ifdef CONVOY_GLES
    glDrawArrays(GL_TRIANGLES, 0, 3);
#else
    glEnable(GL_CLIP_DISTANCE0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_CLIP_DISTANCE0);
#endif
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

}  // namespace convoy
