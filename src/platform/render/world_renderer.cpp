#include "platform/render/world_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/vector_relational.hpp>

#include "platform/engine/engine.h"
#include "platform/render/gl_program.h"
#include "platform/render/scenery_models.h"
#include "platform/render/shaders/glsl.h"
#include "platform/render/world_light.h"
#include "platform/world/heightfield.h"
#include "platform/world/scenery_field.h"
#include "platform/world/terrain.h"

namespace convoy {
namespace {

// Ground samples per side of a drawn chunk of land.
constexpr int kChunkCells = 32;
// Texels per side of the shadow map, and the half-width (metres) of the square it covers.
constexpr int kShadowSize = 768;
constexpr float kShadowReach = 70.0F;
// Metres that the land's skirt runs past the heightfield's edge.
constexpr float kSkirt = 3000.0F;
// Edge samples of the field per sample the skirt starts from.
constexpr int kSkirtStride = 8;

const char* const kVersion = "#version 330 core\n";

// The road's surfaces (RoadSurface, in order), each a shader of its own.
constexpr std::size_t kRoadSurfaces = 4;
constexpr std::array<const char*, kRoadSurfaces> kSurfaceDefines{
    "#define SURFACE 0\n", "#define SURFACE 1\n", "#define SURFACE 2\n", "#define SURFACE 3\n"};

// Land and road: the light, the fog and the place in the shadow map are worked out per
// vertex; per pixel only the fine detail and one shadow lookup (a software renderer's cost
// is in the pixels). a_colour is the ground's colour (the road's: across and along, metres).
const char* const kLandVertex = glsl::kLandVertex;

// What is lit and fogged per vertex whole (the land without its fine detail and without
// shadow lookups, PLAIN, and the scenery): one interpolated colour a pixel.
const char* const kVertexLitFragment = glsl::kVertexLitFragment;

// The land near the eye without shadow lookups: lit and fogged per vertex, the fine detail
// added per pixel.
const char* const kGrainedLandFragment = glsl::kGrainedLandFragment;

// What the land and road fragments share: their pixel lit and fogged.
const char* const kLandLight = glsl::kLandLight;

// The land on which a shadow may fall. The detail texture's value d scales the ground's
// colour by 1 + gain * (d - 0.5); built with DETAIL for the land near the eye, without it for
// the land past the detail's reach.
const char* const kLandFragment = glsl::kLandFragment;

// The road ribbon, by surface (SURFACE 0 asphalt, 1 gravel, 2 dirt, 3 snow).
const char* const kRoadFragment = glsl::kRoadFragment;

// Scenery: all its light per vertex, the sun's shadow included.
const char* const kSceneryVertex = glsl::kSceneryVertex;

const char* const kDepthSceneryVertex = glsl::kDepthSceneryVertex;

const char* const kDepthFragment = glsl::kDepthFragment;

// The view ray is worked out at the corners and interpolated: the direction (before
// normalising) is linear across the screen, and the per-pixel work stays small.
const char* const kSkyVertex = glsl::kSkyVertex;

const char* const kSkyFragment = glsl::kSkyFragment;

struct LandVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec3 colour;
};

// A tileable value-noise texture of `size` texels per side, summed over octaves; 0..255.
std::vector<std::uint8_t> noise_texture(int size, int first_period, int octaves, std::uint32_t seed) {
    std::vector<float> sum(static_cast<std::size_t>(size) * size, 0.0F);
    float amplitude = 1.0F;
    float total = 0.0F;
    for (int o = 0; o < octaves; ++o) {
        const int period = first_period << o;
        auto lattice = [&](int x, int y) {
            std::uint32_t h = static_cast<std::uint32_t>((x % period + period) % period) * 73856093U ^
                              static_cast<std::uint32_t>((y % period + period) % period) * 19349663U ^
                              (seed + static_cast<std::uint32_t>(o)) * 83492791U;
            h ^= h >> 13U;
            h *= 0x5bd1e995U;
            h ^= h >> 15U;
            return static_cast<float>(h & 0xFFFFU) / 65535.0F;
        };
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float fx =
                    static_cast<float>(x) * static_cast<float>(period) / static_cast<float>(size);
                const float fy =
                    static_cast<float>(y) * static_cast<float>(period) / static_cast<float>(size);
                const int ix = static_cast<int>(fx);
                const int iy = static_cast<int>(fy);
                float tx = fx - static_cast<float>(ix);
                float ty = fy - static_cast<float>(iy);
                tx = tx * tx * (3.0F - 2.0F * tx);
                ty = ty * ty * (3.0F - 2.0F * ty);
                const float a = lattice(ix, iy);
                const float b = lattice(ix + 1, iy);
                const float c = lattice(ix, iy + 1);
                const float d = lattice(ix + 1, iy + 1);
                sum[static_cast<std::size_t>(y) * size + x] +=
                    amplitude * (a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty);
            }
        }
        total += amplitude;
        amplitude *= 0.55F;
    }
    std::vector<std::uint8_t> texels(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) {
        texels[i] = static_cast<std::uint8_t>(std::clamp(sum[i] / total, 0.0F, 1.0F) * 255.0F);
    }
    return texels;
}

