#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/render/gl_program.h"
#include "platform/render/shaders/glsl.h"
#include "platform/render/world_light.h"
#include "platform/render/world_renderer.h"
#include "platform/world/particle_cloud.h"
#include "platform/world/terrain.h"

namespace convoy {

Camera* active_camera(const Engine& engine) {
    for (Camera* camera : engine.find_components<Camera>()) {
        if (camera->is_active_and_enabled()) {
            return camera;
        }
    }
    return nullptr;
}

glm::mat4 world_matrix_of(const SceneObject& object) {
    glm::mat4 m = glm::translate(glm::mat4{1.0F}, object.local_position()) *
                  glm::toMat4(object.local_rotation()) * glm::scale(glm::mat4{1.0F}, object.local_scale());
    if (const SceneObject* parent = object.parent()) {
        return world_matrix_of(*parent) * m;
    }
    return m;
}

ViewSetup view_setup(const Engine& engine, float aspect) {
    ViewSetup setup;
    const float safe_aspect = aspect > 0.0F ? aspect : 16.0F / 9.0F;
    if (Camera* camera = active_camera(engine)) {
        const SceneObject& o = camera->object();
        const glm::quat r = o.rotation();
        setup.eye = o.position();
        setup.view = glm::lookAtLH(setup.eye, setup.eye + r * glm::vec3{0.0F, 0.0F, 1.0F},
                                   r * glm::vec3{0.0F, 1.0F, 0.0F});
        const float fov = std::clamp(camera->field_of_view, 1.0F, 170.0F);
        const float near_clip = std::max(camera->near_clip, 0.01F);
        const float far_clip = std::max(camera->far_clip, near_clip * 2.0F);
        setup.projection = glm::perspectiveLH_NO(glm::radians(fov), safe_aspect, near_clip, far_clip);
    } else {
        setup.eye = glm::vec3{0.0F, 12.0F, -20.0F};
        setup.view = glm::lookAtLH(setup.eye, glm::vec3{0.0F}, glm::vec3{0.0F, 1.0F, 0.0F});
        setup.projection = glm::perspectiveLH_NO(glm::radians(60.0F), safe_aspect, 0.3F, 1000.0F);
    }
    return setup;
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Share of the window's width and height that the 3D scene is drawn at, by quality. High's
// 0.65 (832x468 in a 1280x720 window) keeps its frame within one core's 60 fps on the
// software renderer with a margin; edges are a little coarser than at 0.7, and 0.6 showed
// stair steps on thin parts (rails, emblems).
constexpr float kHighResolutionScale = 0.65F;
constexpr float kLowResolutionScale = 0.5F;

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

// The corners of a quad's two triangles, and the same turning the other way round.
constexpr std::array<std::size_t, 6> kQuadCorners{0, 1, 2, 0, 2, 3};
constexpr std::array<std::size_t, 6> kQuadCornersTurned{0, 2, 1, 0, 3, 2};

class MeshBuilder {
public:
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, float shade = 1.0F) {
        glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        n = len > 0.0F ? n / len : glm::vec3{0.0F, 1.0F, 0.0F};
        vertices.push_back({a, n, shade});
        vertices.push_back({b, n, shade});
        vertices.push_back({c, n, shade});
    }
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float shade = 1.0F) {
        triangle(a, b, c, shade);
        triangle(a, c, d, shade);
    }
    void box(glm::vec3 lo, glm::vec3 hi, float shade = 1.0F) {
        const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                                {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                                {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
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

enum class MeshId { kBox, kCylinder, kWheel, kPlane, kSphere, kCone, kGateFrame, kGatePanel, kFire, kPuff };

// The round meshes are made at levels of detail, each with fewer segments round its axis
// (the sphere's rings in step) than the one before; the others at one only.
constexpr std::array<int, 3> kRoundSegments{28, 16, 10};

[[nodiscard]] bool round_mesh(MeshId id) {
    return id == MeshId::kCylinder || id == MeshId::kWheel || id == MeshId::kSphere || id == MeshId::kCone;
}

// Segments round the axis of round mesh `id` at level of detail `detail`. A wheel's second
// level has half its finest's, so that its seven spokes (two segments each at the finest)
// stay where they are.
[[nodiscard]] int round_segments(MeshId id, std::size_t detail) {
    const int n = kRoundSegments[detail];
    if (id == MeshId::kWheel && detail == 1) {
        return kRoundSegments[0] / 2;
    }
    return id == MeshId::kSphere ? n * 6 / 7 : n;  // 24 at the finest
}

// The level of detail at which round mesh `id` of `radius` pixels on the screen (or texels
// in the shadow map) looks as it does at the finest: its outline off the true circle by a
// third of a pixel at most. Another mesh has one level only.
[[nodiscard]] std::size_t round_detail(MeshId id, float radius) {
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
std::vector<Vertex> build_mesh(MeshId id, std::size_t detail = 0) {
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

// A frame buffer of its own with a colour texture (BGRA, to be sampled when it is scaled up)
// and a depth render buffer of one size.
struct FrameTarget {
    GLuint fbo = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    glm::ivec2 size{0};

    // Makes it `wanted` pixels and leaves it bound; false, holding nothing, when the driver
    // cannot make it complete.
    bool make(glm::ivec2 wanted) {
        release();
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &colour);
        glGenRenderbuffers(1, &depth);
        glBindTexture(GL_TEXTURE_2D, colour);
        // An unsized format given BGRA bytes: Mesa then stores it as BGRA (RGBA8 it stores as
        // RGBA, which its fast path does not read).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, wanted.x, wanted.y, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, wanted.x, wanted.y);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            release();
            return false;
        }
        size = wanted;
        return true;
    }

    void release() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
        glDeleteRenderbuffers(1, &depth);
        fbo = colour = depth = 0;
        size = glm::ivec2{0};
    }
};

struct MeshPart {
    MeshId mesh;
    Pattern pattern;
    float emissive;
    bool transparent;
    bool additive;
};

std::vector<MeshPart> parts_of(const std::string& name) {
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

// Built with INSTANCED for the opaque parts drawn many at once: each instance brings its
// model matrix, colour and look (emissive, scale) as attributes instead of uniforms.
const char* const kObjectVertex = glsl::kObjectVertex;

// The shadow map's casters, many at once, each placed by its instance's model matrix.
const char* const kDepthInstancedVertex = glsl::kDepthInstancedVertex;

const char* const kDepthFragment = glsl::kDepthFragment;

const char* const kObjectFragment = glsl::kObjectFragment;

// The id pass's: each part in its id colour.
const char* const kIdFragment = glsl::kIdFragment;

// The scaled frame drawn over the whole window: one rectangle (two triangles from their
// vertex numbers, no vertex buffer) sampling the frame's texture. Mesa's software renderer
// draws such a plain texture copy on a fast path of its own when the texture is BGRA and
// the frame buffer drawn into has no depth buffer: a third of what a blit or any other
// shader costs it per pixel.
const char* const kUpscaleVertex = glsl::kUpscaleVertex;

const char* const kUpscaleFragment = glsl::kUpscaleFragment;

// The object shader's builds, one per Pattern (a software renderer runs every branch of a
// shader, so each pattern is a shader of its own).
constexpr std::size_t kPatterns = 10;
constexpr std::array<const char*, kPatterns> kPatternDefines{
    "#define PATTERN 0\n", "#define PATTERN 1\n", "#define PATTERN 2\n", "#define PATTERN 3\n",
    "#define PATTERN 4\n", "#define PATTERN 5\n", "#define PATTERN 6\n", "#define PATTERN 7\n",
    "#define PATTERN 8\n", "#define PATTERN 9\n"};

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

}  // namespace

struct SceneRenderer::Impl {
    struct GpuMesh {
        GLuint vao = 0;
        GLuint vbo = 0;
        GLsizei count = 0;
        // The same vertices with the instance attributes of `instance_buffer`.
        GLuint instanced_vao = 0;
    };
    // What an instanced part brings (kObjectVertex with INSTANCED, attributes 3 to 8).
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 look;  // emissive, then the model's scale along its x, y and z
    };
    // Instances of one mesh, level of detail, pattern and handedness, drawn in one call:
    // `count` from `first` on in `instance_buffer`.
    struct Batch {
        MeshId mesh;
        std::size_t detail;
        Pattern pattern;
        bool mirrored;  // placed by model matrices that turn the mesh inside out
        GLsizei first;
        GLsizei count;
    };
    struct Uniforms {
        GLint model = -1, normal_matrix = -1, view_projection = -1, pattern = -1, time = -1, color = -1,
              emissive = -1, scale = -1, id = -1;
    };
    struct ObjectProgram {
        GLuint id = 0;
        Uniforms u;
        bool prepared = false;  // the frame's view, time and light are set
    };
    struct Draw {
        glm::mat4 model;
        glm::vec4 color;
        MeshPart part;
        float distance;
        unsigned long long object_id;
        bool seen;               // within the view's frustum
        std::size_t detail = 0;  // a round mesh's level of detail in the view
    };

    std::string error;
    // By pattern, without and with the shadow map (index 1), for one part a draw and for
    // instances; and the id pass's.
    std::array<std::array<ObjectProgram, 2>, kPatterns> object_programs{};
    std::array<std::array<ObjectProgram, 2>, kPatterns> instanced_programs{};
    ObjectProgram id_program;
    GLuint depth_instanced_program = 0;
    GLint depth_view_projection = -1;
    GLuint instance_buffer = 0;
    std::vector<Instance> instances;
    GLuint upscale_program = 0;
    GLuint upscale_vao = 0;  // draws from vertex numbers alone
    ObjectProgram* current = nullptr;
    glm::mat4 frame_view_projection{1.0F};
    float frame_time = 0.0F;
    // By mesh, each at its levels of detail, finest first.
    std::map<MeshId, std::vector<GpuMesh>> meshes;
    WorldRenderer world;
    QualityGovernor governor;
    // The lower internal resolution of low quality, scaled up to the window.
    FrameTarget target;
    bool drew_land = false;
    bool programs_built = false;  // every program above, checked once when they are made

    explicit Impl(QualityChoice choice) : governor(choice) {
        const char* const version = "#version 330 core\n";
        const char* const instanced = "#define INSTANCED 1\n";
        for (std::size_t pattern = 0; pattern < kPatterns; ++pattern) {
            for (std::size_t shadowed = 0; shadowed < 2; ++shadowed) {
                const char* const shadows = shadowed != 0 ? kShadowsDefine : "";
                object_programs[pattern][shadowed] = make_program(gl::build_program(
                    {version, kObjectVertex},
                    {version, kPatternDefines[pattern], shadows, kWorldLightGlsl, kObjectFragment}, error));
                instanced_programs[pattern][shadowed] = make_program(gl::build_program(
                    {version, instanced, kObjectVertex},
                    {version, instanced, kPatternDefines[pattern], shadows, kWorldLightGlsl, kObjectFragment},
                    error));
            }
        }
        id_program = make_program(gl::build_program({version, kObjectVertex}, {kIdFragment}, error));
        depth_instanced_program =
            gl::build_program({kDepthInstancedVertex}, {version, kDepthFragment}, error);
        depth_view_projection = glGetUniformLocation(depth_instanced_program, "u_view_projection");
        upscale_program = gl::build_program({kUpscaleVertex}, {kUpscaleFragment}, error);
        if (upscale_program != 0) {
            glUseProgram(upscale_program);
            glUniform1i(glGetUniformLocation(upscale_program, "u_frame"), 0);
            glUseProgram(0);
        }
        glGenVertexArrays(1, &upscale_vao);
        error += world.error();
        glGenBuffers(1, &instance_buffer);
        for (MeshId id :
             {MeshId::kBox, MeshId::kCylinder, MeshId::kWheel, MeshId::kPlane, MeshId::kSphere, MeshId::kCone,
              MeshId::kGateFrame, MeshId::kGatePanel, MeshId::kFire, MeshId::kPuff}) {
            for (std::size_t detail = 0; detail < (round_mesh(id) ? kRoundSegments.size() : 1); ++detail) {
                meshes[id].push_back(upload(build_mesh(id, detail)));
            }
        }
        programs_built = every_program_built();
    }
    ~Impl() {
        for (auto& [id, details] : meshes) {
            for (GpuMesh& mesh : details) {
                glDeleteBuffers(1, &mesh.vbo);
                glDeleteVertexArrays(1, &mesh.vao);
                glDeleteVertexArrays(1, &mesh.instanced_vao);
            }
        }
        glDeleteBuffers(1, &instance_buffer);
        target.release();
        for (const auto& kind : {&object_programs, &instanced_programs}) {
            for (const auto& programs : *kind) {
                for (const ObjectProgram& p : programs) {
                    glDeleteProgram(p.id);
                }
            }
        }
        glDeleteProgram(id_program.id);
        glDeleteProgram(depth_instanced_program);
        glDeleteProgram(upscale_program);
        glDeleteVertexArrays(1, &upscale_vao);
    }

    static ObjectProgram make_program(GLuint id) {
        ObjectProgram p;
        p.id = id;
        if (id != 0) {
            auto loc = [id](const char* name) { return glGetUniformLocation(id, name); };
            p.u = Uniforms{loc("u_model"),    loc("u_normal_matrix"), loc("u_view_projection"),
                           loc("u_pattern"),  loc("u_time"),          loc("u_color"),
                           loc("u_emissive"), loc("u_scale"),         loc("u_id")};
        }
        return p;
    }

    [[nodiscard]] bool every_program_built() const {
        bool built = id_program.id != 0 && depth_instanced_program != 0 && upscale_program != 0;
        for (const auto& kind : {&object_programs, &instanced_programs}) {
            for (const auto& programs : *kind) {
                for (const ObjectProgram& p : programs) {
                    built = built && p.id != 0;
                }
            }
        }
        return built;
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Binds a frame buffer of `size` pixels to draw the scene into; false when none can be made.
    bool bind_target(glm::ivec2 size) {
        if (size != target.size && !target.make(size)) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        return true;
    }

    static GpuMesh upload(const std::vector<Vertex>& vertices) {
        GpuMesh mesh;
        mesh.count = static_cast<GLsizei>(vertices.size());
        glGenBuffers(1, &mesh.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glGenVertexArrays(1, &mesh.vao);
        glGenVertexArrays(1, &mesh.instanced_vao);
        for (GLuint vao : {mesh.vao, mesh.instanced_vao}) {
            glBindVertexArray(vao);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, normal)));  // NOLINT
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, shade)));  // NOLINT
        }
        // The instance attributes, pointed at their batch's instances as each is drawn.
        for (GLuint a = 3; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        return mesh;
    }

    // Puts `draws` (near to far), each at level of detail detail_of(draw), into
    // `instance_buffer` as batches of one mesh, level and pattern, the batch with the
    // nearest part first, each batch's parts near to far.
    template <typename DetailOf>
    std::vector<Batch> batch(const std::vector<const Draw*>& draws, DetailOf detail_of) {
        instances.clear();
        std::vector<Batch> batches;
        std::vector<std::vector<const Draw*>> members;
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
                members.emplace_back();
            }
            members[b].push_back(d);
        }
        for (std::size_t b = 0; b < batches.size(); ++b) {
            batches[b].first = static_cast<GLsizei>(instances.size());
            batches[b].count = static_cast<GLsizei>(members[b].size());
            for (const Draw* d : members[b]) {
                instances.push_back(
                    Instance{d->model, d->color, glm::vec4{d->part.emissive, model_scale(d->model)}});
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
        return batches;
    }

    // Draws each batch with one call, the program bound before (or, with `pick`, by it).
    // Every batched mesh is closed: only the sides facing the eye are drawn.
    template <typename Pick>
    void draw_batches(const std::vector<Batch>& batches, Pick pick) {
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

    // Starts the objects' part of a frame: each program sets the frame's uniforms on first use.
    void begin_objects(const glm::mat4& view_projection, float time) {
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

    // Binds the program that draws `d` (the id pass's with `id_pass`).
    void bind_program_for(const Draw& d, bool id_pass) {
        use(id_pass
                ? id_program
                : object_programs[static_cast<std::size_t>(d.part.pattern)][world.shadows_drawn() ? 1 : 0]);
    }

    [[nodiscard]] const GpuMesh& mesh_at(MeshId id, std::size_t detail) const {
        const std::vector<GpuMesh>& details = meshes.at(id);
        return details[std::min(detail, details.size() - 1)];
    }

    // Binds `p`, setting the frame's uniforms on it on first use.
    void use(ObjectProgram& p) {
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

    void draw_one(const Draw& d) {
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

    // The id pass's colour of draw `index` (0-based): index + 1 in 24 bits, so that black
    // (the cleared frame) is no object.
    static glm::vec4 id_colour(std::size_t index) {
        const auto n = static_cast<std::uint32_t>(index + 1U);
        return glm::vec4{static_cast<float>(n & 0xFFU), static_cast<float>((n >> 8U) & 0xFFU),
                         static_cast<float>((n >> 16U) & 0xFFU), 255.0F} /
               255.0F;
    }

    // Draws the frame into the bound frame buffer; with `ids` set, each part in its draw's
    // id colour (no sky, no blending, the land only hiding what lies behind it, the same
    // depth test, order and offsets, at full resolution) and `ids` receives the object of
    // each draw.
    void draw(const Engine& engine, glm::ivec2 drawable, double seconds,
              std::vector<unsigned long long>* ids = nullptr) {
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
        world.begin_frame(
            engine, view_projection, setup.eye, seconds,
            WorldDrawSettings{shadows, high, high ? 1.0F : 0.35F, high, high, pixels_per_metre});

        const std::array<glm::vec4, 6> view_planes = frustum_planes(view_projection);
        std::vector<Draw> opaque;
        std::vector<Draw> blended;
        for (Renderer* r : engine.find_components<Renderer>()) {
            if (!r->is_active_and_enabled()) {
                continue;
            }
            const glm::mat4 model = world_matrix_of(r->object());
            // What lies wholly outside the view is still kept for the shadow map.
            const bool seen = mesh_visible(view_planes, model);
            const float distance = glm::length(glm::vec3{model[3]} - setup.eye);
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
            const std::vector<MeshPart> parts = parts_of(cloud->mesh);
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
                    blended.push_back(Draw{model, colour, part, glm::length(p.position - setup.eye),
                                           cloud->object().id(), true});
                }
            }
        }
        // Translucent parts far to near, without writing depth.
        std::stable_sort(blended.begin(), blended.end(),
                         [](const Draw& a, const Draw& b) { return a.distance > b.distance; });

        // The opaque parts but the ground-level planes are drawn many at once, by mesh and
        // pattern (the id pass draws each part on its own, in its own colour).
        auto batched = [&](auto keep, auto detail_of) {
            std::vector<const Draw*> kept;
            for (const Draw& d : opaque) {
                if (d.part.mesh != MeshId::kPlane && keep(d)) {
                    kept.push_back(&d);
                }
            }
            return batch(kept, detail_of);
        };

        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        world.render_shadows([&] {
            const std::array<glm::vec4, 6> sun_planes = frustum_planes(world.shadow_view_projection());
            const float texels_per_metre = world.shadow_texels_per_metre();
            const std::vector<Batch> casters = batched(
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
            glUniformMatrix4fv(depth_view_projection, 1, GL_FALSE,
                               glm::value_ptr(world.shadow_view_projection()));
            draw_batches(casters, [](const Batch&) {});
        });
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
                batched([](const Draw& d) { return d.seen; }, [](const Draw& d) { return d.detail; }),
                [this](const Batch& b) {
                    use(instanced_programs[static_cast<std::size_t>(b.pattern)]
                                          [world.shadows_drawn() ? 1 : 0]);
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
        if (ids == nullptr) {
            drew_land = false;
            for (Terrain* t : engine.find_components<Terrain>()) {
                drew_land = drew_land || t->is_active_and_enabled();
            }
        }
    }

    std::map<unsigned long long, int> covered_pixels(const Engine& engine, glm::ivec2 drawable) {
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
};

SceneRenderer::SceneRenderer(QualityChoice quality) : impl_(std::make_unique<Impl>(quality)) {}
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::ready() const {
    return impl_->programs_built && impl_->world.ready();
}

const std::string& SceneRenderer::error() const {
    return impl_->error;
}

void SceneRenderer::draw(const Engine& engine, glm::ivec2 drawable, double seconds) {
    impl_->draw(engine, drawable, seconds);
}

std::map<unsigned long long, int> SceneRenderer::covered_pixels(const Engine& engine, glm::ivec2 drawable) {
    return impl_->covered_pixels(engine, drawable);
}

bool SceneRenderer::drew_land() const {
    return impl_->drew_land;
}

GraphicsQuality SceneRenderer::quality() const {
    return impl_->governor.quality();
}

double SceneRenderer::slow_frame_seconds() const {
    return impl_->governor.slow_mean();
}

bool SceneRenderer::note_frame(double seconds) {
    return impl_->drew_land && impl_->governor.note_frame(seconds);
}

}  // namespace convoy
