#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/render/gl_api.h"
#include "platform/render/scene_renderer_impl.h"
#include "platform/world/particle_cloud.h"
#include "platform/world/terrain.h"

namespace convoy {

using namespace scene_draw;  // NOLINT(google-build-using-namespace)

namespace {

// Share of the window's width and height that the 3D scene is drawn at, by quality. High's
// 0.65 (832x468 in a 1280x720 window) keeps its frame within one core's 60 fps on the
// software renderer with a margin; edges are a little coarser than at 0.7, and 0.6 showed
// stair steps on thin parts (rails, emblems).
constexpr float kHighResolutionScale = 0.65F;
constexpr float kLowResolutionScale = 0.5F;

}  // namespace

bool SceneRenderer::Impl::bind_target(glm::ivec2 size) {
    if (size != target.size && !target.make(size)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    return true;
}

template <typename DetailOf>
const std::vector<SceneRenderer::Impl::Batch>& SceneRenderer::Impl::batch(
    const std::vector<const Draw*>& draws, DetailOf detail_of) {
    instances.clear();
    batches.clear();
    batch_of.clear();
    for (const Draw* d : draws) {
        const std::size_t detail = detail_of(*d);
        const bool mirrored = glm::determinant(glm::mat3{d->model}) < 0.0F;
        std::size_t b = 0;
        while (b < batches.size() &&
               (batches[b].mesh != d->part.mesh || batches[b].detail != detail ||
                batches[b].pattern != d->part.pattern || batches[b].mirrored != mirrored)) {
            ++b;
        }
        if (b == batches.size()) {
            batches.push_back(Batch{d->part.mesh, detail, d->part.pattern, mirrored, 0, 0});
        }
        batch_of.push_back(b);
    }
    // Each batch's parts in the order given.
    for (std::size_t b = 0; b < batches.size(); ++b) {
        batches[b].first = static_cast<GLsizei>(instances.size());
        for (std::size_t k = 0; k < draws.size(); ++k) {
            if (batch_of[k] == b) {
                const Draw* d = draws[k];
                instances.push_back(
                    Instance{d->model, d->color, glm::vec4{d->part.emissive, model_scale(d->model)}});
            }
        }
        batches[b].count = static_cast<GLsizei>(instances.size()) - batches[b].first;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                 instances.data(), GL_STREAM_DRAW);
    return batches;
}

template <typename Pick>
void SceneRenderer::Impl::draw_batches(const std::vector<Batch>& batches, Pick pick) {
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const Batch& b : batches) {
        pick(b);
        // A mesh's triangles turn clockwise as seen from outside.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        const GpuMesh& mesh = mesh_at(b.mesh, b.detail);
        glBindVertexArray(mesh.instanced_vao);
        const std::size_t at = static_cast<std::size_t>(b.first) * sizeof(Instance);
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(  // NOLINT
                                      at + offsetof(Instance, model) + column * sizeof(glm::vec4)));
        }
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(at + offsetof(Instance, color)));  // NOLINT
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(at + offsetof(Instance, look)));  // NOLINT
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.count, b.count);
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

void SceneRenderer::Impl::begin_objects(const glm::mat4& view_projection, float time) {
    frame_view_projection = view_projection;
    frame_time = time;
    current = nullptr;
    id_program.prepared = false;
    for (const auto& kind : {&object_programs, &instanced_programs}) {
        for (auto& programs : *kind) {
            for (ObjectProgram& p : programs) {
                p.prepared = false;
            }
        }
    }
}

void SceneRenderer::Impl::bind_program_for(const Draw& d, bool id_pass) {
    use(id_pass ? id_program
                : object_programs[static_cast<std::size_t>(d.part.pattern)][world.shadows_drawn() ? 1 : 0]);
}

const SceneRenderer::Impl::GpuMesh& SceneRenderer::Impl::mesh_at(MeshId id, std::size_t detail) const {
    const std::vector<GpuMesh>& details = meshes.at(id);
    return details[std::min(detail, details.size() - 1)];
}

