#include "platform/render/scene_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/render/mesh_geometry.h"
#include "platform/render/world_renderer.h"

namespace convoy::scene_draw {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The corners of a quad's two triangles, and the same turning the other way round.
constexpr std::array<std::size_t, 6> kQuadCorners{0, 1, 2, 0, 2, 3};
constexpr std::array<std::size_t, 6> kQuadCornersTurned{0, 2, 1, 0, 3, 2};

class MeshBuilder {
public:
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, float shade = 1.0F) {
        const glm::vec3 n = face_normal(a, b, c);
        vertices.push_back({a, n, shade});
        vertices.push_back({b, n, shade});
        vertices.push_back({c, n, shade});
    }
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float shade = 1.0F) {
        triangle(a, b, c, shade);
        triangle(a, c, d, shade);
    }
    void box(glm::vec3 lo, glm::vec3 hi, float shade = 1.0F) {
        const std::array<glm::vec3, 8> p = box_corners(lo, hi);
        quad(p[0], p[3], p[2], p[1], shade);
        quad(p[5], p[6], p[7], p[4], shade);
        quad(p[4], p[7], p[3], p[0], shade);
        quad(p[1], p[2], p[6], p[5], shade);
        quad(p[3], p[7], p[6], p[2], shade);
        quad(p[4], p[0], p[1], p[5], shade);
    }
    // A ring of smooth side faces around Y from y0 to y1 (radius r0 at y0, r1 at y1).
    void side(float r0, float r1, float y0, float y1, int segments, float shade = 1.0F) {
        const float slope = (r0 - r1) / std::max(y1 - y0, 1e-4F);
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0F * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float a1 = 2.0F * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            const glm::vec3 d0{std::cos(a0), 0.0F, std::sin(a0)};
            const glm::vec3 d1{std::cos(a1), 0.0F, std::sin(a1)};
            const glm::vec3 n0 = glm::normalize(d0 + glm::vec3{0.0F, slope, 0.0F});
            const glm::vec3 n1 = glm::normalize(d1 + glm::vec3{0.0F, slope, 0.0F});
            const glm::vec3 b0 = d0 * r0 + glm::vec3{0.0F, y0, 0.0F};
            const glm::vec3 b1 = d1 * r0 + glm::vec3{0.0F, y0, 0.0F};
            const glm::vec3 t0 = d0 * r1 + glm::vec3{0.0F, y1, 0.0F};
            const glm::vec3 t1 = d1 * r1 + glm::vec3{0.0F, y1, 0.0F};
            if (r1 > 0.0F) {
                vertices.push_back({b0, n0, shade});
                vertices.push_back({t0, n0, shade});
                vertices.push_back({t1, n1, shade});
            }
            vertices.push_back({b0, n0, shade});
            vertices.push_back({t1, n1, shade});
            vertices.push_back({b1, n1, shade});
        }
    }
    // A flat disc (or ring from r_in to r_out) around Y at height y; `shade_of(i)` per segment.
    template <typename ShadeOf>
    void disc(float r_in, float r_out, float y, int segments, bool up, ShadeOf shade_of) {
        const glm::vec3 n{0.0F, up ? 1.0F : -1.0F, 0.0F};
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0F * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float a1 = 2.0F * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            const glm::vec3 d0{std::cos(a0), 0.0F, std::sin(a0)};
            const glm::vec3 d1{std::cos(a1), 0.0F, std::sin(a1)};
            const glm::vec3 h{0.0F, y, 0.0F};
            const float s = shade_of(i);
            const glm::vec3 q[4] = {h + d0 * r_in, h + d0 * r_out, h + d1 * r_out, h + d1 * r_in};
            // A disc from the centre needs one triangle a segment: the other would be a line.
            const std::size_t corners = r_in > 0.0F ? kQuadCorners.size() : 3;
            // Each triangle turns one way round seen from the side it faces, the other
            // seen from behind (as every closed mesh's do).
            for (std::size_t k = 0; k < corners; ++k) {
                vertices.push_back({q[(up ? kQuadCornersTurned : kQuadCorners)[k]], n, s});
            }
        }
    }
    void sphere(float radius, int rings, int segments) {
        for (int r = 0; r < rings; ++r) {
            const float p0 = kPi * static_cast<float>(r) / static_cast<float>(rings) - kPi / 2.0F;
            const float p1 = kPi * static_cast<float>(r + 1) / static_cast<float>(rings) - kPi / 2.0F;
            for (int s = 0; s < segments; ++s) {
                const float a0 = 2.0F * kPi * static_cast<float>(s) / static_cast<float>(segments);
                const float a1 = 2.0F * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
                auto at = [](float p, float a) {
                    return glm::vec3{std::cos(p) * std::cos(a), std::sin(p), std::cos(p) * std::sin(a)};
                };
                const glm::vec3 q[4] = {at(p0, a0), at(p1, a0), at(p1, a1), at(p0, a1)};
                // At a pole one of the two triangles would be a line.
                const std::size_t from = r == rings - 1 ? 3 : 0;
                const std::size_t to = r == 0 ? 3 : kQuadCorners.size();
                for (std::size_t k = from; k < to; ++k) {
                    const glm::vec3 p = q[kQuadCorners[k]];
                    vertices.push_back({p * radius, p, 1.0F});
                }
            }
        }
    }
    // Turns everything added so far so that the builder's Y axis becomes X.
    void y_to_x() {
        for (auto& v : vertices) {
            v.position = glm::vec3{v.position.y, -v.position.x, v.position.z};
            v.normal = glm::vec3{v.normal.y, -v.normal.x, v.normal.z};
        }
    }
    std::vector<Vertex> vertices;
};

}  // namespace

