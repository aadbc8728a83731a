#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/shaders/glsl.h"
#include "platform/render/world_light.h"
#include "platform/render/world_renderer_impl.h"
#include "platform/world/heightfield.h"
#include "platform/world/terrain.h"

namespace convoy {

using namespace world_draw;  // NOLINT(google-build-using-namespace)

namespace {

// Metres that the land's skirt runs past the heightfield's edge.
constexpr float kSkirt = 3000.0F;
// Edge samples of the field per sample the skirt starts from.
constexpr int kSkirtStride = 8;

constexpr std::array<const char*, kRoadSurfaces> kSurfaceDefines{
    "#define SURFACE 0\n", "#define SURFACE 1\n", "#define SURFACE 2\n", "#define SURFACE 3\n"};

glm::vec3 mix3(glm::vec3 a, glm::vec3 b, float t) {
    return a + (b - a) * std::clamp(t, 0.0F, 1.0F);
}

float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0F, 1.0F);
    return t * t * (3.0F - 2.0F * t);
}

// How far (metres) the field's samples within the cell from (i0, j0) to (i1, j1) lie off
// the cell's two triangles, split from (i0, j0) to (i1, j1).
float cell_error(const Heightfield& f, int i0, int j0, int i1, int j1) {
    const float h00 = f.at(i0, j0);
    const float h10 = f.at(i1, j0);
    const float h01 = f.at(i0, j1);
    const float h11 = f.at(i1, j1);
    float error = 0.0F;
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const float u = static_cast<float>(i - i0) / static_cast<float>(std::max(i1 - i0, 1));
            const float v = static_cast<float>(j - j0) / static_cast<float>(std::max(j1 - j0, 1));
            const float drawn =
                u >= v ? h00 + u * (h10 - h00) + v * (h11 - h10) : h00 + v * (h01 - h00) + u * (h11 - h01);
            error = std::max(error, std::abs(f.at(i, j) - drawn));
        }
    }
    return error;
}

// A cheap hash in [0, 1) for the ground's colour variation.
float speckle(int i, int j) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 374761393U + static_cast<std::uint32_t>(j) * 668265263U;
    h = (h ^ (h >> 13U)) * 1274126177U;
    return static_cast<float>((h ^ (h >> 16U)) & 0xFFFFU) / 65535.0F;
}

}  // namespace

// Land and road: the light, the fog and the place in the shadow map are worked out per
// vertex; per pixel only the fine detail and one shadow lookup (a software renderer's cost
// is in the pixels); their a_colour is the ground's colour (the road's: across and along,
// metres). Without shadow lookups (PLAIN) the land is lit and fogged per vertex whole
// (vertex_lit_fragment); GRAINED adds the fine detail per pixel near the eye
// (grained_land_fragment). With shadow lookups the land (land_fragment, DETAIL near the eye)
// and the road (road_fragment, by SURFACE) share land_light.
void WorldRenderer::Impl::build_land_programs() {
    for (std::size_t shadowed = 0; shadowed < 2; ++shadowed) {
        const char* const shadows = shadowed != 0 ? kShadowsDefine : "";
        for (std::size_t detail = 0; detail < 2; ++detail) {
            land_programs[detail][shadowed] =
                shadowed == 0
                    ? (detail == 0 ? gl::build_program({glsl::kVersion, "#define PLAIN 1\n", kWorldLightGlsl,
                                                        glsl::kLandVertex},
                                                       {glsl::kVersion, glsl::kVertexLitFragment}, error)
                                   : gl::build_program({glsl::kVersion, "#define GRAINED 1\n",
                                                        kWorldLightGlsl, glsl::kLandVertex},
                                                       {glsl::kVersion, glsl::kGrainedLandFragment}, error))
                    : gl::build_program({glsl::kVersion, shadows, kWorldLightGlsl, glsl::kLandVertex},
                                        {glsl::kVersion, shadows, detail != 0 ? "#define DETAIL 1\n" : "",
                                         kWorldLightGlsl, glsl::kLandLight, glsl::kLandFragment},
                                        error);
        }
        for (std::size_t surface = 0; surface < kRoadSurfaces; ++surface) {
            road_programs[surface][shadowed] =
                gl::build_program({glsl::kVersion, shadows, kWorldLightGlsl, glsl::kLandVertex},
                                  {glsl::kVersion, shadows, kSurfaceDefines[surface], kWorldLightGlsl,
                                   glsl::kLandLight, glsl::kRoadFragment},
                                  error);
        }
        if (shadowed == 0) {
            for (std::size_t surface = 0; surface < kRoadSurfaces; ++surface) {
                plain_road_programs[surface] =
                    gl::build_program({glsl::kVersion, kWorldLightGlsl, glsl::kLandVertex},
                                      {glsl::kVersion, "#define PLAIN_GRAIN 1\n", kSurfaceDefines[surface],
                                       kWorldLightGlsl, glsl::kLandLight, glsl::kRoadFragment},
                                      error);
            }
        }
    }
}

