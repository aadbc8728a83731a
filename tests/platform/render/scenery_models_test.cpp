#include "platform/render/scenery_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace convoy {
namespace {

using Key = std::tuple<long, long, long>;

// A corner's place to a tenth of a millimetre (a column's last side meets its first at an
// angle of 2 pi, not 0).
Key key(glm::vec3 p) {
    return {std::lround(p.x * 1e4F), std::lround(p.y * 1e4F), std::lround(p.z * 1e4F)};
}

// The triangles of `m` grouped into the closed pieces they make (joined where they share an
// edge), or empty when some edge is not met by exactly one edge running the other way: a
// hole, or a triangle turned the other way round than its neighbours.
std::vector<std::vector<std::size_t>> closed_pieces(const std::vector<ColourVertex>& m) {
    const std::size_t triangles = m.size() / 3;
    std::map<std::pair<Key, Key>, std::vector<std::size_t>> edges;
    for (std::size_t t = 0; t < triangles; ++t) {
        for (std::size_t e = 0; e < 3; ++e) {
            edges[{key(m[3 * t + e].position), key(m[3 * t + (e + 1) % 3].position)}].push_back(t);
        }
    }
    std::vector<std::size_t> root(triangles);
    std::iota(root.begin(), root.end(), std::size_t{0});
    auto find = [&root](std::size_t t) {
        while (root[t] != t) {
            t = root[t] = root[root[t]];
        }
        return t;
    };
    for (const auto& [edge, users] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (users.size() != 1 || back == edges.end() || back->second.size() != 1) {
            return {};
        }
        root[find(users[0])] = find(back->second[0]);
    }
    std::map<std::size_t, std::vector<std::size_t>> pieces;
    for (std::size_t t = 0; t < triangles; ++t) {
        pieces[find(t)].push_back(t);
    }
    std::vector<std::vector<std::size_t>> out;
    for (auto& [r, piece] : pieces) {
        out.push_back(std::move(piece));
    }
    return out;
}

float segment_distance(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12F), 0.0F, 1.0F);
    return glm::length(p - (a + t * ab));
}

float triangle_distance(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (length > 1e-12F) {
        n /= length;
        const float d = glm::dot(p - a, n);
        const glm::vec3 q = p - d * n;
        if (glm::dot(glm::cross(b - a, q - a), n) >= 0.0F && glm::dot(glm::cross(c - b, q - b), n) >= 0.0F &&
            glm::dot(glm::cross(a - c, q - c), n) >= 0.0F) {
            return std::abs(d);
        }
    }
    return std::min({segment_distance(p, a, b), segment_distance(p, b, c), segment_distance(p, c, a)});
}

// The farthest that a point on the surface of `from` (sampled on a grid across each
// triangle) lies from the surface of `to`.
float farthest_off(const std::vector<ColourVertex>& from, const std::vector<ColourVertex>& to) {
    constexpr int kSteps = 6;
    float farthest = 0.0F;
    for (std::size_t t = 0; t + 2 < from.size(); t += 3) {
        for (int u = 0; u <= kSteps; ++u) {
            for (int v = 0; u + v <= kSteps; ++v) {
                const float fu = static_cast<float>(u) / kSteps;
                const float fv = static_cast<float>(v) / kSteps;
                const glm::vec3 p = from[t].position * (1.0F - fu - fv) + from[t + 1].position * fu +
                                    from[t + 2].position * fv;
                float nearest = 1e9F;
                for (std::size_t s = 0; s + 2 < to.size(); s += 3) {
                    nearest = std::min(nearest, triangle_distance(p, to[s].position, to[s + 1].position,
                                                                  to[s + 2].position));
                }
                farthest = std::max(farthest, nearest);
            }
        }
    }
    return farthest;
}