bool round_mesh(MeshId id) {
    return id == MeshId::kCylinder || id == MeshId::kWheel || id == MeshId::kSphere || id == MeshId::kCone;
}

// Segments round the axis of round mesh `id` at level of detail `detail`. A wheel's second
// level has half its finest's, so that its seven spokes (two segments each at the finest)
// stay where they are.
int round_segments(MeshId id, std::size_t detail) {
    const int n = kRoundSegments[detail];
    if (id == MeshId::kWheel && detail == 1) {
        return kRoundSegments[0] / 2;
    }
    return id == MeshId::kSphere ? n * 6 / 7 : n;  // 24 at the finest
}

// The level of detail at which round mesh `id` of `radius` pixels on the screen (or texels
// in the shadow map) looks as it does at the finest: its outline off the true circle by a
// third of a pixel at most. Another mesh has one level only.
std::size_t round_detail(MeshId id, float radius) {
    if (!round_mesh(id)) {
        return 0;
    }
    std::size_t detail = kRoundSegments.size() - 1;
    while (detail > 0 &&
           radius * (1.0F - std::cos(kPi / static_cast<float>(round_segments(id, detail)))) > 0.33F) {
        --detail;
    }
    return detail;
}

// Mesh `id` at level of detail `detail` (round meshes only; 0 the finest).
std::vector<Vertex> build_mesh(MeshId id, std::size_t detail) {
    const int n = kRoundSegments[detail];
    MeshBuilder b;
    auto flat = [](int) { return 1.0F; };
    switch (id) {
        case MeshId::kBox:
            b.box(glm::vec3{-0.5F}, glm::vec3{0.5F});
            break;
        case MeshId::kCylinder:
            b.side(0.5F, 0.5F, -0.5F, 0.5F, n);
            b.disc(0.0F, 0.5F, 0.5F, n, true, flat);
            b.disc(0.0F, 0.5F, -0.5F, n, false, flat);
            break;
        case MeshId::kWheel: {
            // Tread, dark side walls and a lighter hub with seven spokes, so turning shows (the
            // view draws it at the two finest levels only, which have them all).
            const int segments = round_segments(id, detail);
            auto hub = [segments](int i) { return i * 14 / segments % 2 == 0 ? 3.2F : 2.0F; };
            auto wall = [](int) { return 0.7F; };
            b.side(0.5F, 0.5F, -0.5F, 0.5F, segments);
            for (bool up : {true, false}) {
                const float y = up ? 0.5F : -0.5F;
                b.disc(0.3F, 0.5F, y, segments, up, wall);
                b.disc(0.0F, 0.3F, y, segments, up, hub);
            }
            b.y_to_x();
            break;
        }
        case MeshId::kPlane:
            b.quad({-0.5F, 0.0F, -0.5F}, {-0.5F, 0.0F, 0.5F}, {0.5F, 0.0F, 0.5F}, {0.5F, 0.0F, -0.5F});
            break;
        case MeshId::kSphere:
            b.sphere(0.5F, n / 2, round_segments(id, detail));
            break;
        case MeshId::kPuff:
            b.sphere(0.5F, 6, 10);  // a soft blob: many are drawn at once
            break;
        case MeshId::kCone:
            b.side(0.5F, 0.0F, -0.5F, 0.5F, n);
            b.disc(0.0F, 0.5F, -0.5F, n, false, flat);
            break;
        case MeshId::kGateFrame:
            b.box({-0.5F, -0.5F, -0.5F}, {-0.42F, 0.5F, 0.5F});
            b.box({0.42F, -0.5F, -0.5F}, {0.5F, 0.5F, 0.5F});
            b.box({-0.42F, 0.38F, -0.5F}, {0.42F, 0.5F, 0.5F}, 1.15F);
            break;
        case MeshId::kGatePanel:
            b.quad({-0.42F, -0.5F, 0.0F}, {-0.42F, 0.38F, 0.0F}, {0.42F, 0.38F, 0.0F}, {0.42F, -0.5F, 0.0F});
            break;
        case MeshId::kFire:
            // Crossed flame shapes: wide at the base, to a point at the top.
            for (int k = 0; k < 3; ++k) {
                const float a = kPi * static_cast<float>(k) / 3.0F;
                const glm::vec3 d{std::cos(a), 0.0F, std::sin(a)};
                const glm::vec3 up{0.0F, 1.0F, 0.0F};
                const glm::vec3 base{0.0F, -0.5F, 0.0F};
                b.quad(base - d * 0.45F, base - d * 0.3F + up * 0.55F, base + d * 0.3F + up * 0.55F,
                       base + d * 0.45F);
                b.triangle(base - d * 0.3F + up * 0.55F, base + up, base + d * 0.3F + up * 0.55F);
            }
            break;
    }
    return b.vertices;
}

