#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace convoy {

class Engine;
struct WorldLook;

// The six planes of a view's frustum (a point p is inside when dot(plane.xyz, p) + plane.w >= 0).
[[nodiscard]] std::array<glm::vec4, 6> frustum_planes(const glm::mat4& view_projection);
// Whether the box from `lo` to `hi` may reach into the frustum of `planes` (false only when
// it lies wholly outside one of them).
[[nodiscard]] bool box_visible(const std::array<glm::vec4, 6>& planes, glm::vec3 lo, glm::vec3 hi);
// Metres the shadow of a point moves across the ground per metre it stands above it, for a
// sun in the direction `sun` (unit, towards the sun).
[[nodiscard]] glm::vec2 shadow_shift_per_metre(glm::vec3 sun);
// Whether the shadow of something within the box from caster_lo to caster_hi, moving `away`
// across the ground per metre of height, may fall on ground within x, z from lo to hi that
// lies no lower than lo.y (hi.y is not looked at): whether the caster's footprint swept along
// its shadow down to lo.y, widened by `margin` metres, reaches into it.
[[nodiscard]] bool shade_may_fall_on(glm::vec3 caster_lo, glm::vec3 caster_hi, glm::vec2 away, float margin,
                                     glm::vec3 lo, glm::vec3 hi);

// What the world is drawn with: `high` adds the sun's shadow map and the minor scenery.
struct WorldDrawSettings {
    bool shadows = true;
    bool minor_scenery = true;
    // Scales the distances from which the ground is drawn coarser: below 1 for a frame of
    // larger pixels, so that the coarser ground lies off the fine one by as many pixels.
    float coarser_from = 1.0F;
    // The fine detail texture on the ground near the eye; without it the ground's colours
    // come from its vertices alone (one texture lookup a pixel fewer), and the road (when
    // unshadowed) has no grain.
    bool ground_detail = true;
    // The sky's clouds; without them the sky is its gradient and the sun's glow alone.
    bool clouds = true;
    // Pixels a metre spans at a metre's distance from the eye: the scenery is drawn at the
    // coarsest level of detail that looks as the finest there. 0: always the finest.
    float pixels_per_metre = 0.0F;
};

// Draws a level's land (the active Terrain: ground, road, the skirt of land past its edge),
// its scenery (every active SceneryField, instanced) and the sky with its clouds, and
// provides the sun's light, shadow map and fog to the other lit shaders of the scene
// (world_light.h). Without an active Terrain it draws only the sky, in the default look.
// Needs a current OpenGL 3.3 context for its whole life.
class WorldRenderer {
public:
    WorldRenderer();
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // False when a shader did not build (error() says why).
    [[nodiscard]] bool ready() const;
    [[nodiscard]] const std::string& error() const;

    // Starts a frame seen from `eye` through `view_projection`: finds the land and the
    // scenery, uploads what changed. `seconds` drives the clouds.
    void begin_frame(const Engine& engine, const glm::mat4& view_projection, glm::vec3 eye, double seconds,
                     const WorldDrawSettings& settings);
    // The look of the land being drawn (the default look without a Terrain); valid until
    // the next begin_frame().
    [[nodiscard]] const WorldLook& look() const;
    // The direction towards the sun (unit).
    [[nodiscard]] glm::vec3 sun() const;

    // Renders the shadow map when shadows are on: the scenery near the eye whose shadow may be
    // seen (shadow_may_be_seen()), then whatever
    // `draw_casters` draws, with a depth-only program of its own, seen through
    // shadow_view_projection(). Leaves the viewport and frame buffer for the caller to restore.
    void render_shadows(const std::function<void()>& draw_casters);
    // Texels of the shadow map a metre spans.
    [[nodiscard]] static float shadow_texels_per_metre();
    // The sun's view of this frame's shadow map, set by begin_frame().
    [[nodiscard]] const glm::mat4& shadow_view_projection() const;
    // Whether this frame's shadow map is drawn: the lit shaders are then the ones built
    // with world_light.h's kShadowsDefine.
    [[nodiscard]] bool shadows_drawn() const;
    // Whether the shadow of something within the box from `lo` to `hi` may be seen in this
    // frame: what may not is left out of the shadow map.
    [[nodiscard]] bool shadow_may_be_seen(glm::vec3 lo, glm::vec3 hi) const;
    // Notes that the box from `lo` to `hi` holds something `draw_casters` drew into this
    // frame's shadow map: the ground looks the map up only where the shadow of the scenery
    // near the eye or of such a box may fall.
    void add_shadow_caster(glm::vec3 lo, glm::vec3 hi);
    // Sets the uniforms of world_light.h on the bound `program` (the shadow map on texture
    // unit 3).
    void apply_light(unsigned program) const;
    // Draws the scenery, the road and the ground, near to far, with depth.
    void draw_land();
    // Draws the sky where nothing has been drawn yet (depth test against the cleared far plane).
    void draw_sky();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace convoy
