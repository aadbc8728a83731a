#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace convoy {

// Dear ImGui fills a convex shape (a circle, a rounded rectangle, a button) as a fan of
// triangles around its first point: long thin triangles that all meet there. A software
// renderer shades every 4x4 block that a triangle's edge crosses, once for each triangle, so
// a fan's many long edges cost several times the shape's own pixels. The same polygon cut
// into ears of ears (every other point, then every other of those, ...) has short edges along
// the rim and few long ones, and covers the same pixels once each.
//
// Rewrites, in place, every run of at least `kShortestFan` triangles in `indices` (a triangle
// list over `vertices`) that is such a fan: one first index, each triangle starting where the
// last ended, its points those of a convex polygon turning once, all with the same colour and
// texture coordinate (so that the pixels do not change). Other triangles are left as they are.
// `Vertex` has `pos.x`, `pos.y`, `uv.x`, `uv.y` and `col`, as Dear ImGui's vertex does.
inline constexpr std::size_t kShortestFan = 6;

namespace fan_detail {

template <typename Vertex>
bool alike(const Vertex& a, const Vertex& b) {
    return a.col == b.col && a.uv.x == b.uv.x && a.uv.y == b.uv.y;
}

// Whether the closed polygon through `points` is convex and goes round once.
template <typename Vertex, typename Index>
bool convex(std::span<const Index> points, const Vertex* vertices) {
    const std::size_t n = points.size();
    double turned = 0.0;
    int side = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const auto& p0 = vertices[points[k]].pos;
        const auto& p1 = vertices[points[(k + 1) % n]].pos;
        const auto& p2 = vertices[points[(k + 2) % n]].pos;
        const double ax = static_cast<double>(p1.x) - p0.x;
        const double ay = static_cast<double>(p1.y) - p0.y;
        const double bx = static_cast<double>(p2.x) - p1.x;
        const double by = static_cast<double>(p2.y) - p1.y;
        const double cross = ax * by - ay * bx;
        if (cross != 0.0) {
            const int s = cross > 0.0 ? 1 : -1;
            if (side != 0 && s != side) {
                return false;
            }
            side = s;
        }
        turned += std::abs(std::atan2(cross, ax * bx + ay * by));
    }
    return turned < 2.0 * std::numbers::pi + 1e-3;
}

}  // namespace fan_detail

template <typename Vertex, typename Index>
void spread_fans(std::span<Index> indices, const Vertex* vertices, std::vector<Index>& scratch) {
    const std::size_t triangles = indices.size() / 3;
    auto at = [&](std::size_t t, int k) { return indices[t * 3 + static_cast<std::size_t>(k)]; };
    std::size_t t = 0;
    while (t < triangles) {
        const Index first = at(t, 0);
        std::size_t end = t + 1;
        if (!fan_detail::alike(vertices[first], vertices[at(t, 1)]) ||
            !fan_detail::alike(vertices[first], vertices[at(t, 2)])) {
            t = end;
            continue;
        }
        while (end < triangles && at(end, 0) == first && at(end, 1) == at(end - 1, 2) &&
               fan_detail::alike(vertices[first], vertices[at(end, 2)])) {
            ++end;
        }
        if (end - t >= kShortestFan) {
            // The polygon: the fan's centre, then the rim in order.
            std::vector<Index> ring;
            ring.reserve(end - t + 2);
            ring.push_back(first);
            ring.push_back(at(t, 1));
            for (std::size_t u = t; u < end; ++u) {
                ring.push_back(at(u, 2));
            }
            if (fan_detail::convex(std::span<const Index>(ring), vertices)) {
                // Cut ears off every other point, round after round, until one triangle is left.
                scratch.clear();
                while (ring.size() >= 3) {
                    std::size_t j = 0;
                    std::size_t kept = 0;
                    for (; j + 2 < ring.size(); j += 2) {
                        scratch.push_back(ring[j]);
                        scratch.push_back(ring[j + 1]);
                        scratch.push_back(ring[j + 2]);
                        ring[kept++] = ring[j];
                    }
                    for (; j < ring.size(); ++j) {
                        ring[kept++] = ring[j];
                    }
                    ring.resize(kept);
                }
                std::copy(scratch.begin(), scratch.end(),
                          indices.begin() + static_cast<std::ptrdiff_t>(t * 3));
            }
        }
        t = end;
    }
}

}  // namespace convoy