void SceneRenderer::Impl::use(ObjectProgram& p) {
    if (&p == current) {
        return;
    }
    current = &p;
    glUseProgram(p.id);
    if (!p.prepared) {
        p.prepared = true;
        glUniformMatrix4fv(p.u.view_projection, 1, GL_FALSE, glm::value_ptr(frame_view_projection));
        glUniform1f(p.u.time, frame_time);
        world.apply_light(p.id);
    }
}

void SceneRenderer::Impl::draw_one(const Draw& d) {
    const Uniforms& u = current->u;
    const glm::vec3 scale = model_scale(d.model);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(d.model));
    const glm::mat3 nm = normal_matrix(d.model);
    glUniformMatrix3fv(u.normal_matrix, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4fv(u.color, 1, glm::value_ptr(d.color));
    glUniform1f(u.emissive, d.part.emissive);
    glUniform1i(u.pattern, d.part.pattern);
    glUniform3fv(u.scale, 1, glm::value_ptr(scale));
    const GpuMesh& mesh = mesh_at(d.part.mesh, d.detail);
    glBindVertexArray(mesh.vao);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
}

glm::vec4 SceneRenderer::Impl::id_colour(std::size_t index) {
    const auto n = static_cast<std::uint32_t>(index + 1U);
    return glm::vec4{static_cast<float>(n & 0xFFU), static_cast<float>((n >> 8U) & 0xFFU),
                     static_cast<float>((n >> 16U) & 0xFFU), 255.0F} /
           255.0F;
}

void SceneRenderer::Impl::collect_draws(const Engine& engine, const glm::mat4& view_projection, glm::vec3 eye,
                                        float pixels_per_metre, std::vector<Draw>& opaque,
                                        std::vector<Draw>& blended) const {
    const std::array<glm::vec4, 6> view_planes = frustum_planes(view_projection);
    for (Renderer* r : engine.find_components<Renderer>()) {
        if (!r->is_active_and_enabled()) {
            continue;
        }
        const glm::mat4 model = world_matrix_of(r->object());
        // What lies wholly outside the view is still kept for the shadow map.
        const bool seen = mesh_visible(view_planes, model);
        const float distance = glm::length(glm::vec3{model[3]} - eye);
        const float reach = mesh_reach(model);
        // Pixels a metre spans at the mesh's nearest.
        const float pixels_a_metre = pixels_per_metre / std::max(distance - reach, 0.3F);
        for (const MeshPart& part : parts_of(r->mesh)) {
            const float pixels = round_radius(part.mesh, model) * pixels_a_metre;
            // (The wheels' spokes are drawn at the two finest levels only.)
            const std::size_t detail = part.mesh == MeshId::kWheel
                                           ? std::min(round_detail(part.mesh, pixels), std::size_t{1})
                                           : round_detail(part.mesh, pixels);
            const Draw d{model, r->material_color, part, distance, r->object().id(), seen, detail};
            if (!part.transparent && r->material_color.a >= 1.0F) {
                opaque.push_back(d);
            } else if (seen) {
                blended.push_back(d);
            }
        }
    }
    // Near to far: on a renderer that shades every pixel it draws, hidden ones then fail
    // the depth test before they are shaded.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Draw& a, const Draw& b) { return a.distance < b.distance; });
    for (ParticleCloud* cloud : engine.find_components<ParticleCloud>()) {
        if (!cloud->is_active_and_enabled()) {
            continue;
        }
        const std::vector<MeshPart>& parts = parts_of(cloud->mesh);
        for (const Particle& p : cloud->particles()) {
            const glm::mat4 model = glm::scale(glm::translate(glm::mat4{1.0F}, p.position),
                                               glm::vec3{ParticleCloud::drawn_size(p)});
            if (!mesh_visible(view_planes, model)) {
                continue;
            }
            for (const MeshPart& part : parts) {
                glm::vec4 colour = ParticleCloud::drawn_colour(p);
                if (part.mesh == MeshId::kPuff && !part.additive) {
                    // A puff is drawn by its near side only (its far side culled): seen
                    // through both, it covered what lies behind it twice, 1 - (1 - a)^2.
                    colour.a *= 2.0F - colour.a;
                }
                blended.push_back(
                    Draw{model, colour, part, glm::length(p.position - eye), cloud->object().id(), true});
            }
        }
    }
    // Translucent parts far to near, without writing depth.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
}

