#pragma once

// What the world renderer's files share (not to be included outside them): its GL buffers,
// its land's chunks, its scenery's instances and WorldRenderer::Impl.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/gl_api.h"
#include "platform/render/scenery_models.h"
#include "platform/render/sky_pass.h"
#include "platform/render/world_renderer.h"
#include "platform/world/terrain.h"

namespace convoy {

struct Heightfield;

namespace world_draw {

// Ground samples per side of a drawn chunk of land.
constexpr int kChunkCells = 32;

// Texels per side of the shadow map, and the half-width (metres) of the square it covers.
constexpr int kShadowSize = 768;
constexpr float kShadowReach = 70.0F;

// The road's surfaces (RoadSurface, in order), each a shader of its own.
constexpr std::size_t kRoadSurfaces = 4;

struct LandVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec3 colour;
};

// A tileable value-noise texture of `size` texels per side, summed over octaves; 0..255.
[[nodiscard]] std::vector<std::uint8_t> noise_texture(int size, int first_period, int octaves,
                                                      std::uint32_t seed);
// A repeating, mipmapped one-channel texture of `size` texels per side.
[[nodiscard]] GLuint make_texture(const std::vector<std::uint8_t>& texels, int size);

struct GpuBuffer {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint instances = 0;
    GLsizei count = 0;

    // Deletes what it holds and holds nothing.
    void release();
};

// Uploads `vertices` (attributes 0 to 2), drawn by `indices` when given, else in order.
GpuBuffer upload_land(const std::vector<LandVertex>& vertices, const std::vector<std::uint32_t>* indices);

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

    bool operator==(const Instance&) const = default;
};
// Scenery models and instance lists, by kind and level of detail: kind k's at detail d at
// k * kSceneryDetails + d.
constexpr std::size_t kSceneryModels = std::size(kSceneryKinds) * kSceneryDetails;
using SceneryLists = std::array<std::vector<Instance>, kSceneryModels>;

}  // namespace world_draw

struct WorldRenderer::Impl {
    std::string error;
    // The sky, with programs and a texture of its own.
    SkyPass sky{error};

    // The land's and the scenery's programs (world_land.cpp, world_scenery.cpp), lit without
    // and with the shadow map (index 1); the land's also without and with its fine detail,
    // the road's by surface.
    std::array<std::array<GLuint, 2>, 2> land_programs{};
    std::array<std::array<GLuint, 2>, world_draw::kRoadSurfaces> road_programs{};
    std::array<GLuint, 2> scenery_programs{};
    GLuint depth_scenery_program = 0;
    // Without shadows and the fine detail: the road's surface without its grain.
    std::array<GLuint, world_draw::kRoadSurfaces> plain_road_programs{};
    GLuint detail_texture = 0;

    // Land (world_land.cpp): the land being drawn, rebuilt when another heightfield comes into view; held so
    // that a new field never takes the old one's address unseen.
    std::shared_ptr<const Heightfield> held;
    const Heightfield* field = nullptr;
    bool land_shown = false;
    RoadSurface road_surface = RoadSurface::kAsphalt;
    float road_width = 9.0F;
    world_draw::GpuBuffer ground;
    world_draw::GpuBuffer road;
    world_draw::GpuBuffer skirt;
    std::vector<world_draw::Chunk> chunks;
    // Every index of the ground's chunks at every level of detail (ground.ibo holds only the
    // ones drawn: uploaded_land).
    std::vector<std::uint32_t> ground_indices;
    // The frame's lists of what each land program draws, and what they were joined into,
    // kept from frame to frame with their storage: the chunks in view with their distance,
    // each chunk's level of detail, each program's indices, and all of them in the order
    // drawn, as made this frame and as held by ground.ibo.
    std::vector<std::pair<float, const world_draw::Chunk*>> land_order;
    std::vector<int> land_lod_of;
    std::array<std::array<std::vector<std::uint32_t>, 2>, 2> land_lists;
    std::vector<std::uint32_t> drawn_land;
    std::vector<std::uint32_t> uploaded_land;
    // The box (lo, hi) of each stretch of the road, in its order.
    std::vector<std::pair<glm::vec3, glm::vec3>> road_stretches;

    // Scenery (world_scenery.cpp).
    std::array<world_draw::GpuBuffer, world_draw::kSceneryModels> models{};
    // Each kind's models' reach from their axis and their lowest and highest point, at scale 1,
    // at any level of detail.
    std::array<glm::vec3, std::size(kSceneryKinds)> model_extents{};
    // How far each model's surface lies off its kind's finest (metres at scale 1).
    std::array<float, world_draw::kSceneryModels> model_errors{};
    // The scenery in view, each kind's instances near to far: [1] where the sun's shadow map
    // may reach them, [0] where their every shadow lookup would read its lit border.
    std::array<world_draw::SceneryLists, 2> visible{};
    world_draw::SceneryLists casters{};
    // The vertex arrays and instance buffers of the scenery's three lists (InstanceSlot:
    // visible[1], visible[0], casters), by model, made when first drawn, and what each holds.
    std::array<std::array<std::pair<GLuint, GLuint>, world_draw::kSceneryModels>, 3> instance_buffers{};
    std::array<world_draw::SceneryLists, 3> uploaded_instances{};

