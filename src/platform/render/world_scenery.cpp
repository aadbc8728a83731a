/*
 * Turns the items of the scenery fields into instanced draws for the camera and for the shadow
 * map. The models are uploaded once, by kind and level of detail, and the extents and errors
 * measured then serve the later choices. For a frame, find_scenery sorts the pieces into lists by
 * model and by whether the shadow map can reach them, using the view and shadow matrices set
 * beforehand. The lists are then drawn a slot at a time, and an unchanged list reuses its instance
 * buffer. Casters are settled last, because that test needs the boxes of the shaded pieces in
 * view.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/engine.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_vertex.h"
#include "platform/render/shaders/glsl.h"
#include "platform/render/world_light.h"
#include "platform/render/world_renderer_impl.h"
#include "platform/world/scenery_field.h"

namespace convoy {

using namespace world_draw;  // NOLINT(google-build-using-namespace)

// Scenery is lit per vertex whole, the sun's shadow included (scenery_vertex), and drawn into
// the shadow map by depth_scenery_vertex.
void WorldRenderer::Impl::build_scenery() {
    // Program 0 is built without the shadow define and program 1 with it, the same order as the
    // two halves of visible that find_scenery fills.
    for (std::size_t shadowed = 0; shadowed < 2; ++shadowed) {
        const char* const shadows = shadowed != 0 ? kShadowsDefine : "";
        scenery_programs[shadowed] =
            gl::build_program({glsl::kVersion, shadows, kWorldLightGlsl, glsl::kSceneryVertex},
                              {glsl::kVersion, glsl::kVertexLitFragment}, error);
    }
    depth_scenery_program = gl::build_program({glsl::kVersion, glsl::kDepthSceneryVertex},
                                              {glsl::kVersion, glsl::kDepthFragment}, error);
    for (std::size_t k = 0; k < std::size(kSceneryKinds); ++k) {
        // The heights start inside out, so that the first vertex measured replaces both the lowest
        // (1e9) and the highest (-1e9).
        model_extents[k] = glm::vec3{0.0F, 1e9F, -1e9F};
        // (A kind whose coarser levels are its finest has those levels left empty.)
        for (std::size_t detail = 0; detail < kSceneryDetails; ++detail) {
            if (detail == 0 || scenery_model_error(kSceneryKinds[k], detail) > 0.0F) {
                upload_model(k, detail);
            }
        }
    }
}

// Uploads one level of one kind and records its error. The extents belong to the kind, not the
// level: x is the greatest distance from the vertical axis, y the lowest point and z the highest.
// Each uploaded level can only widen them, so a box made from them holds whichever level is drawn.
void WorldRenderer::Impl::upload_model(std::size_t k, std::size_t detail) {
    const std::vector<ColourVertex> model = scenery_model(kSceneryKinds[k], detail);
    std::vector<LandVertex> vertices;
    vertices.reserve(model.size());
    glm::vec3& extent = model_extents[k];
    for (const ColourVertex& v : model) {
        vertices.push_back({v.position, v.normal, v.colour});
        extent = glm::vec3{std::max(extent.x, glm::length(glm::vec2{v.position.x, v.position.z})),
                           std::min(extent.y, v.position.y), std::max(extent.z, v.position.y)};
    }
    model_errors[k * kSceneryDetails + detail] = scenery_model_error(kSceneryKinds[k], detail);
    GpuBuffer b = upload_land(vertices, nullptr);
    glBindVertexArray(b.vao);
    // The instance data sits at attributes 3 and 4, after the three of the vertices, and must keep
    // the layout that draw_instances sets up for its own vertex arrays.
    glGenBuffers(1, &b.instances);
    glBindBuffer(GL_ARRAY_BUFFER, b.instances);
    gl::float_attribute(3, 4, sizeof(Instance), offsetof(Instance, place), true);
    gl::float_attribute(4, 4, sizeof(Instance), offsetof(Instance, tint), true);
    glBindVertexArray(0);
    models[k * kSceneryDetails + detail] = b;
}

void WorldRenderer::Impl::find_scenery(const Engine& engine, glm::vec3 centre) {
    // The scenery in view (and, for the shadow map, near the eye).
    const std::array<glm::vec4, 6> planes = frustum_planes(view_projection);
    // Past this the fog hides four fifths of a piece.
    const float reach = look.fog_half_distance * 1.8F;
    // The sides of the shadow map's square, pushed out past the texels its filter reads
    // around a lookup (and the lift of a lookup off its surface): a piece wholly outside
    // them is lit everywhere.
    std::array<glm::vec4, 6> shadow_sides = frustum_planes(shadow_view_projection);
    // A plane with no normal and a w of 1 gives 1 for every point, so these two reject nothing and
    // depth along the sun does not rule a piece out.
    shadow_sides[4] = shadow_sides[5] = glm::vec4{0.0F, 0.0F, 0.0F, 1.0F};
    const glm::vec3 filter_margin{1.0F};
    for (SceneryLists& lists : visible) {
        for (auto& list : lists) {
            list.clear();
        }
    }
    for (auto& list : casters) {
        list.clear();
    }
    caster_boxes.clear();
    receiver_boxes.clear();
    candidate_casters.clear();
    candidate_boxes.clear();
    view_planes = planes;
    shadow_floor = lowest_ground_near(centre);
    for (SceneryField* field_component : engine.find_components<SceneryField>()) {
        if (!field_component->is_active_and_enabled()) {
            continue;
        }
        for (const SceneryItem& item : field_component->items) {
            if (item.minor && !settings.minor_scenery) {
                continue;
            }
            const auto k = static_cast<std::size_t>(item.kind);
            // A kind outside the table has no extents or models, so its item is passed over before
            // k indexes anything.
            if (k >= model_extents.size()) {
                continue;
            }
            const Instance instance{glm::vec4{item.position, glm::radians(item.yaw_degrees)},
                                    glm::vec4{item.tint, item.scale}};
            // The box holding the piece at any yaw.
            const glm::vec3 e = model_extents[k] * item.scale;
            const glm::vec3 lo = item.position + glm::vec3{-e.x, e.y, -e.x};
            const glm::vec3 hi = item.position + glm::vec3{e.x, e.z, e.x};
            const float distance = glm::length(item.position - eye);
            if (distance < reach && box_visible(planes, lo, hi)) {
                const bool shaded =
                    settings.shadows && box_visible(shadow_sides, lo - filter_margin, hi + filter_margin);
                visible[shaded ? 1 : 0][model_index(k, item.scale, distance)].push_back(instance);
                if (shaded) {
                    receiver_boxes.emplace_back(lo - filter_margin, hi + filter_margin);
                }
            }
            // A piece centred a little outside the square can still cast into it: at scale 2 the
            // limit lies 16 beyond kShadowReach.
            const float radius = 8.0F * item.scale;
            if (settings.shadows && !item.minor &&
                std::abs(item.position.x - centre.x) < kShadowReach + radius &&
                std::abs(item.position.z - centre.z) < kShadowReach + radius) {
                // Casters use the finest level whatever their distance, hence the index without a
                // detail. They wait in this list because receiver_boxes is complete only after the
                // last item.
                candidate_casters.emplace_back(k * kSceneryDetails, instance);
                candidate_boxes.emplace_back(lo, hi);
            }
        }
    }
    // The shadow map is drawn from the pieces whose shadow may be seen.
    for (std::size_t i = 0; i < candidate_casters.size(); ++i) {
        const auto& [lo, hi] = candidate_boxes[i];
        if (shadow_may_be_seen(lo, hi)) {
            casters[candidate_casters[i].first].push_back(candidate_casters[i].second);
            caster_boxes.emplace_back(lo, hi);
        }
    }
    // Near first, so that the far ones fail the depth test.
    for (SceneryLists& lists : visible) {
        for (auto& list : lists) {
            // Squared distances sort the same way as distances and need no square roots.
            std::sort(list.begin(), list.end(), [this](const Instance& a, const Instance& b) {
                const glm::vec3 to_a = glm::vec3{a.place} - eye;
                const glm::vec3 to_b = glm::vec3{b.place} - eye;
                return glm::dot(to_a, to_a) < glm::dot(to_b, to_b);
            });
        }
    }
}

// Coarsens while the next level's error covers at most half a pixel, counting fog as lost pixels.
// Take 1000 pixels per metre, scale 1 and a piece at a fog half distance of 100: half of it is
// fogged, leaving 1000 / 100 * 0.5 = 5 pixels per metre. An error of 0.08 (0.4 pixels) then passes
// and one of 0.2 (1 pixel) does not.
std::size_t WorldRenderer::Impl::model_index(std::size_t k, float scale, float distance) const {
    const std::size_t finest = k * kSceneryDetails;
    if (settings.pixels_per_metre <= 0.0F) {
        return finest;
    }
    const float d = distance / std::max(look.fog_half_distance, 1.0F);
    const float fog = std::clamp(1.0F - std::exp(-0.6931F * d * std::sqrt(d)), 0.0F, 1.0F);
    const float pixels_per_metre =
        settings.pixels_per_metre * scale / std::max(distance, 1.0F) * (1.0F - fog);
    std::size_t detail = 0;
    // Levels left empty have no error above zero, so the walk stops before choosing one.
    while (detail + 1 < kSceneryDetails && model_errors[finest + detail + 1] > 0.0F &&
           model_errors[finest + detail + 1] * pixels_per_metre <= 0.5F) {
        ++detail;
    }
    return finest + detail;
}

// Draws with whatever program is in use, so the caller must bind it and set its uniforms first.
// Lists and models share the index k * kSceneryDetails + detail.
void WorldRenderer::Impl::draw_instances(const SceneryLists& lists, InstanceSlot slot) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    auto& buffers = instance_buffers[static_cast<std::size_t>(slot)];
    SceneryLists& uploaded = uploaded_instances[static_cast<std::size_t>(slot)];
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // An empty list leaves the uploaded copy alone, so pieces that come back unchanged need no
        // new upload.
        if (lists[i].empty()) {
            continue;
        }
        const GpuBuffer& m = models[i];
        auto& [vao, buffer] = buffers[i];
        // A vertex array remembers its buffers, so each slot has its own and the casters do not
        // overwrite the camera's instances. It keeps pointing at the model's vertex buffer, which
        // must therefore exist before the first draw and stay in place.
        if (vao == 0) {
            // The model's vertices with this slot's instances.
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &buffer);
            glBindVertexArray(vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            gl::float_attribute(0, 3, sizeof(LandVertex), offsetof(LandVertex, position));
            gl::float_attribute(1, 3, sizeof(LandVertex), offsetof(LandVertex, normal));
            gl::float_attribute(2, 3, sizeof(LandVertex), offsetof(LandVertex, colour));
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            gl::float_attribute(3, 4, sizeof(Instance), offsetof(Instance, place), true);
            gl::float_attribute(4, 4, sizeof(Instance), offsetof(Instance, tint), true);
        }
        glBindVertexArray(vao);
        // Unchanged since this slot's last frame (the same pieces, near to far in the same
        // order), the buffer is drawn again as it is.
        if (lists[i] != uploaded[i]) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lists[i].size() * sizeof(Instance)),
                         lists[i].data(), GL_STREAM_DRAW);
            uploaded[i] = lists[i];
        }
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.count, static_cast<GLsizei>(lists[i].size()));
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

}  // namespace convoy
