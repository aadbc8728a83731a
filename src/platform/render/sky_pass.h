#pragma once

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace convoy {

struct WorldLook;

// The sky behind the world: its gradient from the haze to the zenith, the sun's disc and glow
// and, optionally, the clouds drifting with time. Needs a current OpenGL 3.3 context for its
// whole life.
class SkyPass {
public:
    // Builds its programs, appending to `error` what did not build.
    explicit SkyPass(std::string& error);
    ~SkyPass();
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    [[nodiscard]] bool ready() const;
    // Draws the sky seen from `eye` through `view_projection` where nothing has been drawn yet
    // (depth test against the cleared far plane), lit by the sun in the direction `sun` (unit,
    // towards it); `time` (seconds) moves the clouds.
    void draw(const glm::mat4& view_projection, glm::vec3 eye, glm::vec3 sun, const WorldLook& look,
              float time, bool clouds) const;

private:
    unsigned program_ = 0;
    unsigned cloudless_program_ = 0;
    unsigned vao_ = 0;  // draws from vertex numbers alone
    unsigned cloud_texture_ = 0;
};

}  // namespace convoy