glm::vec3 WorldRenderer::Impl::ground_colour(const Terrain& t, int i, int j, float h, glm::vec3 n) const {
    const WorldLook& l = t.look;
    const std::size_t at =
        static_cast<std::size_t>(j) * static_cast<std::size_t>(field->columns) + static_cast<std::size_t>(i);
    const float bare = at < t.bare.size() ? static_cast<float>(t.bare[at]) / 255.0F : 0.0F;
    glm::vec3 c = mix3(l.ground_low, l.ground_high, smooth(l.high_at * 0.4F, l.high_at * 1.4F, h));
    c *= 0.8F + 0.25F * speckle(i / 4, j / 4) + 0.15F * speckle(i, j);
    c = mix3(c, l.ground_steep, smooth(0.12F, 0.32F, 1.0F - n.y));
    c = mix3(c, l.ground_bare, bare * 0.8F);
    if (h < -0.2F) {
        c = mix3(c, l.ground_bare * 0.6F, smooth(-0.2F, -1.2F, h));
    }
    return c;
}

void WorldRenderer::Impl::build_land(const Terrain& t) {
    ground.release();
    road.release();
    skirt.release();
    chunks.clear();
    road_stretches.clear();
    ground_indices.clear();
    uploaded_land.clear();
    held = t.heightfield;
    field = held.get();
    const Heightfield& f = *field;
    if (f.columns < 2 || f.rows < 2) {
        return;
    }
    std::vector<LandVertex> vertices;
    vertices.reserve(static_cast<std::size_t>(f.columns) * f.rows);
    for (int j = 0; j < f.rows; ++j) {
        for (int i = 0; i < f.columns; ++i) {
            const float h = f.at(i, j);
            const float hx = f.at(std::min(i + 1, f.columns - 1), j) - f.at(std::max(i - 1, 0), j);
            const float hz = f.at(i, std::min(j + 1, f.rows - 1)) - f.at(i, std::max(j - 1, 0));
            const glm::vec3 n = glm::normalize(glm::vec3{-hx, 2.0F * f.cell, -hz});
            const glm::vec3 p{f.origin.x + static_cast<float>(i) * f.cell, h,
                              f.origin.y + static_cast<float>(j) * f.cell};
            vertices.push_back({p, n, ground_colour(t, i, j, h, n)});
        }
    }
    // Each chunk at four levels of detail (every sample, every 2nd, 4th, 8th), the
    // coarser ones with a curtain hanging from their edges that hides the cracks
    // against a finer neighbour. A finer neighbour lies nearer the eye, so a crack is
    // seen from outside the chunk: each curtain faces outwards only (the ground is drawn
    // with its back faces culled).
    std::vector<std::uint32_t> indices;
    auto index = [&](int i, int j) { return static_cast<std::uint32_t>(j * f.columns + i); };
    for (int cj = 0; cj < f.rows - 1; cj += kChunkCells) {
        for (int ci = 0; ci < f.columns - 1; ci += kChunkCells) {
            Chunk chunk;
            chunk.lo = glm::vec3{1e9F};
            chunk.hi = glm::vec3{-1e9F};
            const int i_end = std::min(ci + kChunkCells, f.columns - 1);
            const int j_end = std::min(cj + kChunkCells, f.rows - 1);
            for (int tj = cj; tj < j_end; tj += kTileCells) {
                for (int ti = ci; ti < i_end; ti += kTileCells) {
                    chunk.tiles.emplace_back();
                }
            }
            for (std::size_t lod = 0; lod < kLevelsOfDetail; ++lod) {
                const int step = 1 << lod;
                chunk.first[lod] = static_cast<GLsizei>(indices.size());
                auto at = [&](int i, int j) { return index(std::min(i, i_end), std::min(j, j_end)); };
                std::size_t tile_index = 0;
                for (int tj = cj; tj < j_end; tj += kTileCells) {
                    for (int ti = ci; ti < i_end; ti += kTileCells) {
                        Tile& tile = chunk.tiles[tile_index++];
                        tile.from = glm::ivec2{ti, tj};
                        tile.to =
                            glm::ivec2{std::min(ti + kTileCells, i_end), std::min(tj + kTileCells, j_end)};
                        tile.chunk_end = glm::ivec2{i_end, j_end};
                        tile.first[lod] = static_cast<GLsizei>(indices.size());
                        for (int j = tj; j < std::min(tj + kTileCells, j_end); j += step) {
                            for (int i = ti; i < std::min(ti + kTileCells, i_end); i += step) {
                                // Split from (i, j) to (i + 1, j + 1), as the physics world does.
                                for (std::uint32_t v : {at(i, j), at(i + step, j + step), at(i + step, j),
                                                        at(i, j), at(i, j + step), at(i + step, j + step)}) {
                                    indices.push_back(v);
                                    tile.lo = glm::min(tile.lo, vertices[v].position);
                                    tile.hi = glm::max(tile.hi, vertices[v].position);
                                }
                                chunk.error[lod] =
                                    std::max(chunk.error[lod], cell_error(f, i, j, std::min(i + step, i_end),
                                                                          std::min(j + step, j_end)));
                            }
                        }
                        tile.count[lod] = static_cast<GLsizei>(indices.size()) - tile.first[lod];
                        chunk.lo = glm::min(chunk.lo, tile.lo);
                        chunk.hi = glm::max(chunk.hi, tile.hi);
                    }
                }
                for (std::size_t side = 0; side < kSides; ++side) {
                    chunk.side_first[lod][side] = static_cast<GLsizei>(indices.size());
                }
                if (lod > 0) {
                    const glm::vec2 middle{f.origin.x + static_cast<float>(ci + i_end) * 0.5F * f.cell,
                                           f.origin.y + static_cast<float>(cj + j_end) * 0.5F * f.cell};
                    auto curtain = [&](int i0, int j0, int i1, int j1) {
                        std::uint32_t a = at(i0, j0);
                        std::uint32_t b = at(i1, j1);
                        const auto hang = [&](std::uint32_t v) {
                            LandVertex low = vertices[v];
                            low.position.y -= 2.5F * static_cast<float>(step);
                            vertices.push_back(low);
                            return static_cast<std::uint32_t>(vertices.size() - 1);
                        };
                        // Front faces turn clockwise as seen: cross(b - a, low - a) towards the eye.
                        const glm::vec3 pa = vertices[a].position;
                        const glm::vec3 pb = vertices[b].position;
                        const glm::vec2 out = (glm::vec2{pa.x + pb.x, pa.z + pb.z} * 0.5F) - middle;
                        const glm::vec3 n = glm::cross(pb - pa, glm::vec3{0.0F, -1.0F, 0.0F});
                        if (n.x * out.x + n.z * out.y < 0.0F) {
                            std::swap(a, b);
                        }
                        const std::uint32_t a_low = hang(a);
                        const std::uint32_t b_low = hang(b);
                        for (std::uint32_t v : {a, b, b_low, a, b_low, a_low}) {
                            indices.push_back(v);
                        }
                    };
                    for (std::size_t side = 0; side < kSides; ++side) {
                        chunk.side_first[lod][side] = static_cast<GLsizei>(indices.size());
                        if (side < 2) {
                            const int j = side == 0 ? cj : j_end;
                            for (int i = ci; i < i_end; i += step) {
                                curtain(i, j, i + step, j);
                            }
                        } else {
                            const int i = side == 2 ? ci : i_end;
                            for (int j = cj; j < j_end; j += step) {
                                curtain(i, j, i, j + step);
                            }
                        }
                        chunk.side_count[lod][side] =
                            static_cast<GLsizei>(indices.size()) - chunk.side_first[lod][side];
                    }
                }
                chunk.count[lod] = static_cast<GLsizei>(indices.size()) - chunk.first[lod];
            }
            chunks.push_back(chunk);
        }
    }
    const int across = (f.columns - 2) / kChunkCells + 1;
    const int down = (f.rows - 2) / kChunkCells + 1;
    for (int n = 0; n < static_cast<int>(chunks.size()); ++n) {
        const int ci = n % across;
        const int cj = n / across;
        chunks[static_cast<std::size_t>(n)].neighbour = {cj > 0 ? n - across : -1,
                                                         cj + 1 < down ? n + across : -1, ci > 0 ? n - 1 : -1,
                                                         ci + 1 < across ? n + 1 : -1};
    }
    ground = upload_land(vertices, &indices);
    ground_indices = std::move(indices);
    uploaded_land.clear();

    // The skirt: the edge of the field drawn out far past it, rising a little. Its long thin
    // triangles cost a software renderer per triangle, so it starts from every
    // kSkirtStride-th edge sample only, each set a little under the lowest ground around
    // it so that no gap opens between the field's edge and the skirt.
    const std::array<glm::ivec2, 4> corners{glm::ivec2{0, 0}, glm::ivec2{f.columns - 1, 0},
                                            glm::ivec2{f.columns - 1, f.rows - 1}, glm::ivec2{0, f.rows - 1}};
    std::vector<LandVertex> rim;
    for (std::size_t side = 0; side < corners.size(); ++side) {
        const glm::ivec2 from = corners[side];
        const glm::ivec2 to = corners[(side + 1) % corners.size()];
        const glm::ivec2 step = glm::sign(to - from);
        const int length = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
        for (int k = 0; k < length; k += kSkirtStride) {
            float low = 1e9F;
            for (int n = std::max(0, k - kSkirtStride); n <= std::min(length, k + kSkirtStride); ++n) {
                const glm::ivec2 q = from + step * n;
                low = std::min(low, f.at(q.x, q.y));
            }
            const glm::ivec2 at = from + step * k;
            LandVertex v = vertices[static_cast<std::size_t>(index(at.x, at.y))];
            v.position.y = low - 0.5F;
            rim.push_back(v);
        }
    }
    rim.push_back(rim.front());
    const glm::vec2 middle = (f.origin + f.far_corner()) * 0.5F;
    std::vector<LandVertex> ring;
    for (std::size_t e = 0; e + 1 < rim.size(); ++e) {
        std::array<glm::vec3, 2> near{};
        std::array<glm::vec3, 2> far{};
        std::array<glm::vec3, 2> colour{};
        for (std::size_t k = 0; k < 2; ++k) {
            const glm::vec3 p = rim[e + k].position;
            const glm::vec2 out = glm::normalize(glm::vec2{p.x, p.z} - middle);
            near[k] = p;
            far[k] = glm::vec3{p.x + out.x * kSkirt, p.y + 60.0F, p.z + out.y * kSkirt};
            colour[k] = rim[e + k].colour;
        }
        const glm::vec3 up{0.0F, 1.0F, 0.0F};
        for (int k : {0, 1, 3, 0, 3, 2}) {
            const glm::vec3 p =
                k < 2 ? near[static_cast<std::size_t>(k)] : far[static_cast<std::size_t>(k - 2)];
            ring.push_back({p, up, colour[static_cast<std::size_t>(k % 2)]});
        }
    }
    skirt = upload_land(ring, nullptr);

    // The road ribbon, a hand's breadth over the flat ground under it.
    std::vector<LandVertex> ribbon;
    const float half = t.road_width * 0.5F;
    const std::vector<glm::vec3>& path = t.road;
    float along = 0.0F;
    auto edge_at = [&](std::size_t i) {
        const glm::vec3 prev = path[i > 0 ? i - 1 : i];
        const glm::vec3 next = path[i + 1 < path.size() ? i + 1 : i];
        glm::vec2 d{next.x - prev.x, next.z - prev.z};
        d = glm::length(d) > 0.0F ? glm::normalize(d) : glm::vec2{0.0F, 1.0F};
        return glm::vec3{d.y, 0.0F, -d.x};
    };
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const glm::vec3 s0 = edge_at(i);
        const glm::vec3 s1 = edge_at(i + 1);
        const float length = glm::length(glm::vec2{path[i + 1].x - path[i].x, path[i + 1].z - path[i].z});
        const glm::vec3 lift{0.0F, 0.04F, 0.0F};
        const glm::vec3 up{0.0F, 1.0F, 0.0F};
        const LandVertex a{path[i] - s0 * half + lift, up, {-half, along, 0.0F}};
        const LandVertex b{path[i] + s0 * half + lift, up, {half, along, 0.0F}};
        const LandVertex c{path[i + 1] + s1 * half + lift, up, {half, along + length, 0.0F}};
        const LandVertex d{path[i + 1] - s1 * half + lift, up, {-half, along + length, 0.0F}};
        for (const LandVertex* v : {&a, &b, &c, &a, &c, &d}) {
            ribbon.push_back(*v);
        }
        road_stretches.emplace_back(
            glm::min(glm::min(a.position, b.position), glm::min(c.position, d.position)),
            glm::max(glm::max(a.position, b.position), glm::max(c.position, d.position)));
        along += length;
    }
    if (!ribbon.empty()) {
        road = upload_land(ribbon, nullptr);
    }
}