GLuint make_texture(const std::vector<std::uint8_t>& texels, int size) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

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

struct GpuBuffer {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint instances = 0;
    GLsizei count = 0;

    void release() {
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteBuffers(1, &instances);
        glDeleteVertexArrays(1, &vao);
        *this = GpuBuffer{};
    }
};

GpuBuffer upload_land(const std::vector<LandVertex>& vertices, const std::vector<std::uint32_t>* indices) {
    GpuBuffer b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LandVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LandVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(LandVertex),
                          reinterpret_cast<const void*>(offsetof(LandVertex, normal)));  // NOLINT
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(LandVertex),
                          reinterpret_cast<const void*>(offsetof(LandVertex, colour)));  // NOLINT
    if (indices != nullptr) {
        glGenBuffers(1, &b.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices->size() * sizeof(std::uint32_t)), indices->data(),
                     GL_STATIC_DRAW);
        b.count = static_cast<GLsizei>(indices->size());
    } else {
        b.count = static_cast<GLsizei>(vertices.size());
    }
    glBindVertexArray(0);
    return b;
}

// Levels of detail of the ground, and the distance (metres) from which each coarser one is used.
constexpr std::size_t kLevelsOfDetail = 4;
constexpr std::array<float, kLevelsOfDetail> kDetailFrom{0.0F, 50.0F, 140.0F, 320.0F};
// The coarsest level is drawn only where it lies off the heightfield by this much at most
// per metre of distance (a pixel or so): its hills keep their outline.
constexpr float kCoarsestError = 1.0F / 400.0F;
// Metres from the eye at which the ground's fine detail has faded out.
constexpr float kDetailReach = 100.0F;

// Cells a side of a chunk's tiles: near the eye each tile is drawn, or left out, on its own.
constexpr int kTileCells = 8;
// Indices of a cell's two triangles.
constexpr GLsizei kCellIndices = 6;
// Vertices of a stretch of the road (its two triangles).
constexpr std::size_t kStretchVertices = 6;
// The levels of detail drawn tile by tile (the nearer ones).
constexpr std::size_t kTiledLevels = 2;

struct Tile {
    std::array<GLsizei, kLevelsOfDetail> first{};  // index of the tile's first index, per level of detail
    std::array<GLsizei, kLevelsOfDetail> count{};
    glm::vec3 lo{1e9F};
    glm::vec3 hi{-1e9F};
    // Its first sample, the sample its cells end at and the chunk's last sample (x, z): its
    // cells at a level of detail run row by row from `from` in steps of the level's, the
    // last ones of the chunk ending at `chunk_end`.
    glm::ivec2 from{0};
    glm::ivec2 to{0};
    glm::ivec2 chunk_end{0};
};

