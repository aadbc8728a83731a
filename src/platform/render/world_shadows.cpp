/*
 * Makes and fills the sun's depth map, and decides which pieces matter to it. The map is an
 * orthographic square placed ahead of the eye; its matrix serves both the drawing of casters and
 * the lookups set up by apply_light. The culling tests sweep a caster's box along the ground away
 * from the sun and ask whether the result meets the view or another box. They lean towards keeping
 * a caster, since a needless one costs a draw while a dropped one loses a shadow. The caster lists
 * and boxes must be gathered before the map is drawn.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/vector_relational.hpp>

#include "platform/render/gl_api.h"
#include "platform/render/world_renderer_impl.h"
#include "platform/world/heightfield.h"

namespace convoy {

using namespace world_draw;  // NOLINT(google-build-using-namespace)

void WorldRenderer::Impl::build_shadow_map() {
    glGenTextures(1, &shadow_texture);
    glBindTexture(GL_TEXTURE_2D, shadow_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // The texture has only level 0, and the default minifying filter expects mipmaps, so without
    // this it would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#ifdef CONVOY_GLES
    // Past its edges the map is lit: ES has no border colour, so the map's outermost texels
    // are kept at depth 1 (render_shadows draws inside them) and clamped to.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
    // Past its edges the map is lit: depth 1 compares as nearer than anything.
    const std::array<float, 4> lit_border{1.0F, 1.0F, 1.0F, 1.0F};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit_border.data());
#endif
    // A lookup returns the result of comparing its depth with the stored one, not the depth
    // itself: lit where it is less than or equal.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture, 0);
#ifdef CONVOY_GLES
    // The framebuffer has depth alone, so colour output is switched off. ES offers only the array
    // form of this call.
    const GLenum no_colour = GL_NONE;
    glDrawBuffers(1, &no_colour);
#else
    glDrawBuffer(GL_NONE);
#endif
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Looks at the centre from 150 towards the sun, with depths from 1 to 320, so the map takes in
// what lies from 149 on the sun's side of the centre to 170 beyond it.
glm::mat4 WorldRenderer::Impl::shadow_matrix(glm::vec3 centre) const {
    const glm::mat4 view = glm::lookAtLH(centre + sun * 150.0F, centre, glm::vec3{0.0F, 0.0F, 1.0F});
    const glm::mat4 projection =
        glm::orthoLH_NO(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1.0F, 320.0F);
    return projection * view;
}

glm::vec3 WorldRenderer::Impl::shadow_centre() const {
    // A point on the far plane a little below the middle of the screen, brought back to world
    // space, gives the way the camera faces.
    const glm::vec4 far_centre = glm::inverse(view_projection) * glm::vec4{0.0F, -0.3F, 1.0F, 1.0F};
    glm::vec3 forward = glm::vec3{far_centre} / far_centre.w - eye;
    forward.y = 0.0F;
    // A view straight up or down has no horizontal direction, and normalising zero would give NaN,
    // so north along z stands in.
    forward = glm::length(forward) > 0.0F ? glm::normalize(forward) : glm::vec3{0.0F, 0.0F, 1.0F};
    // Moving the centre forward spends more of the map on what is in front: with a reach of 100 it
    // lies 55 ahead of the eye.
    glm::vec3 c = eye + forward * (kShadowReach * 0.55F);
    const float texel = 2.0F * kShadowReach / static_cast<float>(kShadowSize);
    // The centre moves in whole texel steps, not with each small motion of the eye. With a texel
    // of 0.25, 10.6 becomes 10.5 and -0.1 becomes -0.25. The height is read after this, so it
    // holds still with x and z.
    c.x = std::floor(c.x / texel) * texel;
    c.z = std::floor(c.z / texel) * texel;
    c.y = field != nullptr ? field->height_at(c.x, c.z) : 0.0F;
    return c;
}

// Draws the scenery casters, then lets the callback add its own while the shadow framebuffer is
// bound. The viewport stays at the map's size afterwards, so the next pass must set its own.
void WorldRenderer::Impl::render_shadows(const std::function<void()>& draw_casters) {
    if (!settings.shadows) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Clearing obeys the depth mask and the scissor, so writing must be on first and the scissor
    // may come only after the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
#ifdef CONVOY_GLES
    // The cleared ring of outermost texels stands for the border colour (build_shadow_map).
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, kShadowSize - 2, kShadowSize - 2);
#endif
    glUseProgram(depth_scenery_program);
    glUniformMatrix4fv(glGetUniformLocation(depth_scenery_program, "u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(shadow_view_projection));
    draw_instances(casters, InstanceSlot::kCasters);
    draw_casters();
#ifdef CONVOY_GLES
    glDisable(GL_SCISSOR_TEST);
#endif
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadows_drawn = true;
}

// Gives the height down to which shadows are followed. Without chunks it is very low, which
// lengthens the swept boxes and keeps more casters. A sun.y of 0.5 makes the cover four times the
// reach, and the floor of 0.05 stops it growing without limit near the horizon.
float WorldRenderer::Impl::lowest_ground_near(glm::vec3 centre) const {
    if (chunks.empty()) {
        return -1e4F;
    }
    // The map's square, seen along the sun onto the ground, lies within this of its centre.
    const float cover = 2.0F * kShadowReach / std::max(sun.y, 0.05F);
    float lowest = centre.y;
    for (const Chunk& c : chunks) {
        if (c.lo.x <= centre.x + cover && c.hi.x >= centre.x - cover && c.lo.z <= centre.z + cover &&
            c.hi.z >= centre.z - cover) {
            lowest = std::min(lowest, c.lo.y);
        }
    }
    return lowest - 5.0F;
}

// Stretches the box to where its shadow lands at shadow_floor. With a top at 12, a floor at 2 and
// a shift of 0.5 per metre along x, the shadow runs 5 further, so x from 0 to 2 becomes -1 to 8
// with the margin.
bool WorldRenderer::Impl::shadow_may_be_seen(glm::vec3 lo, glm::vec3 hi) const {
    const glm::vec2 shift = shadow_away() * std::max(hi.y - shadow_floor, 0.0F);
    // A margin for the shadow map's texels and its filter.
    const glm::vec3 margin{1.0F};
    const glm::vec3 swept_lo = glm::vec3{std::min(lo.x, lo.x + shift.x), std::min(lo.y, shadow_floor),
                                         std::min(lo.z, lo.z + shift.y)} -
                               margin;
    const glm::vec3 swept_hi =
        glm::vec3{std::max(hi.x, hi.x + shift.x), hi.y, std::max(hi.z, hi.z + shift.y)} + margin;
    if (box_visible(view_planes, swept_lo, swept_hi)) {
        return true;
    }
    // Scenery is lit per vertex, so a shadow on a vertex outside the view can still darken the
    // part inside it. Touching boxes count as meeting.
    return std::any_of(receiver_boxes.begin(), receiver_boxes.end(), [&](const auto& box) {
        return glm::all(glm::lessThanEqual(swept_lo, box.second)) &&
               glm::all(glm::lessThanEqual(box.first, swept_hi));
    });
}

bool WorldRenderer::Impl::shadow_may_fall_on(const std::vector<CasterBox>& boxes, glm::vec3 lo,
                                             glm::vec3 hi) const {
    const glm::vec2 away = shadow_away();
    return std::any_of(boxes.begin(), boxes.end(), [&](const CasterBox& c) {
        return shade_may_fall_on(c.first, c.second, away, kShadeMargin, lo, hi);
    });
}

// Leaves in near_casters the casters that may shade the box, replacing the previous call's answer.
// The list is empty whenever the result is false.
bool WorldRenderer::Impl::find_near_casters(const std::array<glm::vec4, 6>& shadow_planes, glm::vec3 lo,
                                            glm::vec3 hi) {
    near_casters.clear();
    if (!shadows_drawn || !box_visible(shadow_planes, lo, hi)) {
        return false;
    }
    const glm::vec2 away = shadow_away();
    for (const CasterBox& c : caster_boxes) {
        if (shade_may_fall_on(c.first, c.second, away, kShadeMargin, lo, hi)) {
            near_casters.push_back(c);
        }
    }
    return !near_casters.empty();
}

// Uniforms go to the program in use, so this one must be bound already. Names a program lacks give
// location -1, which GL ignores.
void WorldRenderer::Impl::apply_light(GLuint program) const {
    auto loc = [program](const char* name) { return glGetUniformLocation(program, name); };
    glUniform3fv(loc("u_sun"), 1, glm::value_ptr(sun));
    glUniform3fv(loc("u_eye"), 1, glm::value_ptr(eye));
    glUniform3fv(loc("u_haze"), 1, glm::value_ptr(look.haze));
    glUniform3fv(loc("u_sky"), 1, glm::value_ptr(look.sky_zenith));
    glUniform1f(loc("u_fog_half"), std::max(look.fog_half_distance, 1.0F));
    // Clip space to texture space: x, y and depth from -1..1 to 0..1.
    const glm::mat4 bias =
        glm::translate(glm::mat4{1.0F}, glm::vec3{0.5F}) * glm::scale(glm::mat4{1.0F}, glm::vec3{0.5F});
    const glm::mat4 shadow_matrix = bias * shadow_view_projection;
    glUniformMatrix4fv(loc("u_shadow_matrix"), 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, shadow_texture);
    glUniform1i(loc("u_shadow_map"), 3);
    // Unit 0 is made active again so that later texture binds do not replace the shadow map on
    // unit 3.
    glActiveTexture(GL_TEXTURE0);
}

// The sun vector points towards the sun, so shadows run the opposite way. For (0.6, 0.8, 0) the
// shift is -0.75 along x, and something 4 high throws its shadow 3 long. The result's y holds
// world z.
glm::vec2 shadow_shift_per_metre(glm::vec3 sun) {
    return -glm::vec2{sun.x, sun.z} / std::max(sun.y, 0.05F);
}

// Tests the ground plan of the shade against the box, first by bounds and then across the shadow's
// direction. Height is taken from the caster's top to the box's bottom, the longest shift that can
// matter.
bool shade_may_fall_on(glm::vec3 caster_lo, glm::vec3 caster_hi, glm::vec2 away, float margin, glm::vec3 lo,
                       glm::vec3 hi) {
    const glm::vec2 shift = away * std::max(caster_hi.y - lo.y, 0.0F);
    const glm::vec2 from{caster_lo.x, caster_lo.z};
    const glm::vec2 to{caster_hi.x, caster_hi.z};
    const glm::vec2 shade_lo = glm::min(from, from + shift) - margin;
    const glm::vec2 shade_hi = glm::max(to, to + shift) + margin;
    if (shade_lo.x > hi.x || shade_hi.x < lo.x || shade_lo.y > hi.z || shade_hi.y < lo.z) {
        return false;
    }
    // Across the shadow's direction the shade (a hexagon) is only as wide as the caster.
    const glm::vec2 across{-shift.y, shift.x};
    const glm::vec2 reach = glm::abs(across);
    const auto extent = [&](glm::vec2 a, glm::vec2 b) { return 0.5F * glm::dot(reach, b - a); };
    const float shade_width = extent(from, to) + margin * (reach.x + reach.y);
    const float gap =
        std::abs(glm::dot(across, (from + to) * 0.5F - glm::vec2{lo.x + hi.x, lo.z + hi.z} * 0.5F));
    return gap <= shade_width + extent(glm::vec2{lo.x, lo.z}, glm::vec2{hi.x, hi.z});
}

float WorldRenderer::shadow_texels_per_metre() {
    return static_cast<float>(kShadowSize) / (2.0F * kShadowReach);
}

}  // namespace convoy