    // The shadow map and what is drawn into it (world_shadows.cpp).
    GLuint shadow_texture = 0;
    GLuint shadow_fbo = 0;
    // The boxes (lo, hi) holding what this frame's shadow map was drawn from.
    std::vector<world_draw::CasterBox> caster_boxes;
    // Of those, the ones whose shadow may fall on the piece of land being drawn.
    std::vector<world_draw::CasterBox> near_casters;
    // The boxes of the scenery in view that looks the shadow map up at its corners (some of
    // which may lie outside the view), and the scenery near enough to cast a shadow into the
    // map, before it is known whether its shadow can be seen.
    std::vector<std::pair<glm::vec3, glm::vec3>> receiver_boxes;
    std::vector<std::pair<std::size_t, world_draw::Instance>> candidate_casters;
    std::vector<std::pair<glm::vec3, glm::vec3>> candidate_boxes;
    std::array<glm::vec4, 6> view_planes{};
    // Below the lowest ground that the shadow map covers: no shadow falls further down.
    float shadow_floor = 0.0F;

    // The frame being drawn (begin_frame()).
    WorldLook look;
    WorldLook default_look;
    glm::vec3 sun{glm::normalize(glm::vec3{-0.45F, 0.75F, -0.42F})};
    glm::mat4 view_projection{1.0F};
    glm::mat4 shadow_view_projection{1.0F};
    glm::vec3 eye{0.0F};
    float time = 0.0F;
    WorldDrawSettings settings;
    bool shadows_drawn = false;

    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    [[nodiscard]] bool ready() const;
    void begin_frame(const Engine& engine, const glm::mat4& vp, glm::vec3 from, double seconds,
                     const WorldDrawSettings& s);

    // Land (world_land.cpp).
    void build_land_programs();
    // The ground's colour at sample (i, j), from the look, the height, the slope and how bare it is.
    [[nodiscard]] glm::vec3 ground_colour(const Terrain& t, int i, int j, float h, glm::vec3 n) const;
    void build_land(const Terrain& t);
    // Makes `program` current with the view, the light and the detail texture (unit 0) at
    // `detail_scale` repeats a metre.
    void use_lit_program(GLuint program, float detail_scale) const;
    void draw_land();

    // Scenery (world_scenery.cpp).
    void build_scenery();
    void upload_model(std::size_t k, std::size_t detail);
    // Finds the scenery in view and the scenery that may cast a shadow into the map centred at `centre`.
    void find_scenery(const Engine& engine, glm::vec3 centre);
    // The model to draw kind k's piece of `scale` with at `distance` from the eye: the
    // coarsest whose surface lies within half a pixel of the finest's, a pixel's worth weighed
    // by how much of the piece's colour the fog leaves there.
    [[nodiscard]] std::size_t model_index(std::size_t k, float scale, float distance) const;
    // Draws each kind's instances in `lists` from `slot`'s instance buffers, uploading a
    // model's list only when it differs from what that buffer holds. The models are closed,
    // their triangles turning clockwise seen from outside: only the sides facing the eye are
    // drawn.
    enum class InstanceSlot : std::uint8_t { kShaded, kUnshaded, kCasters };
    void draw_instances(const world_draw::SceneryLists& lists, InstanceSlot slot);

    // Shadows (world_shadows.cpp).
    void build_shadow_map();
    // The sun's view of the shadow map centred at `centre`.
    [[nodiscard]] glm::mat4 shadow_matrix(glm::vec3 centre) const;
    // Where the shadow map is centred: ahead of the eye, on the ground, snapped to its texels
    // so that the shadows' edges do not crawl as the eye moves.
    [[nodiscard]] glm::vec3 shadow_centre() const;
    void render_shadows(const std::function<void()>& draw_casters);
    // A little below the lowest ground that the shadow map centred at `centre` may cover
    // (and far below without land).
    [[nodiscard]] float lowest_ground_near(glm::vec3 centre) const;
    // Whether the shadow of something in the box from lo to hi may be seen: whether the box,
    // swept away from the sun down to shadow_floor, reaches into the view (where the ground,
    // the road and the objects look the map up per pixel) or into the box of a piece of
    // scenery that looks it up at its corners.
    [[nodiscard]] bool shadow_may_be_seen(glm::vec3 lo, glm::vec3 hi) const;
    // Metres a point's shadow moves away from it, across the ground, per metre it stands above it.
    [[nodiscard]] glm::vec2 shadow_away() const { return shadow_shift_per_metre(sun); }
    // Metres the shade of a caster is widened by, for the shadow map's texels and its filter.
    static constexpr float kShadeMargin = 0.5F;

    // Whether the shadow of anything in `boxes` may fall within the box from lo to hi.
    [[nodiscard]] bool shadow_may_fall_on(const std::vector<world_draw::CasterBox>& boxes, glm::vec3 lo,
                                          glm::vec3 hi) const;
    // Keeps in near_casters the caster boxes whose shadow may fall within the box from lo to
    // hi (none where the box lies outside the shadow map); whether there are any.
    bool find_near_casters(const std::array<glm::vec4, 6>& shadow_planes, glm::vec3 lo, glm::vec3 hi);
    void apply_light(GLuint program) const;
};

}  // namespace convoy