// A box holding something drawn into the shadow map.
using CasterBox = std::pair<glm::vec3, glm::vec3>;

// A chunk's sides: towards -z, +z, -x and +x.
constexpr std::size_t kSides = 4;

struct Chunk {
    // Per level of detail: its cells tile by tile, then its curtain side by side, all in one range.
    std::array<GLsizei, kLevelsOfDetail> first{};  // index of the first index, per level of detail
    std::array<GLsizei, kLevelsOfDetail> count{};
    std::array<std::array<GLsizei, kSides>, kLevelsOfDetail> side_first{};
    std::array<std::array<GLsizei, kSides>, kLevelsOfDetail> side_count{};
    // The chunks next to it by side (an index into the chunks), -1 past the field's edge.
    std::array<int, kSides> neighbour{-1, -1, -1, -1};
    std::vector<Tile> tiles;
    // Metres that the ground drawn at a level of detail lies off the heightfield at most.
    std::array<float, kLevelsOfDetail> error{};
    glm::vec3 lo{0.0F};
    glm::vec3 hi{0.0F};
};

struct Instance {
    glm::vec4 place;  // x, y, z, yaw (radians)
    glm::vec4 tint;   // r, g, b, scale
};
// Scenery models and instance lists, by kind and level of detail: kind k's at detail d at
// k * kSceneryDetails + d.
constexpr std::size_t kSceneryModels = std::size(kSceneryKinds) * kSceneryDetails;
using SceneryLists = std::array<std::vector<Instance>, kSceneryModels>;

// Ranges of an index buffer to draw with one call, a range that continues the last one
// joined to it.
struct IndexRanges {
    std::vector<GLsizei> counts;
    std::vector<const void*> firsts;
    GLsizei end = -1;

    void add(GLsizei first, GLsizei count) {
        if (count <= 0) {
            return;
        }
        if (first == end) {
            counts.back() += count;
        } else {
            counts.push_back(count);
            firsts.push_back(reinterpret_cast<const void*>(  // NOLINT
                static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
        }
        end = first + count;
    }
};

}  // namespace

struct WorldRenderer::Impl {
    std::string error;
    // The lit programs without and with the shadow map (index 1); the land's also without
    // and with its fine detail, the road's by surface.
    std::array<std::array<GLuint, 2>, 2> land_programs{};
    std::array<std::array<GLuint, 2>, kRoadSurfaces> road_programs{};
    std::array<GLuint, 2> scenery_programs{};
    GLuint depth_scenery_program = 0;
    // Without shadows and the fine detail: the road's surface without its grain.
    std::array<GLuint, kRoadSurfaces> plain_road_programs{};
    GLuint sky_program = 0;
    GLuint cloudless_sky_program = 0;
    GLuint sky_vao = 0;
    GLuint detail_texture = 0;
    GLuint cloud_texture = 0;
    GLuint shadow_texture = 0;
    GLuint shadow_fbo = 0;

    // The land being drawn, rebuilt when another heightfield comes into view; held so that
    // a new field never takes the old one's address unseen.
    std::shared_ptr<const Heightfield> held;
    const Heightfield* field = nullptr;
    bool land_shown = false;
    RoadSurface road_surface = RoadSurface::kAsphalt;
    float road_width = 9.0F;
    GpuBuffer ground;
    GpuBuffer road;
    GpuBuffer skirt;
    std::vector<Chunk> chunks;
    // The box (lo, hi) of each stretch of the road, in its order.
    std::vector<std::pair<glm::vec3, glm::vec3>> road_stretches;

