/*
 * Builds and frees the shader programs, meshes and buffers that the scene is drawn with, works out
 * a frame's view, and passes the public calls on to Impl. The constructor compiles every build of
 * the shaders, uploads each mesh at its levels of detail and, as its last step, records whether
 * all the programs exist; ready() joins that record with the world renderer's own answer. A
 * program that fails to build is kept as id 0 and construction goes on, all the builds sharing one
 * error string.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_vertex.h"
#include "platform/render/scene_renderer_impl.h"
#include "platform/render/shaders/glsl.h"
#include "platform/render/world_light.h"

namespace convoy {

using namespace scene_draw;  // NOLINT(google-build-using-namespace)

Camera* active_camera(const Engine& engine) {
    for (Camera* camera : engine.find_components<Camera>()) {
        if (camera->is_active_and_enabled()) {
            return camera;
        }
    }
    return nullptr;
}

// Walks up the parents, each one's matrix multiplied on the left, so the object's own transform
// applies first and the root's last. A child at (1, 0, 0) under a parent at (10, 0, 0) with scale
// 2 lands at x = 10 + 2 * 1 = 12.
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
    // The projection divides by the aspect, so zero, a negative or a NaN (which fails the
    // comparison too) becomes 16:9.
    const float safe_aspect = aspect > 0.0F ? aspect : 16.0F / 9.0F;
    if (Camera* camera = active_camera(engine)) {
        const SceneObject& o = camera->object();
        const glm::quat r = o.rotation();
        setup.eye = o.position();
        // The camera looks along its own +Z with its +Y up, both turned by the object's rotation;
        // its scale is not read here.
        setup.view = glm::lookAtLH(setup.eye, setup.eye + r * glm::vec3{0.0F, 0.0F, 1.0F},
                                   r * glm::vec3{0.0F, 1.0F, 0.0F});
        // These limits keep the projection finite whatever the component holds: a field of view of
        // 0 or 180 degrees has no usable tangent, and equal clip distances would divide by zero.
        // Near 0 and far 0, for example, become 0.01 and 0.02.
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

// Indexed by pattern, so entry n must define PATTERN as n. Each string ends its own line because a
// preprocessor directive runs to the end of the line, and more source follows it.
constexpr std::array<const char*, kPatterns> kPatternDefines{
    "#define PATTERN 0\n", "#define PATTERN 1\n", "#define PATTERN 2\n", "#define PATTERN 3\n",
    "#define PATTERN 4\n", "#define PATTERN 5\n", "#define PATTERN 6\n", "#define PATTERN 7\n",
    "#define PATTERN 8\n", "#define PATTERN 9\n"};

}  // namespace

// The object shader (object_vertex, object_fragment) is built with INSTANCED for the opaque
// parts drawn many at once: each instance brings its model matrix, colour and look
// (emissive, scale) as attributes instead of uniforms. The shadow map's casters are drawn
// many at once too (depth_instanced_vertex), each placed by its instance's model matrix; the
// id pass draws each part in its id colour (id_fragment). The scaled frame is drawn over the
// whole window as one rectangle (upscale_vertex: two triangles from their vertex numbers, no
// vertex buffer) sampling the frame's texture: Mesa's software renderer draws such a plain
// texture copy on a fast path of its own when the texture is BGRA and the frame buffer drawn
// into has no depth buffer, a third of what a blit or any other shader costs it per pixel.
SceneRenderer::Impl::Impl(QualityChoice choice) : governor(choice) {
    const char* const instanced = "#define INSTANCED 1\n";
    // Ten patterns, each without and with shadows, for single and for instanced drawing: 40
    // programs. GLSL wants the version line ahead of everything else, so kVersion leads each list
    // and the defines come before the code that tests them.
    for (std::size_t pattern = 0; pattern < kPatterns; ++pattern) {
        for (std::size_t shadowed = 0; shadowed < 2; ++shadowed) {
            const char* const shadows = shadowed != 0 ? kShadowsDefine : "";
            object_programs[pattern][shadowed] = make_program(gl::build_program(
                {glsl::kVersion, glsl::kObjectVertex},
                {glsl::kVersion, kPatternDefines[pattern], shadows, kWorldLightGlsl, glsl::kObjectFragment},
                error));
            instanced_programs[pattern][shadowed] =
                make_program(gl::build_program({glsl::kVersion, instanced, glsl::kObjectVertex},
                                               {glsl::kVersion, instanced, kPatternDefines[pattern], shadows,
                                                kWorldLightGlsl, glsl::kObjectFragment},
                                               error));
        }
    }
    // Uses the vertex shader without INSTANCED, so the id pass places each part through uniforms,
    // one draw at a time.
    id_program =
        make_program(gl::build_program({glsl::kVersion, glsl::kObjectVertex}, {glsl::kIdFragment}, error));
    depth_instanced_program =
        gl::build_program({glsl::kDepthInstancedVertex}, {glsl::kVersion, glsl::kDepthFragment}, error);
    depth_view_projection = glGetUniformLocation(depth_instanced_program, "u_view_projection");
    upscale_program = gl::build_program({glsl::kUpscaleVertex}, {glsl::kUpscaleFragment}, error);
    // A uniform can only be set on the program in use, and it then stays with that program.
    // Setting the sampler once here is enough: the upscale pass has to have the frame's texture on
    // unit 0.
    if (upscale_program != 0) {
        glUseProgram(upscale_program);
        glUniform1i(glGetUniformLocation(upscale_program, "u_frame"), 0);
        glUseProgram(0);
    }
    // Holds no attributes, but the core profile draws nothing without a vertex array bound.
    glGenVertexArrays(1, &upscale_vao);
    error += world.error();
    glGenBuffers(1, &instance_buffer);
    for (MeshId id : {MeshId::kBox, MeshId::kCylinder, MeshId::kWheel, MeshId::kPlane, MeshId::kSphere,
                      MeshId::kCone, MeshId::kGateFrame, MeshId::kGatePanel, MeshId::kFire, MeshId::kPuff}) {
        // The details are pushed in rising order, so a mesh's place in its vector is its level of
        // detail. A mesh that is not round has the one entry 0.
        for (std::size_t detail = 0; detail < (round_mesh(id) ? kRoundSegments.size() : 1); ++detail) {
            meshes[id].push_back(upload(build_mesh(id, detail)));
        }
    }
    // Comes after every program is made, since it looks only at their ids; a program added above
    // also belongs in every_program_built() and in the destructor.
    programs_built = every_program_built();
}

// OpenGL ignores the name 0 in these calls, so programs that failed to build need no test.
SceneRenderer::Impl::~Impl() {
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

// For id 0 the locations all stay -1, which OpenGL skips silently when a uniform is set. The same
// holds for a uniform that one build of the shader does not use. The list below fills Uniforms by
// position, so its order must match the members' order.
SceneRenderer::Impl::ObjectProgram SceneRenderer::Impl::make_program(GLuint id) {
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

bool SceneRenderer::Impl::every_program_built() const {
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

// Both vertex arrays read the one vertex buffer. It has to stay bound while the attributes are
// set, because each attribute remembers the buffer bound at that moment.
SceneRenderer::Impl::GpuMesh SceneRenderer::Impl::upload(const std::vector<Vertex>& vertices) {
    GpuMesh mesh;
    mesh.count = static_cast<GLsizei>(vertices.size());
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenVertexArrays(1, &mesh.vao);
    glGenVertexArrays(1, &mesh.instanced_vao);
    for (GLuint vao : {mesh.vao, mesh.instanced_vao}) {
        glBindVertexArray(vao);
        gl::float_attribute(0, 3, sizeof(Vertex), offsetof(Vertex, position));
        gl::float_attribute(1, 3, sizeof(Vertex), offsetof(Vertex, normal));
        gl::float_attribute(2, 1, sizeof(Vertex), offsetof(Vertex, shade));
    }
    // The instance attributes, pointed at their batch's instances as each is drawn.
    for (GLuint a = 3; a <= 8; ++a) {
        // Acts on instanced_vao, which the loop above bound last; with the two swapped there, the
        // plain array would get these attributes. A matrix takes four locations, so the model
        // fills 3 to 6, the colour 7 and the look 8. Divisor 1 moves them on once per instance
        // instead of once per vertex.
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return mesh;
}

SceneRenderer::SceneRenderer(QualityChoice quality) : impl_(std::make_unique<Impl>(quality)) {}
// Defined here because std::unique_ptr needs the complete Impl to delete it.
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

// The land test comes first, so a frame without land never reaches the governor and gives false.
// The flag belongs to the latest draw(), so the time noted must be that same frame's.
bool SceneRenderer::note_frame(double seconds) {
    return impl_->drew_land && impl_->governor.note_frame(seconds);
}

}  // namespace convoy
