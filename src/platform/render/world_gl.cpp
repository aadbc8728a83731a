/*
 * Makes the land's GPU data: a grey noise image computed on the CPU, its upload as a repeating
 * mipmapped texture, and vertex arrays for land geometry with or without indices. The noise wraps
 * at its borders, which the texture's repeat mode relies on. All but the noise needs the OpenGL
 * context current. The caller owns the returned GL names; build_land releases its old buffers
 * before it uploads new ones.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/gl_api.h"
#include "platform/render/gl_vertex.h"
#include "platform/render/world_renderer_impl.h"

namespace convoy::world_draw {

std::vector<std::uint8_t> noise_texture(int size, int first_period, int octaves, std::uint32_t seed) {
    std::vector<float> sum(static_cast<std::size_t>(size) * size, 0.0F);
    float amplitude = 1.0F;
    float total = 0.0F;
    for (int o = 0; o < octaves; ++o) {
        const int period = first_period << o;
        // Wrapping the lattice coordinates makes the last column blend into the first: with size
        // 256 and period 8, x = 255 gives fx = 7.97, whose right neighbour 8 wraps to 0.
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
                // The weights flatten out at 0 and 1, so no creases show along the lattice lines.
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
        // Dividing by the summed amplitudes brings the result back to 0..1; three octaves add up
        // to 1 + 0.55 + 0.3025 = 1.8525.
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
    // Rows are packed bytes. Under GL's default alignment of 4, a row of 6 texels would be read as
    // 8 bytes, skewing the image and running past its end.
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

// GL ignores the name 0, so a buffer without indices can be released too. The reset keeps deleted
// names, which GL may hand out again, from being used or deleted twice.
void GpuBuffer::release() {
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteBuffers(1, &instances);
    glDeleteVertexArrays(1, &vao);
    *this = GpuBuffer{};
}

GpuBuffer upload_land(const std::vector<LandVertex>& vertices, const std::vector<std::uint32_t>* indices) {
    GpuBuffer b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    // Bound before the rest because the vertex array records the attribute layout and the index
    // buffer binding.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LandVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    gl::float_attribute(0, 3, sizeof(LandVertex), offsetof(LandVertex, position));
    gl::float_attribute(1, 3, sizeof(LandVertex), offsetof(LandVertex, normal));
    gl::float_attribute(2, 3, sizeof(LandVertex), offsetof(LandVertex, colour));
    if (indices != nullptr) {
        glGenBuffers(1, &b.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices->size() * sizeof(std::uint32_t)), indices->data(),
                     GL_STATIC_DRAW);
        // Counts the indices uploaded here; draw_land later refills the ground's index buffer
        // without changing this.
        b.count = static_cast<GLsizei>(indices->size());
    } else {
        // Without indices, vertices are drawn in sequence, so each triangle needs three of its
        // own, as in the skirt's ring.
        b.count = static_cast<GLsizei>(vertices.size());
    }
    // Unbound so that a later index buffer binding does not replace the one recorded here.
    glBindVertexArray(0);
    return b;
}

}  // namespace convoy::world_draw