    std::array<GpuBuffer, kSceneryModels> models{};
    // Each kind's models' reach from their axis and their lowest and highest point, at scale 1,
    // at any level of detail.
    std::array<glm::vec3, std::size(kSceneryKinds)> model_extents{};
    // How far each model's surface lies off its kind's finest (metres at scale 1).
    std::array<float, kSceneryModels> model_errors{};
    // The boxes (lo, hi) holding what this frame's shadow map was drawn from.
    std::vector<CasterBox> caster_boxes;
    // Of those, the ones whose shadow may fall on the piece of land being drawn.
    std::vector<CasterBox> near_casters;
    // The boxes of the scenery in view that looks the shadow map up at its corners (some of
    // which may lie outside the view), and the scenery near enough to cast a shadow into the
    // map, before it is known whether its shadow can be seen.
    std::vector<std::pair<glm::vec3, glm::vec3>> receiver_boxes;
    std::vector<std::pair<std::size_t, Instance>> candidate_casters;
    std::vector<std::pair<glm::vec3, glm::vec3>> candidate_boxes;
    std::array<glm::vec4, 6> view_planes{};
    // Below the lowest ground that the shadow map covers: no shadow falls further down.
    float shadow_floor = 0.0F;
    // The scenery in view, each kind's instances near to far: [1] where the sun's shadow map
    // may reach them, [0] where their every shadow lookup would read its lit border.
    std::array<SceneryLists, 2> visible{};
    SceneryLists casters{};

    WorldLook look;
    WorldLook default_look;
    glm::vec3 sun{glm::normalize(glm::vec3{-0.45F, 0.75F, -0.42F})};
    glm::mat4 view_projection{1.0F};
    glm::mat4 shadow_view_projection{1.0F};
    glm::vec3 eye{0.0F};
    float time = 0.0F;
    WorldDrawSettings settings;
    bool shadows_drawn = false;

