#pragma once

#include <map>
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/render/graphics_quality.h"

namespace convoy {

class Camera;
class Engine;
class SceneObject;

// The camera the scene is drawn from: the first Camera, in scene order, that is enabled on
// an active object; null when there is none.
[[nodiscard]] Camera* active_camera(const Engine& engine);

// The object's world matrix: its own and its ancestors' position, rotation and scale.
[[nodiscard]] glm::mat4 world_matrix_of(const SceneObject& object);

// The view and projection of the drawn frame (left-handed world: +X right, +Y up, +Z
// forward): from the active camera, or from a default view of the origin without one.
struct ViewSetup {
    glm::mat4 view{1.0F};
    glm::mat4 projection{1.0F};
    glm::vec3 eye{0.0F};
};
[[nodiscard]] ViewSetup view_setup(const Engine& engine, float aspect);

// Draws the 3D scene (every enabled Renderer on an active object, see renderer.h for the
// meshes, and the land and scenery of world_renderer.h) under a sky, with a sun, its shadows
// at high quality, sky light and distance fog, into the current OpenGL 3.3 framebuffer.
// Needs a current context for its whole life.
class SceneRenderer {
public:
    explicit SceneRenderer(QualityChoice quality = QualityChoice::kAuto);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // False when the shaders did not build (error() says why); draw() then only clears.
    [[nodiscard]] bool ready() const;
    [[nodiscard]] const std::string& error() const;

    // Draws a frame of `drawable` pixels; `seconds` drives the water and fire motion.
    void draw(const Engine& engine, glm::ivec2 drawable, double seconds);
    // The object-id pass: the frame of `drawable` pixels as draw() makes it (same view, draw
    // order, depth test and offsets), each drawn part in a colour of its own, in a frame
    // buffer of its own, and counted: the pixels that each object's Renderer covers, by
    // SceneObject::id(); an object that covers none is absent. A translucent part counts
    // where it passes the depth test (it is seen there, blended).
    [[nodiscard]] std::map<unsigned long long, int> covered_pixels(const Engine& engine, glm::ivec2 drawable);

    // True when the last frame drew a level's land.
    [[nodiscard]] bool drew_land() const;
    // The quality the next frame is drawn at.
    [[nodiscard]] GraphicsQuality quality() const;
    // Notes how long the last whole frame took (seconds of wall time, the wait for the next
    // frame left out); frames that drew a level's land count towards the automatic choice.
    // True when that choice has just dropped to low.
    bool note_frame(double seconds);
    // The mean frame time (seconds) that made the automatic choice drop to low; 0 before.
    [[nodiscard]] double slow_frame_seconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace convoy
