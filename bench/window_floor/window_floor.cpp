// The cheapest window frame of the level screen's kind: a grid of land, a box, and the scaled
// frame drawn over the window, as the game does it (the same window, the same render scale,
// the same scale-up on Mesa's fast path for a BGRA texture drawn into a window without depth).
// It is what a frame in a window costs at least on this machine's renderer; the game's frame
// is measured against it (bench/window_frames.sh).
//
//   window_floor [--frames N] [--quality high|low] [--width W] [--height H] [--ppm FILE]
//
// With --ppm the last frame is written to FILE as a binary PPM, to look at.
//
// The land is one draw of a 128 x 128 grid of cells, lit and fogged per vertex; its pixels
// take their interpolated colour. The box is drawn first, near the eye, so the land behind it
// fails the depth test. Nothing else is drawn: the sky is the cleared colour.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

// Has to come before the GL headers: it makes glext.h declare the newer entry points, such as
// glCreateShader, which are called here directly without a loader.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// 128 cells of 4 units make a square of land 512 units on a side, with 129 x 129 = 16641 vertices
// and 128 x 128 x 6 = 98304 indices.
constexpr int kCells = 128;
constexpr float kCell = 4.0F;

// Six floats without padding, 24 bytes. The attribute pointers in main rely on this layout:
// position at byte 0, colour at byte 12.
struct Vertex {
    float x, y, z;
    float r, g, b;
};

// The fog colour equals the clear colour set in main, so distant land fades into the sky; change
// both together. Fog grows with the square of the distance: at 250 units the factor is 0.5 and the
// mix 0.25, and from 500 units on only the fog colour is left.
const char* const kLandVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_colour;
uniform mat4 u_view_projection;
uniform vec3 u_eye;
out vec3 v_lit;
void main() {
    gl_Position = u_view_projection * vec4(a_position, 1.0);
    float fog = clamp(length(a_position - u_eye) / 500.0, 0.0, 1.0);
    v_lit = mix(a_colour, vec3(0.70, 0.78, 0.86), fog * fog);
}
)";

const char* const kLitFragment = R"(#version 330 core
in vec3 v_lit;
out vec4 frag;
void main() {
    frag = vec4(v_lit, 1.0);
}
)";

// Makes two triangles over the whole window from the vertex number alone, with no vertex buffer.
// Vertices 0 to 5 get the corners (0,0), (1,0), (1,1), (0,0), (1,1), (0,1), which serve as texture
// coordinates and, stretched to -1..1, as positions. Both triangles run counter-clockwise.
const char* const kUpscaleVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
    int i = gl_VertexID;
    v_uv = vec2(float(i == 1 || i == 2 || i == 4), float(i == 2 || i == 4 || i == 5));
    gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUpscaleFragment = R"(#version 330 core
uniform sampler2D u_frame;
in vec2 v_uv;
out vec4 frag;
void main() {
    frag = texture(u_frame, v_uv);
}
)";

// A shader that does not compile ends the process with status 1 after printing the log, so callers
// get a usable shader without checking.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        std::vector<char> log(4096);
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        std::fprintf(stderr, "window_floor: a shader did not build: %s\n", log.data());
        std::exit(1);
    }
    return shader;
}

GLuint program(const char* vertex, const char* fragment) {
    const GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(p);
    return p;
}

// Column-major 4x4 matrices, enough for a camera.
struct Mat4 {
    float m[16]{};
};

// Gives a * b, which applies b to a vector first. The element at a row and column lies at m[column
// * 4 + row].
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0F;
            for (int k = 0; k < 4; ++k) {
                s += a.m[k * 4 + row] * b.m[c * 4 + k];
            }
            r.m[c * 4 + row] = s;
        }
    }
    return r;
}

// The usual OpenGL projection: the eye looks along -z, depth `near` maps to -1 and `far` to 1. The
// -1 in m[11] puts the distance ahead of the eye into w, which gives the perspective divide.
Mat4 perspective(float fov_y, float aspect, float near, float far) {
    Mat4 r;
    const float f = 1.0F / std::tan(fov_y * 0.5F);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (far + near) / (near - far);
    r.m[11] = -1.0F;
    r.m[14] = 2.0F * far * near / (near - far);
    return r;
}

