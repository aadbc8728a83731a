#pragma once

// What the scene renderer's files share (not to be included outside them): SceneRenderer::Impl.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/frame_target.h"
#include "platform/render/gl_api.h"
#include "platform/render/graphics_quality.h"
#include "platform/render/scene_meshes.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/world_renderer.h"

namespace convoy {

// The object shader's builds, one per Pattern (a software renderer runs every branch of a
// shader, so each pattern is a shader of its own).
inline constexpr std::size_t kPatterns = 10;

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
        scene_draw::MeshId mesh;
        std::size_t detail;
        scene_draw::Pattern pattern;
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
        scene_draw::MeshPart part;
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
    // A frame's lists, kept from frame to frame with their storage: the parts to draw
    // (collect_draws()), the parts being batched, their batches and each one's batch.
    std::vector<Draw> frame_opaque;
    std::vector<Draw> frame_blended;
    std::vector<const Draw*> kept_draws;
    std::vector<Batch> batches;
    std::vector<std::size_t> batch_of;
    GLuint upscale_program = 0;
    GLuint upscale_vao = 0;  // draws from vertex numbers alone
    ObjectProgram* current = nullptr;
    glm::mat4 frame_view_projection{1.0F};
    float frame_time = 0.0F;
    // By mesh, each at its levels of detail, finest first.
    std::map<scene_draw::MeshId, std::vector<GpuMesh>> meshes;
    WorldRenderer world;
    QualityGovernor governor;
    // The lower internal resolution of low quality, scaled up to the window.
    FrameTarget target;
    bool drew_land = false;
    bool programs_built = false;  // every program above, checked once when they are made

    // Building and ending (scene_renderer.cpp).
    explicit Impl(QualityChoice choice);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    static ObjectProgram make_program(GLuint id);
    [[nodiscard]] bool every_program_built() const;
    static GpuMesh upload(const std::vector<scene_draw::Vertex>& vertices);

    // Drawing (scene_passes.cpp).
    // Binds a frame buffer of `size` pixels to draw the scene into; false when none can be made.
    bool bind_target(glm::ivec2 size);
    // Puts `draws` (near to far), each at level of detail detail_of(draw), into
    // `instance_buffer` as batches of one mesh, level and pattern, the batch with the
    // nearest part first, each batch's parts near to far. The batches are `batches`, valid
    // until the next call.
    template <typename DetailOf>
    const std::vector<Batch>& batch(const std::vector<const Draw*>& draws, DetailOf detail_of);
    // Draws each batch with one call, the program bound before (or, with `pick`, by it).
    // Every batched mesh is closed: only the sides facing the eye are drawn.
    template <typename Pick>
    void draw_batches(const std::vector<Batch>& batches, Pick pick);
    // The parts to draw this frame, seen from `eye` through `view_projection`: `opaque` near to
    // far (those outside the view too, for the shadow map, with seen false), `blended` (the
    // translucent ones in view and the particles) far to near.
    void collect_draws(const Engine& engine, const glm::mat4& view_projection, glm::vec3 eye,
                       float pixels_per_metre, std::vector<Draw>& opaque, std::vector<Draw>& blended) const;
    // The opaque parts but the ground-level planes are drawn many at once, by mesh and
    // pattern (the id pass draws each part on its own, in its own colour): batch() of the
    // parts of `opaque` that keep(part) keeps.
    template <typename Keep, typename DetailOf>
    const std::vector<Batch>& batch_opaque(const std::vector<Draw>& opaque, Keep keep, DetailOf detail_of);
    // The shadow pass: the opaque parts whose shadow may be seen, into the bound shadow map.
    void draw_shadow_casters(const std::vector<Draw>& opaque);
    // The upscale pass: the scene's own frame drawn over the bound frame buffer, filtered at
    // high quality.
    void draw_upscaled(bool high);
    // Starts the objects' part of a frame: each program sets the frame's uniforms on first use.
    void begin_objects(const glm::mat4& view_projection, float time);
    // Binds the program that draws `d` (the id pass's with `id_pass`).
    void bind_program_for(const Draw& d, bool id_pass);
    [[nodiscard]] const GpuMesh& mesh_at(scene_draw::MeshId id, std::size_t detail) const;
    // Binds `p`, setting the frame's uniforms on it on first use.
    void use(ObjectProgram& p);
    void draw_one(const Draw& d);
    // The id pass's colour of draw `index` (0-based): index + 1 in 24 bits, so that black
    // (the cleared frame) is no object.
    static glm::vec4 id_colour(std::size_t index);
    // Draws the frame into the bound frame buffer; with `ids` set, each part in its draw's
    // id colour (no sky, no blending, the land only hiding what lies behind it, the same
    // depth test, order and offsets, at full resolution) and `ids` receives the object of
    // each draw.
    void draw(const Engine& engine, glm::ivec2 drawable, double seconds,
              std::vector<unsigned long long>* ids = nullptr);
    [[nodiscard]] std::map<unsigned long long, int> covered_pixels(const Engine& engine, glm::ivec2 drawable);
};

}  // namespace convoy