void WorldRenderer::Impl::use_lit_program(GLuint program, float detail_scale) const {
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(view_projection));
    apply_light(program);
    glUniform1i(glGetUniformLocation(program, "u_detail"), 0);
    glUniform1f(glGetUniformLocation(program, "u_detail_scale"), detail_scale);
}

void WorldRenderer::Impl::draw_land() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, detail_texture);

    const std::size_t shadowed = shadows_drawn ? 1 : 0;
    // What the shadow map may reach first: it lies nearer.
    for (const std::size_t shaded : {1, 0}) {
        const GLuint scenery_program = scenery_programs[shaded & shadowed];
        glUseProgram(scenery_program);
        glUniformMatrix4fv(glGetUniformLocation(scenery_program, "u_view_projection"), 1, GL_FALSE,
                           glm::value_ptr(view_projection));
        apply_light(scenery_program);
        draw_instances(visible[shaded], shaded != 0 ? InstanceSlot::kShaded : InstanceSlot::kUnshaded);
    }

    if (!land_shown) {
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, detail_texture);
    const std::array<glm::vec4, 6> planes = frustum_planes(view_projection);
    const std::array<glm::vec4, 6> shadow_planes = frustum_planes(shadow_view_projection);
    if (road.vao != 0) {
        // In its order, the road's stretches on which a shadow may fall with the shadow
        // lookup, the others without it.
        const std::size_t surface = std::min(static_cast<std::size_t>(road_surface), kRoadSurfaces - 1);
        const GLuint unshaded_program = !settings.ground_detail && shadowed == 0
                                            ? plain_road_programs[surface]
                                            : road_programs[surface][0];
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.0F, -2.0F);
        glBindVertexArray(road.vao);
        GLuint road_program = 0;
        GLint first = 0;
        for (std::size_t k = 0; k <= road_stretches.size(); ++k) {
            const GLuint program =
                k == road_stretches.size()
                    ? 0
                    : (find_near_casters(shadow_planes, road_stretches[k].first, road_stretches[k].second)
                           ? road_programs[surface][1]
                           : unshaded_program);
            const auto at = static_cast<GLint>(k * kStretchVertices);
            if (program != road_program && at > first) {
                use_lit_program(road_program, 0.7F);
                glUniform1f(glGetUniformLocation(road_program, "u_half_width"), road_width * 0.5F);
                glDrawArrays(GL_TRIANGLES, first, at - first);
                first = at;
            }
            road_program = program;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // The chunks in view, near to far, each with the cheapest program that draws it as it
    // looks: without the fine detail past its reach, without shadow lookups where no
    // shadow falls. Near the eye each tile of a chunk is chosen so on its own, and left
    // out when it lies outside the view; where a shadow may fall on part of a tile, its
    // cells are chosen so one by one.
    std::vector<std::pair<float, const Chunk*>>& order = land_order;
    order.clear();
    for (const Chunk& c : chunks) {
        if (c.count[0] > 0 && box_visible(planes, c.lo, c.hi)) {
            const glm::vec3 nearest = glm::clamp(eye, c.lo, c.hi);
            order.emplace_back(glm::length(nearest - eye), &c);
        }
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    GLuint bound = 0;
    auto use_land_program = [&](GLuint program) {
        if (program == bound) {
            return;
        }
        bound = program;
        use_lit_program(program, 0.23F);
        glUniform1f(glGetUniformLocation(program, "u_detail_gain"), look.detail * 1.1F);
        glUniform1f(glGetUniformLocation(program, "u_detail_reach"), kDetailReach);
    };
    // Seen from above, the ground's triangles turn clockwise: the back sides of hills are
    // culled before they reach the rasteriser.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glBindVertexArray(ground.vao);
    // What each land program draws: the ground's indices of its pieces, near to far, copied
    // into one list per program; each list is drawn with one call. The lists go to the
    // renderer only when they differ from the frame before's (a software renderer allocates
    // for every range of a multi-draw and for every upload).
    std::array<std::array<std::vector<std::uint32_t>, 2>, 2>& ranges = land_lists;
    for (auto& by_shade : ranges) {
        for (std::vector<std::uint32_t>& list : by_shade) {
            list.clear();
        }
    }
    const auto append = [this](std::vector<std::uint32_t>& list, GLsizei first, GLsizei count) {
        if (count > 0) {
            const auto from = ground_indices.begin() + first;
            list.insert(list.end(), from, from + count);
        }
    };
    auto detail_on = [&](glm::vec3 lo, glm::vec3 hi) {
        return settings.ground_detail && glm::length(glm::clamp(eye, lo, hi) - eye) < kDetailReach ? 1 : 0;
    };
    auto add = [&](glm::vec3 lo, glm::vec3 hi, GLsizei first, GLsizei count) {
        append(ranges[detail_on(lo, hi)][find_near_casters(shadow_planes, lo, hi) ? 1 : 0], first, count);
    };
    const Heightfield& f = *field;
    auto add_tile = [&](const Tile& tile, std::size_t lod) {
        std::array<std::vector<std::uint32_t>, 2>& by_shade = ranges[detail_on(tile.lo, tile.hi)];
        if (!find_near_casters(shadow_planes, tile.lo, tile.hi)) {
            append(by_shade[0], tile.first[lod], tile.count[lod]);
            return;
        }
        const int step = 1 << lod;
        GLsizei next = tile.first[lod];
        for (int j = tile.from.y; j < tile.to.y; j += step) {
            const int j1 = std::min(j + step, tile.chunk_end.y);
            for (int i = tile.from.x; i < tile.to.x; i += step) {
                const int i1 = std::min(i + step, tile.chunk_end.x);
                // The cell's two triangles lie no lower than their lowest corner.
                const float low = std::min({f.at(i, j), f.at(i1, j), f.at(i, j1), f.at(i1, j1)});
                const glm::vec3 lo{f.origin.x + static_cast<float>(i) * f.cell, low,
                                   f.origin.y + static_cast<float>(j) * f.cell};
                const glm::vec3 hi{f.origin.x + static_cast<float>(i1) * f.cell, low,
                                   f.origin.y + static_cast<float>(j1) * f.cell};
                append(by_shade[shadow_may_fall_on(near_casters, lo, hi) ? 1 : 0], next, kCellIndices);
                next += kCellIndices;
            }
        }
    };
    // Each chunk's level of detail (-1 where it is not drawn).
    std::vector<int>& lod_of = land_lod_of;
    lod_of.assign(chunks.size(), -1);
    for (auto& [distance, c] : order) {
        std::size_t lod = 0;
        const float seen_at = distance / std::max(settings.coarser_from, 0.01F);
        while (lod + 1 < kLevelsOfDetail && seen_at >= kDetailFrom[lod + 1] &&
               (lod + 2 < kLevelsOfDetail || c->error[lod + 1] <= seen_at * kCoarsestError)) {
            ++lod;
        }
        lod_of[static_cast<std::size_t>(c - chunks.data())] = static_cast<int>(lod);
    }
    for (const auto& [distance, c] : order) {
        const int lod = lod_of[static_cast<std::size_t>(c - chunks.data())];
        const auto l = static_cast<std::size_t>(lod);
        if (l >= kTiledLevels) {
            add(c->lo, c->hi, c->first[l], c->side_first[l][0] - c->first[l]);
        } else {
            for (const Tile& tile : c->tiles) {
                if (box_visible(planes, tile.lo, tile.hi)) {
                    add_tile(tile, l);
                }
            }
        }
        // A crack opens only against a neighbour drawn beside it at another level of detail,
        // and the curtain on that side is seen only from outside the chunk (from inside it is
        // culled). A finer neighbour's own curtain hides the crack seen from its far side.
        const std::array<bool, kSides> outside{(eye.z < c->lo.z), (eye.z > c->hi.z), (eye.x < c->lo.x),
                                               (eye.x > c->hi.x)};
        for (std::size_t side = 0; side < kSides; ++side) {
            const int n = c->neighbour[side];
            const int beside = n >= 0 ? lod_of[static_cast<std::size_t>(n)] : -1;
            if (outside[side] && beside >= 0 && beside != lod) {
                add(c->lo, c->hi, c->side_first[l][side], c->side_count[l][side]);
            }
        }
    }
    // The programs' lists one after another, the nearer ground's first.
    std::vector<std::uint32_t>& drawn = drawn_land;
    drawn.clear();
    std::array<std::pair<std::size_t, std::size_t>, 4> spans{};  // (detail, shadowed) by the order drawn
    std::array<std::pair<GLsizei, GLsizei>, 4> parts{};          // each one's first index and count
    std::size_t part = 0;
    for (const std::size_t detail : {1, 0}) {
        for (const std::size_t shade : {1, 0}) {
            const std::vector<std::uint32_t>& list = ranges[detail][shade];
            spans[part] = {detail, shade};
            parts[part++] = {static_cast<GLsizei>(drawn.size()), static_cast<GLsizei>(list.size())};
            drawn.insert(drawn.end(), list.begin(), list.end());
        }
    }
    if (drawn != uploaded_land) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ground.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawn.size() * sizeof(std::uint32_t)),
                     drawn.data(), GL_STREAM_DRAW);
        std::swap(drawn, uploaded_land);
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const auto [first, count] = parts[k];
        if (count > 0) {
            use_land_program(land_programs[spans[k].first][spans[k].second]);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(  // NOLINT
                               static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
        }
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    if (skirt.vao != 0) {
        use_land_program(land_programs[0][0]);
        glBindVertexArray(skirt.vao);
        glDrawArrays(GL_TRIANGLES, 0, skirt.count);
    }
    glBindVertexArray(0);
}

}  // namespace convoy