// A camera at `eye` looking along +z, pitched down by `pitch` radians.
Mat4 look(const float eye[3], float pitch) {
    const float c = std::cos(pitch);
    const float s = std::sin(pitch);
    // Rows of the rotation: right (-x), up, back; the camera looks along +z.
    const float right[3] = {-1.0F, 0.0F, 0.0F};
    // With pitch 0, up is +y and back is -z. A positive pitch turns the view direction, the
    // negative of back, to (0, -s, c), which points downward.
    const float up[3] = {0.0F, c, s};
    const float back[3] = {0.0F, s, -c};
    Mat4 r;
    for (int k = 0; k < 3; ++k) {
        r.m[k * 4 + 0] = right[k];
        r.m[k * 4 + 1] = up[k];
        r.m[k * 4 + 2] = back[k];
    }
    // The translation is minus the eye's dot product with each row, so the eye itself lands on the
    // origin.
    r.m[12] = -(right[0] * eye[0] + right[1] * eye[1] + right[2] * eye[2]);
    r.m[13] = -(up[0] * eye[0] + up[1] * eye[1] + up[2] * eye[2]);
    r.m[14] = -(back[0] * eye[0] + back[1] * eye[1] + back[2] * eye[2]);
    r.m[15] = 1.0F;
    return r;
}

// The ground's height at a point, within -8 and 8. The eye and the box are placed with it too, so
// they follow the land if the formula changes.
float height(float x, float z) {
    return 6.0F * std::sin(x * 0.021F) * std::cos(z * 0.017F) + 2.0F * std::sin(x * 0.07F + z * 0.05F);
}

// Appends the land to whatever the vectors hold already; indices are offset by the vertices
// present on entry, so it can share buffers with the box.
void add_land(std::vector<Vertex>& vertices, std::vector<GLuint>& indices) {
    const auto first = static_cast<GLuint>(vertices.size());
    // The grid is centred in x, from -256 to 256, while z runs from -20 to 492: it begins behind
    // the eye at z = -12 and stretches ahead of it.
    const float origin = -0.5F * kCells * kCell;
    const float sun[3] = {-0.45F, 0.75F, -0.42F};
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            const float x = origin + static_cast<float>(i) * kCell;
            const float z = static_cast<float>(j) * kCell - 20.0F;
            // Height differences across two units give the unnormalised normal (-hx, 2, -hz); the
            // 4.0 under the root is that 2 squared. Flat ground gets 0.35 + 0.65 * 0.75 = 0.8375,
            // and a slope facing away from the sun keeps the ambient 0.35.
            const float hx = height(x + 1.0F, z) - height(x - 1.0F, z);
            const float hz = height(x, z + 1.0F) - height(x, z - 1.0F);
            const float length = std::sqrt(hx * hx + 4.0F + hz * hz);
            const float light =
                0.35F + 0.65F * std::fmax(0.0F, (-hx * sun[0] + 2.0F * sun[1] - hz * sun[2]) / length);
            vertices.push_back({x, height(x, z), z, 0.42F * light, 0.50F * light, 0.28F * light});
        }
    }
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            // A row holds one vertex more than it has cells, hence the stride of 129. The land's
            // first cell has a, b, c, d at 0, 1, 129, 130 past `first`, giving triangles 0 1 130
            // and 0 130 129, clockwise seen from above.
            const GLuint a = first + static_cast<GLuint>(j * (kCells + 1) + i);
            const GLuint b = a + 1;
            const GLuint c = a + kCells + 1;
            const GLuint d = c + 1;
            for (GLuint v : {a, b, d, a, d, c}) {
                indices.push_back(v);
            }
        }
    }
}