template <typename Keep, typename DetailOf>
const std::vector<SceneRenderer::Impl::Batch>& SceneRenderer::Impl::batch_opaque(
    const std::vector<Draw>& opaque, Keep keep, DetailOf detail_of) {
    std::vector<const Draw*>& kept = kept_draws;
    kept.clear();
    for (const Draw& d : opaque) {
        if (d.part.mesh != MeshId::kPlane && keep(d)) {
            kept.push_back(&d);
        }
    }
    return batch(kept, detail_of);
}

void SceneRenderer::Impl::draw_shadow_casters(const std::vector<Draw>& opaque) {
    const std::array<glm::vec4, 6> sun_planes = frustum_planes(world.shadow_view_projection());
    const float texels_per_metre = world.shadow_texels_per_metre();
    const std::vector<Batch>& casters = batch_opaque(
        opaque,
        [&](const Draw& d) {
            if (!mesh_visible(sun_planes, d.model)) {
                return false;
            }
            const auto [lo, hi] = mesh_bounds(d.model);
            if (!world.shadow_may_be_seen(lo, hi)) {
                return false;
            }
            world.add_shadow_caster(lo, hi);
            return true;
        },
        [&](const Draw& d) {
            return round_detail(d.part.mesh, round_radius(d.part.mesh, d.model) * texels_per_metre);
        });
    glUseProgram(depth_instanced_program);
    glUniformMatrix4fv(depth_view_projection, 1, GL_FALSE, glm::value_ptr(world.shadow_view_projection()));
    draw_batches(casters, [](const Batch&) {});
}

