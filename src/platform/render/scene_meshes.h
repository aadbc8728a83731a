#pragma once

// The scene renderer's meshes (not to be included outside render/): the unit meshes that the
// Renderer components' names stand for, the parts each name is drawn as, and where a placed
// mesh lies.

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace convoy::scene_draw {

// Surface effects of the object shader (u_pattern).
enum Pattern : int {
    kPlain = 0,
    kGrid = 1,
    kRoad = 2,
    kWater = 3,
    kGatePanel = 4,
    kFire = 5,
    kCrate = 6,
    kConcrete = 7,
    kRamp = 8,
    kBarrel = 9
};

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    float shade;
};
enum class MeshId { kBox, kCylinder, kWheel, kPlane, kSphere, kCone, kGateFrame, kGatePanel, kFire, kPuff };

// The round meshes are made at levels of detail, each with fewer segments round its axis
// (the sphere's rings in step) than the one before; the others at one only.
constexpr std::array<int, 3> kRoundSegments{28, 16, 10};

// Whether mesh `id` is made at levels of detail (kRoundSegments).
[[nodiscard]] bool round_mesh(MeshId id);
// Segments round the axis of round mesh `id` at level of detail `detail`. A wheel's second
// level has half its finest's, so that its seven spokes (two segments each at the finest)
// stay where they are.
[[nodiscard]] int round_segments(MeshId id, std::size_t detail);
// The level of detail at which round mesh `id` of `radius` pixels on the screen (or texels
// in the shadow map) looks as it does at the finest: its outline off the true circle by a
// third of a pixel at most. Another mesh has one level only.
[[nodiscard]] std::size_t round_detail(MeshId id, float radius);

// Mesh `id` at level of detail `detail` (round meshes only; 0 the finest): triangles of three
// vertices, within the cube from -0.5 to 0.5.
[[nodiscard]] std::vector<Vertex> build_mesh(MeshId id, std::size_t detail = 0);

struct MeshPart {
    MeshId mesh;
    Pattern pattern;
    float emissive;
    bool transparent;
    bool additive;
};

// The parts a Renderer's mesh name is drawn as (a box for an unknown name), from a table
// that lives as long as the program: looked up for every renderer every frame, unallocated.
[[nodiscard]] const std::vector<MeshPart>& parts_of(const std::string& name);

// A box (lo, hi) holding a mesh of build_mesh() placed by `model` (each lies within the
// cube from -0.5 to 0.5, the fire's sway a little past it).
[[nodiscard]] std::pair<glm::vec3, glm::vec3> mesh_bounds(const glm::mat4& model);
// Whether a mesh of build_mesh() placed by `model` may be seen in the frustum of `planes`.
[[nodiscard]] bool mesh_visible(const std::array<glm::vec4, 6>& planes, const glm::mat4& model);
// How much `model` scales along each of its axes.
[[nodiscard]] glm::vec3 model_scale(const glm::mat4& model);
// The largest half-extent of a mesh of build_mesh() placed by `model`.
[[nodiscard]] float mesh_reach(const glm::mat4& model);
// The largest radius round the axis of round mesh `id` placed by `model` (its outline's
// polygon lies off the circle by a share of it); another mesh's reach.
[[nodiscard]] float round_radius(MeshId id, const glm::mat4& model);
// The normal matrix as the cofactor of the model's 3x3 part: it stays finite for flat
// (zero) scales, where the inverse transpose does not; the shader normalises the result.
[[nodiscard]] glm::mat3 normal_matrix(const glm::mat4& model);

}  // namespace convoy::scene_draw