void add_box(std::vector<Vertex>& vertices, std::vector<GLuint>& indices, const float centre[3], float half) {
    const auto first = static_cast<GLuint>(vertices.size());
    // The bits of k choose the corner: 1 for +x, 2 for +y, 4 for +z, so corner 5 is +x, -y, +z.
    // The shade rises from 0.5 to 1.2, which still keeps red at 0.96 at most.
    for (int k = 0; k < 8; ++k) {
        const float x = centre[0] + ((k & 1) != 0 ? half : -half);
        const float y = centre[1] + ((k & 2) != 0 ? half : -half);
        const float z = centre[2] + ((k & 4) != 0 ? half : -half);
        const float shade = 0.5F + 0.1F * static_cast<float>(k);
        vertices.push_back({x, y, z, 0.8F * shade, 0.2F * shade, 0.1F * shade});
    }
    // Each face lists its corners clockwise as seen from outside, matching the land and the GL_CW
    // front face; another order would have the face culled.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        for (int v : {f[0], f[1], f[2], f[0], f[2], f[3]}) {
            indices.push_back(first + static_cast<GLuint>(v));
        }
    }
}

}  // namespace

// Builds the scene and sets the constant uniforms once, then draws the same picture for each
// frame. Returns 2 for an unknown option and 1 when SDL, the context or the frame buffer fails.
int main(int argc, char** argv) {
    int frames = 300;
    int width = 1280;
    int height_px = 720;
    bool high = true;
    std::string ppm;
    // Options are read as flag and value pairs; the bound keeps argv[a + 1] inside the arguments.
    for (int a = 1; a + 1 < argc; a += 2) {
        const std::string flag = argv[a];
        if (flag == "--frames") {
            frames = std::atoi(argv[a + 1]);
        } else if (flag == "--quality") {
            // Any value other than "low" means high.
            high = std::strcmp(argv[a + 1], "low") != 0;
        } else if (flag == "--width") {
            width = std::atoi(argv[a + 1]);
        } else if (flag == "--height") {
            height_px = std::atoi(argv[a + 1]);
        } else if (flag == "--ppm") {
            ppm = argv[a + 1];
        } else {
            std::fprintf(stderr, "window_floor: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    // The game's own choice of llvmpipe's threads (at most four).
    setenv("LP_NUM_THREADS", "4", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window_floor: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when the window and context are created, so they have to be set
    // before that.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_Window* window = SDL_CreateWindow("window floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height_px, SDL_WINDOW_OPENGL);
    // A failed window leaves gl null as well, so the one test below covers both failures.
    SDL_GLContext gl = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (gl == nullptr) {
        std::fprintf(stderr, "window_floor: cannot make an OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    // No waiting for the display's refresh, which would otherwise hide the cost of a frame.
    SDL_GL_SetSwapInterval(0);

    // The scene's frame: as the game's, 0.65 of the window at high and 0.5 at low, in a BGRA
    // texture with a depth buffer of its own.
    const float scale = high ? 0.65F : 0.5F;
    // The casts drop any fraction. At low quality a 1280 x 720 window gives a frame of 640 x 360.
    const int fw = static_cast<int>(static_cast<float>(width) * scale);
    const int fh = static_cast<int>(static_cast<float>(height_px) * scale);
    GLuint colour = 0;
    GLuint depth = 0;
    GLuint fbo = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    // A null pointer reserves the storage without filling it; the first clear gives it contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fw, fh, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, and the filters below use no mipmaps, so it is complete for
    // sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint filter = high ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, fw, fh);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "window_floor: the scene's frame buffer is incomplete\n");
        return 1;
    }

    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
    // The eye stands 3 units above the ground. The box's centre is 10 units ahead of it and one
    // half-size above the ground, so the box's underside is level with the ground below its
    // centre.
    const float eye[3] = {0.0F, height(0.0F, -12.0F) + 3.0F, -12.0F};
    const float box[3] = {0.0F, height(0.0F, -2.0F) + 1.2F, -2.0F};
    add_box(vertices, indices, box, 1.2F);
    // The box's 36 indices come first in the shared buffer. This count is both the length of the
    // first draw and the start of the second, at byte 36 * 4 = 144.
    const auto box_indices = static_cast<GLsizei>(indices.size());
    add_land(vertices, indices);
    GLuint vao = 0;
    GLuint buffers[2]{};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array object records this binding, so it must be made while vao is bound. The
    // attribute pointers below likewise capture the GL_ARRAY_BUFFER bound when they are set.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(3 * sizeof(float)));  // NOLINT
    glBindVertexArray(0);
    // A core profile context refuses to draw without a vertex array object bound, even when the
    // shader reads no attributes, as in the upscale.
    GLuint empty_vao = 0;
    glGenVertexArrays(1, &empty_vao);

    const GLuint lit = program(kLandVertex, kLitFragment);
    const GLuint upscale = program(kUpscaleVertex, kUpscaleFragment);
    // glUniform calls act on the program in use, so each program is made current before its
    // uniforms are set. The values stay with the program, and the frame loop need not set them
    // again.
    glUseProgram(upscale);
    glUniform1i(glGetUniformLocation(upscale, "u_frame"), 0);
    // The aspect ratio comes from the rounded size of the scene's frame, the viewport this matrix
    // is used with.
    const Mat4 view_projection =
        multiply(perspective(60.0F * 3.14159265F / 180.0F, static_cast<float>(fw) / static_cast<float>(fh),
                             0.3F, 1500.0F),
                 look(eye, 0.12F));
    glUseProgram(lit);
    glUniformMatrix4fv(glGetUniformLocation(lit, "u_view_projection"), 1, GL_FALSE, view_projection.m);
    glUniform3fv(glGetUniformLocation(lit, "u_eye"), 1, eye);

    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        // Events are drained and dropped, a request to close included: only the frame count ends
        // the loop.
        while (SDL_PollEvent(&event) != 0) {
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, fw, fh);
        glClearColor(0.70F, 0.78F, 0.86F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        // The land's and the box's triangles are clockwise from their visible side, so this is
        // what keeps them from being culled.
        glFrontFace(GL_CW);
        glUseProgram(lit);
        glBindVertexArray(vao);
        // The box first, then the land behind it.
        glDrawElements(GL_TRIANGLES, box_indices, GL_UNSIGNED_INT, nullptr);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(indices.size()) - box_indices, GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(box_indices) * sizeof(GLuint)));  // NOLINT
        // The upscale's triangles are counter-clockwise, so with culling left on and GL_CW as the
        // front they would vanish. Both states are enabled again at the top of the next frame.
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height_px);
        glUseProgram(upscale);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, colour);
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        // Leaves the texture unbound for sampling before the next frame renders into it.
        glBindTexture(GL_TEXTURE_2D, 0);
        // The read comes before the swap, because the back buffer's contents are undefined after
        // it.
        if (!ppm.empty() && frame + 1 == frames) {
            std::vector<unsigned char> rgb(static_cast<std::size_t>(width) *
                                           static_cast<std::size_t>(height_px) * 3);
            // The default alignment of 4 would pad rows whose byte length is not a multiple of 4:
            // a width of 1281 gives 3843 bytes, padded to 3844, and would overrun the tightly
            // sized vector.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height_px, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            if (std::FILE* out = std::fopen(ppm.c_str(), "wb"); out != nullptr) {
                std::fprintf(out, "P6\n%d %d\n255\n", width, height_px);
                const std::size_t row = static_cast<std::size_t>(width) * 3;
                // glReadPixels returns the bottom row first and a PPM starts at the top, so the
                // rows are written in reverse.
                for (int y = height_px - 1; y >= 0; --y) {
                    std::fwrite(rgb.data() + static_cast<std::size_t>(y) * row, 1, row, out);
                }
                std::fclose(out);
            }
        }
        SDL_GL_SwapWindow(window);
        // Waits until the drawing is done, so each pass of the loop bears the full cost of its own
        // frame instead of leaving work queued.
        glFinish();
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