// Every level of detail of the kinds that have coarser ones is made of closed pieces seen
// from outside (back faces are culled when they are drawn), has fewer triangles than the
// level before, and lies off the finest by no more than scenery_model_error() says (the
// renderer picks a level by it). The other kinds are the same at every level.
TEST(SceneryModels, CoarserLevelsAreClosedFewerAndWithinTheirStatedError) {
    for (const SceneryKind kind : kSceneryKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::vector<ColourVertex> finest = scenery_model_whole(kind, 0);
        EXPECT_EQ(scenery_model_error(kind, 0), 0.0F);
        std::size_t triangles = finest.size();
        for (std::size_t detail = 1; detail < kSceneryDetails; ++detail) {
            SCOPED_TRACE(detail);
            const std::vector<ColourVertex> m = scenery_model_whole(kind, detail);
            const float error = scenery_model_error(kind, detail);
            if (error == 0.0F) {
                EXPECT_EQ(m.size(), finest.size());
                continue;
            }
            EXPECT_LT(m.size(), triangles);
            triangles = m.size();
            const auto pieces = closed_pieces(m);
            ASSERT_FALSE(pieces.empty()) << "not closed, or turned both ways";
            for (const auto& piece : pieces) {
                float volume = 0.0F;
                for (const std::size_t t : piece) {
                    volume +=
                        glm::dot(m[3 * t].position, glm::cross(m[3 * t + 1].position, m[3 * t + 2].position));
                }
                EXPECT_GT(volume, 0.0F) << "a piece turned inside out";
            }
            EXPECT_LE(std::max(farthest_off(m, finest), farthest_off(finest, m)), error);
            EXPECT_GE(error, scenery_model_error(kind, detail - 1));
        }
    }
}

// Where a ray from outside first meets `m` (the distance along it), or a large number.
float first_hit(const std::vector<ColourVertex>& m, glm::vec3 from, glm::vec3 direction) {
    float nearest = 1e9F;
    for (std::size_t t = 0; t + 2 < m.size(); t += 3) {
        const glm::vec3 e1 = m[t + 1].position - m[t].position;
        const glm::vec3 e2 = m[t + 2].position - m[t].position;
        const glm::vec3 h = glm::cross(direction, e2);
        const float det = glm::dot(e1, h);
        if (std::abs(det) < 1e-9F) {
            continue;
        }
        const glm::vec3 s = from - m[t].position;
        const float u = glm::dot(s, h) / det;
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(direction, q) / det;
        const float along = glm::dot(e2, q) / det;
        if (u >= 0.0F && v >= 0.0F && u + v <= 1.0F && along > 0.0F) {
            nearest = std::min(nearest, along);
        }
    }
    return nearest;
}

// The triangles left out of a model lie inside it: seen from anywhere around it, along rays
// aimed all over it, the model drawn meets each ray where the whole one does.
TEST(SceneryModels, WhatIsLeftOutIsNeverSeenFromOutside) {
    for (const SceneryKind kind : kSceneryKinds) {
        for (std::size_t detail = 0; detail < kSceneryDetails; ++detail) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " at " << detail);
            const std::vector<ColourVertex> whole = scenery_model_whole(kind, detail);
            const std::vector<ColourVertex> drawn = scenery_model(kind, detail);
            EXPECT_LE(drawn.size(), whole.size());
            glm::vec3 lo{1e9F};
            glm::vec3 hi{-1e9F};
            for (const ColourVertex& v : whole) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            const glm::vec3 middle = (lo + hi) * 0.5F;
            const float reach = glm::length(hi - lo) + 1.0F;
            int unlike = 0;
            for (int i = 0; i < 24; ++i) {
                for (int j = 0; j < 11; ++j) {
                    // Eyes all round and above and below; targets on a grid through the box.
                    const float yaw = static_cast<float>(i) * 0.2618F + 0.05F;
                    const float pitch = static_cast<float>(j - 5) * 0.27F;
                    const glm::vec3 eye =
                        middle + reach * glm::vec3{std::cos(pitch) * std::cos(yaw), std::sin(pitch),
                                                   std::cos(pitch) * std::sin(yaw)};
                    for (int k = 0; k < 27; ++k) {
                        const glm::vec3 f{static_cast<float>(k % 3) * 0.4F + 0.1F,
                                          static_cast<float>(k / 3 % 3) * 0.4F + 0.1F,
                                          static_cast<float>(k / 9) * 0.4F + 0.1F};
                        const glm::vec3 direction = glm::normalize(lo + (hi - lo) * f - eye);
                        const float a = first_hit(whole, eye, direction);
                        const float b = first_hit(drawn, eye, direction);
                        unlike += std::abs(a - b) > 1e-4F ? 1 : 0;
                    }
                }
            }
            EXPECT_EQ(unlike, 0);
        }
    }
}

}  // namespace
}  // namespace convoy
