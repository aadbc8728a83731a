/*
 * Sets up and tears down the GL objects behind the world's drawing and keeps the state of the
 * frame being drawn. WorldRenderer only forwards to its Impl, where begin_frame() stores view,
 * look and settings that the later calls of that frame read. The order within a frame is therefore
 * begin_frame(), render_shadows(), the land, then the sky, which fills what is left. The two free
 * functions at the end of the culling path turn a matrix into planes and test boxes against them.
 */
#include "platform/render/world_renderer.h"

#include <array>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "platform/engine/engine.h"
#include "platform/render/gl_api.h"
#include "platform/render/world_renderer_impl.h"
#include "platform/world/terrain.h"

namespace convoy {

using namespace world_draw;  // NOLINT(google-build-using-namespace)

WorldRenderer::Impl::Impl() {
    build_land_programs();
    build_scenery();
    detail_texture = make_texture(noise_texture(256, 8, 5, 17U), 256);
    build_shadow_map();
}

// Needs the GL context still current. Names that are 0, such as programs that failed to build or
// instance buffers never drawn from, are ignored by the glDelete calls, so a partly built renderer
// can be destroyed too.
WorldRenderer::Impl::~Impl() {
    ground.release();
    road.release();
    skirt.release();
    for (GpuBuffer& m : models) {
        m.release();
    }
    for (auto& buffers : instance_buffers) {
        for (auto& [vao, buffer] : buffers) {
            glDeleteVertexArrays(1, &vao);
            glDeleteBuffers(1, &buffer);
        }
    }
    glDeleteFramebuffers(1, &shadow_fbo);
    glDeleteTextures(1, &shadow_texture);
    glDeleteTextures(1, &detail_texture);
    for (GLuint p : {depth_scenery_program}) {
        glDeleteProgram(p);
    }
    for (GLuint p : plain_road_programs) {
        glDeleteProgram(p);
    }
    for (std::size_t shadowed = 0; shadowed < 2; ++shadowed) {
        glDeleteProgram(land_programs[0][shadowed]);
        glDeleteProgram(land_programs[1][shadowed]);
        glDeleteProgram(scenery_programs[shadowed]);
        for (const auto& road_program : road_programs) {
            glDeleteProgram(road_program[shadowed]);
        }
    }
}

// A program handle of 0 counts as not built. One missing variant is enough for false, even if the
// current settings would never pick it.
bool WorldRenderer::Impl::ready() const {
    bool built = depth_scenery_program != 0 && sky.ready();
    for (GLuint p : plain_road_programs) {
        built = built && p != 0;
    }
    for (std::size_t shadowed = 0; shadowed < 2; ++shadowed) {
        built = built && land_programs[0][shadowed] != 0 && land_programs[1][shadowed] != 0 &&
                scenery_programs[shadowed] != 0;
        for (const auto& road_program : road_programs) {
            built = built && road_program[shadowed] != 0;
        }
    }
    return built;
}

void WorldRenderer::Impl::begin_frame(const Engine& engine, const glm::mat4& vp, glm::vec3 from,
                                      double seconds, const WorldDrawSettings& s) {
    view_projection = vp;
    eye = from;
    // Wrapped each hour while still a double, so the float keeps steps well under a millisecond
    // however long the program runs: 3725.5 becomes 125.5.
    time = static_cast<float>(std::fmod(seconds, 3600.0));
    settings = s;
    // Stays false until the shadow map is rendered, so a frame without one picks the unshadowed
    // programs.
    shadows_drawn = false;
    const Terrain* found = nullptr;
    // The first active Terrain that has a heightfield wins; further ones are ignored.
    for (Terrain* t : engine.find_components<Terrain>()) {
        if (t->is_active_and_enabled() && t->heightfield) {
            found = t;
            break;
        }
    }
    land_shown = found != nullptr;
    if (found == nullptr) {
        look = default_look;
    } else {
        // Compares pointers, so the costly rebuild is skipped while the same field stays in use.
        if (found->heightfield != held) {
            build_land(*found);
        }
        look = found->look;
        road_surface = found->road_surface;
        road_width = found->road_width;
    }

    // The shadow map's place, then the scenery in view (and, for the shadow map, near the eye).
    const glm::vec3 centre = shadow_centre();
    shadow_view_projection = shadow_matrix(centre);
    find_scenery(engine, centre);
}

// A clip-space point is inside when -w <= x, y, z <= w, so each plane is the matrix's last row
// plus or minus another. glm stores columns first, hence m[column][row]. The planes aren't
// normalised: only the sign of a distance is meaningful. The identity's first plane is (1, 0, 0,
// 1), meaning x >= -1.
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& m) {
    const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool box_visible(const std::array<glm::vec4, 6>& planes, glm::vec3 lo, glm::vec3 hi) {
    for (const glm::vec4& p : planes) {
        // The corner furthest along the plane's normal: if it is outside, the whole box is. For
        // plane (1, 0, 0, 1) and x from -3 to -2 it takes -2, giving -1, so the box is rejected.
        const glm::vec3 far{p.x >= 0.0F ? hi.x : lo.x, p.y >= 0.0F ? hi.y : lo.y, p.z >= 0.0F ? hi.z : lo.z};
        if (glm::dot(glm::vec3{p}, far) + p.w < 0.0F) {
            return false;
        }
    }
    return true;
}

WorldRenderer::WorldRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
WorldRenderer::~WorldRenderer() = default;

bool WorldRenderer::ready() const {
    return impl_->ready();
}
const std::string& WorldRenderer::error() const {
    return impl_->error;
}
void WorldRenderer::begin_frame(const Engine& engine, const glm::mat4& view_projection, glm::vec3 eye,
                                double seconds, const WorldDrawSettings& settings) {
    impl_->begin_frame(engine, view_projection, eye, seconds, settings);
}
const WorldLook& WorldRenderer::look() const {
    return impl_->look;
}
glm::vec3 WorldRenderer::sun() const {
    return impl_->sun;
}
void WorldRenderer::render_shadows(const std::function<void()>& draw_casters) {
    impl_->render_shadows(draw_casters);
}
const glm::mat4& WorldRenderer::shadow_view_projection() const {
    return impl_->shadow_view_projection;
}
bool WorldRenderer::shadows_drawn() const {
    return impl_->shadows_drawn;
}
bool WorldRenderer::shadow_may_be_seen(glm::vec3 lo, glm::vec3 hi) const {
    return impl_->shadow_may_be_seen(lo, hi);
}
void WorldRenderer::add_shadow_caster(glm::vec3 lo, glm::vec3 hi) {
    impl_->caster_boxes.emplace_back(lo, hi);
}
void WorldRenderer::apply_light(unsigned program) const {
    impl_->apply_light(program);
}
void WorldRenderer::draw_land() {
    impl_->draw_land();
}
void WorldRenderer::draw_sky() {
    const Impl& i = *impl_;
    i.sky.draw(i.view_projection, i.eye, i.sun, i.look, i.time, i.settings.clouds);
}

}  // namespace convoy