void SceneRenderer::Impl::draw_upscaled(bool high) {
    // Low quality's frame is half the window's size: each of its pixels is drawn as
    // four, which costs a software renderer less than filtering.
    const GLint filter = high ? GL_LINEAR : GL_NEAREST;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glDisable(GL_CULL_FACE);
    glUseProgram(upscale_program);
    glBindVertexArray(upscale_vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SceneRenderer::Impl::draw(const Engine& engine, glm::ivec2 drawable, double seconds,
                               std::vector<unsigned long long>* ids) {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const auto base = static_cast<GLuint>(bound);
    glViewport(0, 0, drawable.x, drawable.y);
    const glm::vec3 clear = ids != nullptr ? glm::vec3{0.0F} : world.look().haze;
    glClearColor(clear.r, clear.g, clear.b, ids != nullptr ? 0.0F : 1.0F);
    if (!programs_built || !world.ready() || drawable.x <= 0 || drawable.y <= 0) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const bool high = governor.quality() == GraphicsQuality::kHigh;
    // The scene is drawn at a lower resolution and scaled up: a software renderer's cost
    // is in the pixels it shades.
    const float scale = high ? kHighResolutionScale : kLowResolutionScale;
    const glm::ivec2 size = glm::max(glm::ivec2{glm::vec2{drawable} * scale}, glm::ivec2{1});
    // The window has no depth buffer: the scene is drawn into a frame buffer of its own and
    // then over the whole window (the id pass straight into the one it is given).
    const bool scaled = ids == nullptr && bind_target(size);
    const glm::ivec2 frame = scaled ? size : drawable;
    if (!scaled) {
        // (Scaled, the window is covered whole by the scaled frame and needs no clearing.)
        glBindFramebuffer(GL_FRAMEBUFFER, base);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    const ViewSetup setup = view_setup(engine, static_cast<float>(frame.x) / static_cast<float>(frame.y));
    const glm::mat4 view_projection = setup.projection * setup.view;
    const auto time = static_cast<float>(std::fmod(seconds, 3600.0));
    const bool shadows = high && ids == nullptr;
    // Low quality's larger pixels hide the ground's coarser levels of detail nearer the eye.
    // Pixels a metre spans at a metre's distance from the eye.
    const float pixels_per_metre = setup.projection[1][1] * static_cast<float>(frame.y) * 0.5F;
    world.begin_frame(engine, view_projection, setup.eye, seconds,
                      WorldDrawSettings{shadows, high, high ? 1.0F : 0.35F, high, high, pixels_per_metre});

    std::vector<Draw>& opaque = frame_opaque;
    std::vector<Draw>& blended = frame_blended;
    opaque.clear();
    blended.clear();
    collect_draws(engine, view_projection, setup.eye, pixels_per_metre, opaque, blended);

    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    world.render_shadows([&] { draw_shadow_casters(opaque); });
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? target.fbo : base);
    glViewport(0, 0, frame.x, frame.y);
    if (scaled) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (ids != nullptr) {
        // The land first, into depth only: what it hides covers no pixel.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        world.draw_land();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    begin_objects(view_projection, time);
    auto draw_with_id = [this, ids](const Draw& d) {
        bind_program_for(d, ids != nullptr);
        if (ids != nullptr) {
            glUniform4fv(current->u.id, 1, glm::value_ptr(id_colour(ids->size())));
            ids->push_back(d.object_id);
        }
        draw_one(d);
    };
    // Ground-level planes share a height with roads and water on them; a small offset
    // by draw order keeps the later ones on top instead of flickering. Translucent planes
    // (water) continue the order after every opaque one: drawn at the ground's height
    // they must still win its depth test, or they would never be seen.
    glEnable(GL_POLYGON_OFFSET_FILL);
    float offset = 0.0F;
    auto plane_offset = [&offset](const Draw& d) {
        if (d.part.mesh == MeshId::kPlane) {
            offset -= 1.0F;
            glPolygonOffset(offset, offset);
        } else {
            glPolygonOffset(0.0F, 0.0F);
        }
    };
    if (ids == nullptr) {
        draw_batches(
            batch_opaque(
                opaque, [](const Draw& d) { return d.seen; }, [](const Draw& d) { return d.detail; }),
            [this](const Batch& b) {
                use(instanced_programs[static_cast<std::size_t>(b.pattern)][world.shadows_drawn() ? 1 : 0]);
            });
    }
    for (const Draw& d : opaque) {
        if (d.seen && (ids != nullptr || d.part.mesh == MeshId::kPlane)) {
            plane_offset(d);
            draw_with_id(d);
        }
    }
    glPolygonOffset(0.0F, 0.0F);
    glDisable(GL_POLYGON_OFFSET_FILL);

    if (ids == nullptr) {
        world.draw_land();
        world.draw_sky();
        current = nullptr;  // the land and sky bound programs of their own
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_FALSE);
    for (const Draw& d : blended) {
        if (d.part.additive) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        plane_offset(d);
        // (A puff's triangles, like every closed mesh's, turn clockwise seen from outside.)
        if (d.part.mesh == MeshId::kPuff && !d.part.additive) {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        draw_with_id(d);
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glPolygonOffset(0.0F, 0.0F);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, base);
    glViewport(0, 0, drawable.x, drawable.y);
    if (scaled) {
        draw_upscaled(high);
    }
    if (ids == nullptr) {
        drew_land = false;
        for (Terrain* t : engine.find_components<Terrain>()) {
            drew_land = drew_land || t->is_active_and_enabled();
        }
    }
}

std::map<unsigned long long, int> SceneRenderer::Impl::covered_pixels(const Engine& engine,
                                                                      glm::ivec2 drawable) {
    std::map<unsigned long long, int> covered;
    if (drawable.x <= 0 || drawable.y <= 0) {
        return covered;
    }
    // A plain frame buffer of its own: a multisampled window would blend ids at edges.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    FrameTarget ids_target;
    if (ids_target.make(drawable)) {
        std::vector<unsigned long long> ids;
        draw(engine, drawable, 0.0, &ids);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(drawable.x) *
                                         static_cast<std::size_t>(drawable.y) * 4U);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, drawable.x, drawable.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            const std::uint32_t n = pixels[i] | (static_cast<std::uint32_t>(pixels[i + 1]) << 8U) |
                                    (static_cast<std::uint32_t>(pixels[i + 2]) << 16U);
            if (n != 0U && n <= ids.size()) {
                ++covered[ids[n - 1U]];
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    ids_target.release();
    return covered;
}

}  // namespace convoy