    Impl() {
        for (std::size_t shadowed = 0; shadowed < 2; ++shadowed) {
            const char* const shadows = shadowed != 0 ? kShadowsDefine : "";
            for (std::size_t detail = 0; detail < 2; ++detail) {
                land_programs[detail][shadowed] =
                    shadowed == 0
                        ? (detail == 0 ? gl::build_program(
                                             {kVersion, "#define PLAIN 1\n", kWorldLightGlsl, kLandVertex},
                                             {kVersion, kVertexLitFragment}, error)
                                       : gl::build_program(
                                             {kVersion, "#define GRAINED 1\n", kWorldLightGlsl, kLandVertex},
                                             {kVersion, kGrainedLandFragment}, error))
                        : gl::build_program({kVersion, shadows, kWorldLightGlsl, kLandVertex},
                                            {kVersion, shadows, detail != 0 ? "#define DETAIL 1\n" : "",
                                             kWorldLightGlsl, kLandLight, kLandFragment},
                                            error);
            }
            for (std::size_t surface = 0; surface < kRoadSurfaces; ++surface) {
                road_programs[surface][shadowed] = gl::build_program(
                    {kVersion, shadows, kWorldLightGlsl, kLandVertex},
                    {kVersion, shadows, kSurfaceDefines[surface], kWorldLightGlsl, kLandLight, kRoadFragment},
                    error);
            }
            if (shadowed == 0) {
                for (std::size_t surface = 0; surface < kRoadSurfaces; ++surface) {
                    plain_road_programs[surface] =
                        gl::build_program({kVersion, kWorldLightGlsl, kLandVertex},
                                          {kVersion, "#define PLAIN_GRAIN 1\n", kSurfaceDefines[surface],
                                           kWorldLightGlsl, kLandLight, kRoadFragment},
                                          error);
                }
            }
            scenery_programs[shadowed] = gl::build_program(
                {kVersion, shadows, kWorldLightGlsl, kSceneryVertex}, {kVersion, kVertexLitFragment}, error);
        }
        depth_scenery_program =
            gl::build_program({kVersion, kDepthSceneryVertex}, {kVersion, kDepthFragment}, error);
        sky_program =
            gl::build_program({kVersion, kSkyVertex}, {kVersion, "#define CLOUDS 1\n", kSkyFragment}, error);
        cloudless_sky_program = gl::build_program({kVersion, kSkyVertex}, {kVersion, kSkyFragment}, error);
        glGenVertexArrays(1, &sky_vao);
        detail_texture = make_texture(noise_texture(256, 8, 5, 17U), 256);
        cloud_texture = make_texture(noise_texture(256, 4, 5, 91U), 256);

        glGenTextures(1, &shadow_texture);
        glBindTexture(GL_TEXTURE_2D, shadow_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Past its edges the map is lit: depth 1 compares as nearer than anything.
        const std::array<float, 4> lit_border{1.0F, 1.0F, 1.0F, 1.0F};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit_border.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &shadow_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        for (std::size_t k = 0; k < std::size(kSceneryKinds); ++k) {
            model_extents[k] = glm::vec3{0.0F, 1e9F, -1e9F};
            // (A kind whose coarser levels are its finest has those levels left empty.)
            for (std::size_t detail = 0; detail < kSceneryDetails; ++detail) {
                if (detail == 0 || scenery_model_error(kSceneryKinds[k], detail) > 0.0F) {
                    upload_model(k, detail);
                }
            }
        }
    }
    ~Impl() {
        ground.release();
        road.release();
        skirt.release();
        for (GpuBuffer& m : models) {
            m.release();
        }
        glDeleteFramebuffers(1, &shadow_fbo);
        glDeleteTextures(1, &shadow_texture);
        glDeleteTextures(1, &detail_texture);
        glDeleteTextures(1, &cloud_texture);
        glDeleteVertexArrays(1, &sky_vao);
        for (GLuint p : {depth_scenery_program, sky_program, cloudless_sky_program}) {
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
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    [[nodiscard]] bool ready() const {
        bool built = depth_scenery_program != 0 && sky_program != 0 && cloudless_sky_program != 0;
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

    void upload_model(std::size_t k, std::size_t detail) {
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
        glGenBuffers(1, &b.instances);
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), nullptr);
        glVertexAttribDivisor(3, 1);
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(offsetof(Instance, tint)));  // NOLINT
        glVertexAttribDivisor(4, 1);
        glBindVertexArray(0);
        models[k * kSceneryDetails + detail] = b;
    }

    // The ground's colour at sample (i, j), from the look, the height, the slope and how bare it is.
    [[nodiscard]] glm::vec3 ground_colour(const Terrain& t, int i, int j, float h, glm::vec3 n) const {
        const WorldLook& l = t.look;
        const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(field->columns) +
                               static_cast<std::size_t>(i);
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

    void build_land(const Terrain& t) {
        ground.release();
        road.release();
        skirt.release();
        chunks.clear();
        road_stretches.clear();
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
                            tile.to = glm::ivec2{std::min(ti + kTileCells, i_end),
                                                 std::min(tj + kTileCells, j_end)};
                            tile.chunk_end = glm::ivec2{i_end, j_end};
                            tile.first[lod] = static_cast<GLsizei>(indices.size());
                            for (int j = tj; j < std::min(tj + kTileCells, j_end); j += step) {
                                for (int i = ti; i < std::min(ti + kTileCells, i_end); i += step) {
                                    // Split from (i, j) to (i + 1, j + 1), as the physics world does.
                                    for (std::uint32_t v :
                                         {at(i, j), at(i + step, j + step), at(i + step, j), at(i, j),
                                          at(i, j + step), at(i + step, j + step)}) {
                                        indices.push_back(v);
                                        tile.lo = glm::min(tile.lo, vertices[v].position);
                                        tile.hi = glm::max(tile.hi, vertices[v].position);
                                    }
                                    chunk.error[lod] = std::max(chunk.error[lod],
                                                                cell_error(f, i, j, std::min(i + step, i_end),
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
            chunks[static_cast<std::size_t>(n)].neighbour = {
                cj > 0 ? n - across : -1, cj + 1 < down ? n + across : -1, ci > 0 ? n - 1 : -1,
                ci + 1 < across ? n + 1 : -1};
        }
        ground = upload_land(vertices, &indices);

        // The skirt: the edge of the field drawn out far past it, rising a little. Its long thin
        // triangles cost a software renderer per triangle, so it starts from every
        // kSkirtStride-th edge sample only, each set a little under the lowest ground around
        // it so that no gap opens between the field's edge and the skirt.
        const std::array<glm::ivec2, 4> corners{glm::ivec2{0, 0}, glm::ivec2{f.columns - 1, 0},
                                                glm::ivec2{f.columns - 1, f.rows - 1},
                                                glm::ivec2{0, f.rows - 1}};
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

    void begin_frame(const Engine& engine, const glm::mat4& vp, glm::vec3 from, double seconds,
                     const WorldDrawSettings& s) {
        view_projection = vp;
        eye = from;
        time = static_cast<float>(std::fmod(seconds, 3600.0));
        settings = s;
        shadows_drawn = false;
        const Terrain* found = nullptr;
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
            if (found->heightfield != held) {
                build_land(*found);
            }
            look = found->look;
            road_surface = found->road_surface;
            road_width = found->road_width;
        }

        // The scenery in view (and, for the shadow map, near the eye).
        const std::array<glm::vec4, 6> planes = frustum_planes(vp);
        // Past this the fog hides four fifths of a piece.
        const float reach = look.fog_half_distance * 1.8F;
        const glm::vec3 centre = shadow_centre();
        shadow_view_projection = shadow_matrix(centre);
        // The sides of the shadow map's square, pushed out past the texels its filter reads
        // around a lookup (and the lift of a lookup off its surface): a piece wholly outside
        // them is lit everywhere.
        std::array<glm::vec4, 6> shadow_sides = frustum_planes(shadow_view_projection);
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
                const float radius = 8.0F * item.scale;
                if (settings.shadows && !item.minor &&
                    std::abs(item.position.x - centre.x) < kShadowReach + radius &&
                    std::abs(item.position.z - centre.z) < kShadowReach + radius) {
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
                std::sort(list.begin(), list.end(), [this](const Instance& a, const Instance& b) {
                    const glm::vec3 to_a = glm::vec3{a.place} - eye;
                    const glm::vec3 to_b = glm::vec3{b.place} - eye;
                    return glm::dot(to_a, to_a) < glm::dot(to_b, to_b);
                });
            }
        }
    }

    // The model to draw kind k's piece of `scale` with at `distance` from the eye: the
    // coarsest whose surface lies within half a pixel of the finest's, a pixel's worth weighed
    // by how much of the piece's colour the fog leaves there.
    [[nodiscard]] std::size_t model_index(std::size_t k, float scale, float distance) const {
        const std::size_t finest = k * kSceneryDetails;
        if (settings.pixels_per_metre <= 0.0F) {
            return finest;
        }
        const float d = distance / std::max(look.fog_half_distance, 1.0F);
        const float fog = std::clamp(1.0F - std::exp(-0.6931F * d * std::sqrt(d)), 0.0F, 1.0F);
        const float pixels_per_metre =
            settings.pixels_per_metre * scale / std::max(distance, 1.0F) * (1.0F - fog);
        std::size_t detail = 0;
        while (detail + 1 < kSceneryDetails && model_errors[finest + detail + 1] > 0.0F &&
               model_errors[finest + detail + 1] * pixels_per_metre <= 0.5F) {
            ++detail;
        }
        return finest + detail;
    }

    // The sun's view of the shadow map centred at `centre`.
    [[nodiscard]] glm::mat4 shadow_matrix(glm::vec3 centre) const {
        const glm::mat4 view = glm::lookAtLH(centre + sun * 150.0F, centre, glm::vec3{0.0F, 0.0F, 1.0F});
        const glm::mat4 projection =
            glm::orthoLH_NO(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1.0F, 320.0F);
        return projection * view;
    }

    // Where the shadow map is centred: ahead of the eye, on the ground, snapped to its texels
    // so that the shadows' edges do not crawl as the eye moves.
    [[nodiscard]] glm::vec3 shadow_centre() const {
        const glm::vec4 far_centre = glm::inverse(view_projection) * glm::vec4{0.0F, -0.3F, 1.0F, 1.0F};
        glm::vec3 forward = glm::vec3{far_centre} / far_centre.w - eye;
        forward.y = 0.0F;
        forward = glm::length(forward) > 0.0F ? glm::normalize(forward) : glm::vec3{0.0F, 0.0F, 1.0F};
        glm::vec3 c = eye + forward * (kShadowReach * 0.55F);
        const float texel = 2.0F * kShadowReach / static_cast<float>(kShadowSize);
        c.x = std::floor(c.x / texel) * texel;
        c.z = std::floor(c.z / texel) * texel;
        c.y = field != nullptr ? field->height_at(c.x, c.z) : 0.0F;
        return c;
    }

    // Draws each kind's instances in `lists`. The models are closed, their triangles turning
    // clockwise seen from outside: only the sides facing the eye are drawn.
    void draw_instances(const SceneryLists& lists) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        for (std::size_t i = 0; i < lists.size(); ++i) {
            if (lists[i].empty()) {
                continue;
            }
            const GpuBuffer& m = models[i];
            glBindBuffer(GL_ARRAY_BUFFER, m.instances);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lists[i].size() * sizeof(Instance)),
                         lists[i].data(), GL_STREAM_DRAW);
            glBindVertexArray(m.vao);
            glDrawArraysInstanced(GL_TRIANGLES, 0, m.count, static_cast<GLsizei>(lists[i].size()));
        }
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glBindVertexArray(0);
    }

    void render_shadows(const std::function<void()>& draw_casters) {
        if (!settings.shadows) {
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(depth_scenery_program);
        glUniformMatrix4fv(glGetUniformLocation(depth_scenery_program, "u_view_projection"), 1, GL_FALSE,
                           glm::value_ptr(shadow_view_projection));
        draw_instances(casters);
        draw_casters();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadows_drawn = true;
    }

    // A little below the lowest ground that the shadow map centred at `centre` may cover
    // (and far below without land).
    [[nodiscard]] float lowest_ground_near(glm::vec3 centre) const {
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

    // Whether the shadow of something in the box from lo to hi may be seen: whether the box,
    // swept away from the sun down to shadow_floor, reaches into the view (where the ground,
    // the road and the objects look the map up per pixel) or into the box of a piece of
    // scenery that looks it up at its corners.
    [[nodiscard]] bool shadow_may_be_seen(glm::vec3 lo, glm::vec3 hi) const {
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
        return std::any_of(receiver_boxes.begin(), receiver_boxes.end(), [&](const auto& box) {
            return glm::all(glm::lessThanEqual(swept_lo, box.second)) &&
                   glm::all(glm::lessThanEqual(box.first, swept_hi));
        });
    }

    // Metres a point's shadow moves away from it, across the ground, per metre it stands above it.
    [[nodiscard]] glm::vec2 shadow_away() const { return shadow_shift_per_metre(sun); }
    // Metres the shade of a caster is widened by, for the shadow map's texels and its filter.
    static constexpr float kShadeMargin = 0.5F;

    // Whether the shadow of anything in `boxes` may fall within the box from lo to hi.
    [[nodiscard]] bool shadow_may_fall_on(const std::vector<CasterBox>& boxes, glm::vec3 lo,
                                          glm::vec3 hi) const {
        const glm::vec2 away = shadow_away();
        return std::any_of(boxes.begin(), boxes.end(), [&](const CasterBox& c) {
            return shade_may_fall_on(c.first, c.second, away, kShadeMargin, lo, hi);
        });
    }

    // Keeps in near_casters the caster boxes whose shadow may fall within the box from lo to
    // hi (none where the box lies outside the shadow map); whether there are any.
    bool find_near_casters(const std::array<glm::vec4, 6>& shadow_planes, glm::vec3 lo, glm::vec3 hi) {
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

    void apply_light(GLuint program) const {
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
        glActiveTexture(GL_TEXTURE0);
    }

    // Makes `program` current with the view, the light and the detail texture (unit 0) at
    // `detail_scale` repeats a metre.
    void use_lit_program(GLuint program, float detail_scale) const {
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "u_view_projection"), 1, GL_FALSE,
                           glm::value_ptr(view_projection));
        apply_light(program);
        glUniform1i(glGetUniformLocation(program, "u_detail"), 0);
        glUniform1f(glGetUniformLocation(program, "u_detail_scale"), detail_scale);
    }

    void draw_land() {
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
            draw_instances(visible[shaded]);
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
        std::vector<std::pair<float, const Chunk*>> order;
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
        // What each land program draws, in ranges of the index buffer, near to far; each
        // program's ranges go to the renderer in one call.
        std::array<std::array<IndexRanges, 2>, 2> ranges;
        auto detail_on = [&](glm::vec3 lo, glm::vec3 hi) {
            return settings.ground_detail && glm::length(glm::clamp(eye, lo, hi) - eye) < kDetailReach ? 1
                                                                                                       : 0;
        };
        auto add = [&](glm::vec3 lo, glm::vec3 hi, GLsizei first, GLsizei count) {
            ranges[detail_on(lo, hi)][find_near_casters(shadow_planes, lo, hi) ? 1 : 0].add(first, count);
        };
        const Heightfield& f = *field;
        auto add_tile = [&](const Tile& tile, std::size_t lod) {
            std::array<IndexRanges, 2>& by_shade = ranges[detail_on(tile.lo, tile.hi)];
            if (!find_near_casters(shadow_planes, tile.lo, tile.hi)) {
                by_shade[0].add(tile.first[lod], tile.count[lod]);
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
                    by_shade[shadow_may_fall_on(near_casters, lo, hi) ? 1 : 0].add(next, kCellIndices);
                    next += kCellIndices;
                }
            }
        };
        // Each chunk's level of detail (-1 where it is not drawn).
        std::vector<int> lod_of(chunks.size(), -1);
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
        for (const auto& detail : {1, 0}) {
            for (const auto& shadowed : {1, 0}) {
                IndexRanges& r = ranges[static_cast<std::size_t>(detail)][static_cast<std::size_t>(shadowed)];
                if (!r.counts.empty()) {
                    use_land_program(
                        land_programs[static_cast<std::size_t>(detail)][static_cast<std::size_t>(shadowed)]);
                    glMultiDrawElements(GL_TRIANGLES, r.counts.data(), GL_UNSIGNED_INT, r.firsts.data(),
                                        static_cast<GLsizei>(r.counts.size()));
                }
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

    void draw_sky() {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        const GLuint sky = settings.clouds ? sky_program : cloudless_sky_program;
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
        glBindTexture(GL_TEXTURE_2D, cloud_texture);
        glUniform1i(glGetUniformLocation(sky, "u_clouds"), 0);
        glBindVertexArray(sky_vao);
        glEnable(GL_CLIP_DISTANCE0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisable(GL_CLIP_DISTANCE0);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }
};

std::array<glm::vec4, 6> frustum_planes(const glm::mat4& m) {
    const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

glm::vec2 shadow_shift_per_metre(glm::vec3 sun) {
    return -glm::vec2{sun.x, sun.z} / std::max(sun.y, 0.05F);
}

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

bool box_visible(const std::array<glm::vec4, 6>& planes, glm::vec3 lo, glm::vec3 hi) {
    for (const glm::vec4& p : planes) {
        const glm::vec3 far{p.x >= 0.0F ? hi.x : lo.x, p.y >= 0.0F ? hi.y : lo.y, p.z >= 0.0F ? hi.z : lo.z};
        if (glm::dot(glm::vec3{p}, far) + p.w < 0.0F) {
            return false;
        }
    }
    return true;
}

WorldRenderer::WorldRenderer() : impl_(std::make_unique<Impl>()) {}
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
float WorldRenderer::shadow_texels_per_metre() {
    return static_cast<float>(kShadowSize) / (2.0F * kShadowReach);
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
    impl_->draw_sky();
}

}  // namespace convoy