const std::vector<MeshPart>& parts_of(const std::string& name) {
    static const std::map<std::string, std::vector<MeshPart>> kParts{
        {"box", {{MeshId::kBox, kPlain, 0.0F, false, false}}},
        {"cylinder", {{MeshId::kCylinder, kPlain, 0.0F, false, false}}},
        {"wheel", {{MeshId::kWheel, kPlain, 0.0F, false, false}}},
        {"plane", {{MeshId::kPlane, kGrid, 0.0F, false, false}}},
        {"road", {{MeshId::kPlane, kRoad, 0.0F, false, false}}},
        {"water", {{MeshId::kPlane, kWater, 0.0F, false, false}}},
        {"sphere", {{MeshId::kSphere, kPlain, 0.0F, false, false}}},
        {"cone", {{MeshId::kCone, kPlain, 0.0F, false, false}}},
        {"lamp", {{MeshId::kBox, kPlain, 1.0F, false, false}}},
        {"beacon", {{MeshId::kCylinder, kPlain, 1.0F, true, false}}},
        {"glow", {{MeshId::kSphere, kPlain, 1.0F, true, true}}},
        {"crate", {{MeshId::kBox, kCrate, 0.0F, false, false}}},
        {"barrel", {{MeshId::kCylinder, kBarrel, 0.0F, false, false}}},
        {"block", {{MeshId::kBox, kConcrete, 0.0F, false, false}}},
        {"ramp", {{MeshId::kBox, kRamp, 0.0F, false, false}}},
        {"puff", {{MeshId::kPuff, kPlain, 0.35F, true, false}}},
        {"gate",
         {{MeshId::kGateFrame, kPlain, 0.7F, false, false},
          {MeshId::kGatePanel, kGatePanel, 1.0F, true, false}}},
        {"fire", {{MeshId::kFire, kFire, 1.0F, true, true}}},
    };
    auto it = kParts.find(name);
    return it != kParts.end() ? it->second : kParts.at("box");
}

// A box (lo, hi) holding a mesh of build_mesh() placed by `model` (each lies within the
// cube from -0.5 to 0.5, the fire's sway a little past it).
std::pair<glm::vec3, glm::vec3> mesh_bounds(const glm::mat4& model) {
    const glm::vec3 centre{model[3]};
    const glm::vec3 half = 0.55F * (glm::abs(glm::vec3{model[0]}) + glm::abs(glm::vec3{model[1]}) +
                                    glm::abs(glm::vec3{model[2]}));
    return {centre - half, centre + half};
}

// Whether a mesh of build_mesh() placed by `model` may be seen in the frustum of `planes`.
bool mesh_visible(const std::array<glm::vec4, 6>& planes, const glm::mat4& model) {
    const auto [lo, hi] = mesh_bounds(model);
    return box_visible(planes, lo, hi);
}

// How much `model` scales along each of its axes.
glm::vec3 model_scale(const glm::mat4& model) {
    return {glm::length(glm::vec3{model[0]}), glm::length(glm::vec3{model[1]}),
            glm::length(glm::vec3{model[2]})};
}

// The largest half-extent of a mesh of build_mesh() placed by `model`.
float mesh_reach(const glm::mat4& model) {
    const glm::vec3 scale = model_scale(model);
    return 0.5F * std::max({scale.x, scale.y, scale.z});
}

// The largest radius round the axis of round mesh `id` placed by `model` (its outline's
// polygon lies off the circle by a share of it); another mesh's reach.
float round_radius(MeshId id, const glm::mat4& model) {
    const glm::vec3 scale = model_scale(model);
    switch (id) {
        case MeshId::kCylinder:
        case MeshId::kCone:
            return 0.5F * std::max(scale.x, scale.z);
        case MeshId::kWheel:  // about x
            return 0.5F * std::max(scale.y, scale.z);
        default:
            return 0.5F * std::max({scale.x, scale.y, scale.z});
    }
}

// The normal matrix as the cofactor of the model's 3x3 part: it stays finite for flat
// (zero) scales, where the inverse transpose does not; the shader normalises the result.
glm::mat3 normal_matrix(const glm::mat4& model) {
    const glm::vec3 c0{model[0]};
    const glm::vec3 c1{model[1]};
    const glm::vec3 c2{model[2]};
    return glm::mat3{glm::cross(c1, c2), glm::cross(c2, c0), glm::cross(c0, c1)};
}

}  // namespace convoy::scene_draw
