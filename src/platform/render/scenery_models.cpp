/*
 * Builds the scenery's models as plain lists of coloured triangles, three vertices to each, out of
 * a few closed shapes: blocks, tapering columns, lumpy balls and ridge roofs.
 * scenery_model_whole() picks the shapes for a kind and gathers them in a Model; scenery_model()
 * then passes the result through without_hidden(), which drops the triangles buried inside another
 * shape. That step recognises a shape by its triangles' shared edges, so the shapes must run every
 * edge once in each direction. scenery_model_error() gives the matching deviation of each coarser
 * level of detail.
 */
#include "platform/render/scenery_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <numbers>
#include <numeric>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/render/mesh_geometry.h"

namespace convoy {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

const glm::vec3 kBark{0.36F, 0.25F, 0.16F};
const glm::vec3 kNeedles{0.15F, 0.30F, 0.14F};
const glm::vec3 kLeaves{0.24F, 0.40F, 0.16F};
const glm::vec3 kStone{0.50F, 0.49F, 0.46F};
const glm::vec3 kCanvas{0.36F, 0.39F, 0.24F};
const glm::vec3 kBags{0.62F, 0.55F, 0.40F};
const glm::vec3 kTimber{0.48F, 0.36F, 0.24F};
const glm::vec3 kWhite{0.92F, 0.92F, 0.90F};
const glm::vec3 kRed{0.80F, 0.12F, 0.10F};

// Gathers triangles in `out`, in the order they are added. The detail indexes kFewerSides, so it
// must be below kSceneryDetails; scenery_model_whole() clamps it before it gets here.
class Model {
public:
    explicit Model(std::size_t detail = 0) : detail_(detail) {}
    // The three vertices share the face's normal and none is reused by a neighbour, which gives
    // flat shading. The order of the corners decides which way the triangle faces.
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 colour) {
        const glm::vec3 n = face_normal(a, b, c);
        out.push_back({a, n, colour});
        out.push_back({b, n, colour});
        out.push_back({c, n, colour});
    }
    // Cut along the diagonal from a to c. The corners must go round the outline in order and lie
    // in one plane, or the halves overlap or get different normals.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 colour) {
        triangle(a, b, c, colour);
        triangle(a, c, d, colour);
    }
    // An axis-aligned block from lo to hi, its top lighter than its sides, closed below.
    void block(glm::vec3 lo, glm::vec3 hi, glm::vec3 colour) {
        const std::array<glm::vec3, 8> p = box_corners(lo, hi);
        // The six quads run each edge of the box once in either direction, so without_hidden()
        // sees a block as closed. Reversing one quad's order would break that as well as turn its
        // face inward.
        quad(p[0], p[3], p[2], p[1], colour);
        quad(p[5], p[6], p[7], p[4], colour);
        quad(p[4], p[7], p[3], p[0], colour);
        quad(p[1], p[2], p[6], p[5], colour);
        quad(p[3], p[7], p[6], p[2], colour * 1.1F);
        quad(p[0], p[1], p[5], p[4], colour);
    }
    // A tapering prism about a vertical axis at `at`: radius r0 at y0 to r1 at y1, closed
    // at both ends; `sides` at the finest detail, fewer at a coarser one (three at least).
    void column(glm::vec3 at, float r0, float r1, float y0, float y1, int sides, glm::vec3 colour) {
        // Eight sides become 8, 6 and 5 over the three details, and six become 6, 4 and 3. A
        // column asked for with three sides is the same at every detail.
        sides = std::max(sides - kFewerSides[detail_], 3);
        for (int i = 0; i < sides; ++i) {
            const float a0 = 2.0F * kPi * static_cast<float>(i) / static_cast<float>(sides);
            const float a1 = 2.0F * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
            const glm::vec3 d0{std::cos(a0), 0.0F, std::sin(a0)};
            const glm::vec3 d1{std::cos(a1), 0.0F, std::sin(a1)};
            const glm::vec3 b0 = at + d0 * r0 + glm::vec3{0.0F, y0, 0.0F};
            const glm::vec3 b1 = at + d1 * r0 + glm::vec3{0.0F, y0, 0.0F};
            const glm::vec3 t0 = at + d0 * r1 + glm::vec3{0.0F, y1, 0.0F};
            const glm::vec3 t1 = at + d1 * r1 + glm::vec3{0.0F, y1, 0.0F};
            // With r1 at 0 the two top corners are one point, so a quad and a top cap would add
            // triangles without area, which have no normal. A single triangle per side closes the
            // point instead.
            if (r1 > 0.0F) {
                quad(b0, t0, t1, b1, colour);
                triangle(at + glm::vec3{0.0F, y1, 0.0F}, t1, t0, colour * 1.1F);
            } else {
                triangle(b0, t0, b1, colour);
            }
            triangle(at + glm::vec3{0.0F, y0, 0.0F}, b0, b1, colour);
        }
    }
    // A lumpy ball pushed out to `radius` with a bump per corner: an octahedron split once at
    // the finest detail (32 faces), an icosahedron at the next (20), the octahedron itself at
    // the coarsest (8).
    void lump(glm::vec3 centre, glm::vec3 radius, float bumpiness, glm::vec3 colour) {
        // Maps a direction to a point on the stretched, bumpy ball. The bump depends on the
        // direction alone, so triangles that share a corner get the same point and the surface
        // stays closed. A bumpiness of 0.22 keeps the factor between 0.78 and 1.22. The
        // normalising matters for the icosahedron, whose corners below are not of unit length.
        auto shape = [&](glm::vec3 d) {
            d = glm::normalize(d);
            const float bump =
                1.0F + bumpiness * std::sin(d.x * 5.1F + d.z * 3.7F) * std::cos(d.y * 4.3F + d.x * 2.9F);
            return centre + d * radius * bump;
        };
        if (detail_ == 1) {
            // The golden ratio, about 1.618: corners at (1, g, 0) with all signs and with the
            // coordinates rotated make a regular icosahedron.
            const float g = (1.0F + std::sqrt(5.0F)) * 0.5F;
            const std::array<glm::vec3, 12> v{{{-1, g, 0},
                                               {1, g, 0},
                                               {-1, -g, 0},
                                               {1, -g, 0},
                                               {0, -1, g},
                                               {0, 1, g},
                                               {0, -1, -g},
                                               {0, 1, -g},
                                               {g, 0, -1},
                                               {g, 0, 1},
                                               {-g, 0, -1},
                                               {-g, 0, 1}}};
            const std::array<std::array<int, 3>, 20> faces{
                {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                 {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}}};
            for (const auto& f : faces) {
                split(shape, v[static_cast<std::size_t>(f[0])], v[static_cast<std::size_t>(f[1])],
                      v[static_cast<std::size_t>(f[2])], 0, colour);
            }
            return;
        }
        const std::array<glm::vec3, 6> v{
            {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
        const std::array<std::array<int, 3>, 8> faces{
            {{2, 4, 0}, {2, 1, 4}, {2, 5, 1}, {2, 0, 5}, {3, 0, 4}, {3, 4, 1}, {3, 1, 5}, {3, 5, 0}}};
        for (const auto& f : faces) {
            // Detail 1 has returned above, so this is either the finest, 8 faces split into 8 * 4
            // = 32, or the coarsest with its 8 faces as they are.
            split(shape, v[static_cast<std::size_t>(f[0])], v[static_cast<std::size_t>(f[1])],
                  v[static_cast<std::size_t>(f[2])], detail_ == 0 ? 1 : 0, colour);
        }
    }
    std::vector<ColourVertex> out;

private:
    // Sides a column has fewer than at the finest detail, by detail.
    static constexpr std::array<int, kSceneryDetails> kFewerSides{0, 2, 3};
    std::size_t detail_;
    template <typename Shape>
    void split(Shape& shape, glm::vec3 a, glm::vec3 b, glm::vec3 c, int depth, glm::vec3 colour) {
        // Each level turns a triangle into four, three at the corners and one in the middle, all
        // wound like their parent. The neighbour across an edge works out the same midpoint from
        // the same two corners, so no crack opens between them. The shape is applied only at the
        // last level; until then the corners are directions.
        if (depth == 0) {
            triangle(shape(a), shape(b), shape(c), colour);
            return;
        }
        const glm::vec3 ab = glm::normalize(a + b);
        const glm::vec3 bc = glm::normalize(b + c);
        const glm::vec3 ca = glm::normalize(c + a);
        split(shape, a, ab, ca, depth - 1, colour);
        split(shape, ab, b, bc, depth - 1, colour);
        split(shape, ca, bc, c, depth - 1, colour);
        split(shape, ab, bc, ca, depth - 1, colour);
    }
};

// A ridge roof (or tent) over x in [-w, w], z in [-l, l], from eaves at y0 to the ridge at
// y1, closed below.
void ridge(Model& m, float w, float l, float y0, float y1, glm::vec3 colour) {
    // a to d go round the eaves and r0, r1 are the ends of the ridge. The two slopes, two gables
    // and the floor together run every edge both ways, so the roof counts as closed.
    const glm::vec3 a{-w, y0, -l};
    const glm::vec3 b{w, y0, -l};
    const glm::vec3 c{w, y0, l};
    const glm::vec3 d{-w, y0, l};
    const glm::vec3 r0{0.0F, y1, -l};
    const glm::vec3 r1{0.0F, y1, l};
    m.quad(a, d, r1, r0, colour);
    m.quad(c, b, r0, r1, colour);
    m.triangle(b, a, r0, colour * 0.9F);
    m.triangle(d, c, r1, colour * 0.9F);
    m.quad(a, b, c, d, colour);
}

// A corner's place to a tenth of a millimetre, to find the edges that triangles share (a
// column's last side meets its first at an angle of 2 pi, not 0).
using CornerKey = std::array<long, 3>;
// At this scale 0.25 and 0.250001 both give 2500. Corners that still round apart leave their edge
// without a partner, which makes the piece count as open, so the effect is that fewer triangles
// are dropped.
CornerKey corner_key(glm::vec3 p) {
    return {std::lround(p.x * 1e4F), std::lround(p.y * 1e4F), std::lround(p.z * 1e4F)};
}

// Whether a ray from `from` along `direction` crosses the triangle (a, b, c).
bool ray_crosses(glm::vec3 from, glm::vec3 direction, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // The Moller-Trumbore test: u and v are the hit's weights along the two edges, and the last
    // term is the distance along the ray, so hits behind the start do not count. The sign of det
    // is not looked at, because the parity count needs the triangles the ray leaves through as
    // well as those it enters. A ray parallel to the triangle gives a det near 0 and counts as a
    // miss.
    const glm::vec3 e1 = b - a;
    const glm::vec3 e2 = c - a;
    const glm::vec3 h = glm::cross(direction, e2);
    const float det = glm::dot(e1, h);
    if (std::abs(det) < 1e-9F) {
        return false;
    }
    const glm::vec3 s = from - a;
    const float u = glm::dot(s, h) / det;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(direction, q) / det;
    return u >= 0.0F && v >= 0.0F && u + v <= 1.0F && glm::dot(e2, q) / det > 0.0F;
}

// `whole` without the triangles that lie inside another closed piece of it (a trunk's top
// inside the crown, a rail's end inside a post): they are never seen from outside.
std::vector<ColourVertex> without_hidden(const std::vector<ColourVertex>& whole) {
    const std::size_t triangles = whole.size() / 3;
    // The i % 3 lets callers ask for corner i + 1 of the last edge, which wraps round to corner 0.
    auto corner = [&whole](std::size_t t, std::size_t i) { return whole[3 * t + i % 3].position; };
    // The pieces: triangles joined where they share an edge.
    std::map<std::pair<CornerKey, CornerKey>, std::size_t> edges;
    // A union-find forest: each triangle starts as its own piece, and find() follows the links to
    // the triangle that stands for the piece, shortening the path as it goes.
    std::vector<std::size_t> root(triangles);
    std::iota(root.begin(), root.end(), std::size_t{0});
    auto find = [&root](std::size_t t) {
        while (root[t] != t) {
            t = root[t] = root[root[t]];
        }
        return t;
    };
    for (std::size_t t = 0; t < triangles; ++t) {
        for (std::size_t i = 0; i < 3; ++i) {
            // Edges are stored with their direction. emplace() keeps the first triangle when two
            // have the same directed edge, as happens where two lengths of tape meet end to end.
            edges.emplace(std::pair{corner_key(corner(t, i)), corner_key(corner(t, i + 1))}, t);
        }
    }
    std::vector<bool> open(triangles, false);
    for (const auto& [edge, t] : edges) {
        // Neighbours on a properly wound surface run their common edge in opposite directions, so
        // the partner of (p, q) is (q, p). Finding it joins the two triangles' pieces; not finding
        // it marks a rim.
        const auto back = edges.find({edge.second, edge.first});
        if (back == edges.end()) {
            open[t] = true;
        } else {
            root[find(t)] = find(back->second);
        }
    }
    // A piece with an edge not met by one running the other way holds nothing inside.
    std::map<std::size_t, std::vector<std::size_t>> closed;
    // Grouping has to wait until all the joins are done, since a join changes which triangle
    // stands for a piece.
    for (std::size_t t = 0; t < triangles; ++t) {
        closed[find(t)].push_back(t);
    }
    for (std::size_t t = 0; t < triangles; ++t) {
        if (open[t]) {
            // One open triangle rules out its whole piece. Erasing the same piece again for
            // another of its triangles does nothing.
            closed.erase(find(t));
        }
    }
    // Inside when two rays in unlike directions each cross the piece an odd number of times.
    auto inside = [&](glm::vec3 p, const std::vector<std::size_t>& piece) {
        // From inside a box a ray goes out through one face, an odd count; from outside it meets
        // none or two. The directions are tilted off the axes because most shapes here are
        // axis-aligned, and a ray along an axis would run parallel to their faces or along their
        // edges. Asking both rays to agree keeps one miscount at an edge from hiding a visible
        // triangle.
        for (const glm::vec3 direction :
             {glm::vec3{1.0F, 0.0123F, 0.0371F}, glm::vec3{-0.0217F, 0.0419F, 1.0F}}) {
            int crossings = 0;
            for (const std::size_t s : piece) {
                crossings += ray_crosses(p, direction, corner(s, 0), corner(s, 1), corner(s, 2)) ? 1 : 0;
            }
            if (crossings % 2 == 0) {
                return false;
            }
        }
        return true;
    };
    // Hidden when points on a grid across the triangle, each a centimetre in front of it, all
    // lie inside one other closed piece.
    constexpr int kSteps = 6;
    auto hidden_by = [&](std::size_t t, const std::vector<std::size_t>& piece) {
        // Stepping off the face along its normal asks about the side it is seen from. The grid has
        // 7 + 6 + ... + 1 = 28 points, corners and edges included, and one point in the open keeps
        // the triangle whole. A pine's trunk top at y = 2 goes, as the lowest cone is still about
        // 1.9 wide there; that cone's base stays, as the trunk covers only its middle.
        const glm::vec3 front = whole[3 * t].normal * 0.01F;
        for (int u = 0; u <= kSteps; ++u) {
            for (int v = 0; u + v <= kSteps; ++v) {
                const float fu = static_cast<float>(u) / kSteps;
                const float fv = static_cast<float>(v) / kSteps;
                if (!inside(corner(t, 0) * (1.0F - fu - fv) + corner(t, 1) * fu + corner(t, 2) * fv + front,
                            piece)) {
                    return false;
                }
            }
        }
        return true;
    };
    std::vector<ColourVertex> out;
    out.reserve(whole.size());
    for (std::size_t t = 0; t < triangles; ++t) {
        const bool hidden = std::any_of(closed.begin(), closed.end(), [&](const auto& piece) {
            // A triangle is not tested against its own piece, on whose surface it lies. Triangles
            // that stay keep their order.
            return piece.first != find(t) && hidden_by(t, piece.second);
        });
        if (!hidden) {
            out.insert(out.end(), whole.begin() + static_cast<std::ptrdiff_t>(3 * t),
                       whole.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
        }
    }
    return out;
}

}  // namespace

std::vector<ColourVertex> scenery_model(SceneryKind kind, std::size_t detail) {
    return without_hidden(scenery_model_whole(kind, detail));
}

std::vector<ColourVertex> scenery_model_whole(SceneryKind kind, std::size_t detail) {
    // A detail past the coarsest gives the coarsest model.
    Model m{std::min(detail, kSceneryDetails - 1)};
    const glm::vec3 o{0.0F};
    switch (kind) {
        case SceneryKind::kPine:
            // Each part starts below the top of the one beneath, so no gap shows: the trunk ends
            // at 2.0 with the first cone starting at 1.4, and the cones meet at 3.4 under 5.2 and
            // 5.4 under 7.2.
            m.column(o, 0.25F, 0.2F, 0.0F, 2.0F, 6, kBark);
            m.column(o, 2.3F, 0.0F, 1.4F, 5.2F, 8, kNeedles);
            m.column(o, 1.8F, 0.0F, 3.4F, 7.2F, 8, kNeedles * 1.08F);
            m.column(o, 1.2F, 0.0F, 5.4F, 9.0F, 7, kNeedles * 1.15F);
            break;
        case SceneryKind::kBroadleaf:
            m.column(o, 0.32F, 0.24F, 0.0F, 3.4F, 6, kBark);
            // The crown reaches down to about 5.2 - 2.6 = 2.6, well below the trunk's top at 3.4.
            m.lump({0.0F, 5.2F, 0.0F}, {3.0F, 2.6F, 3.0F}, 0.12F, kLeaves);
            m.lump({1.2F, 6.4F, 0.6F}, {1.8F, 1.5F, 1.8F}, 0.1F, kLeaves * 1.1F);
            break;
        case SceneryKind::kBush:
            // Its lowest corner is at 0.6 - 0.8 = -0.2, under the model's ground level of 0, so
            // the bush does not seem to balance on a point. The rock below sinks deeper in the
            // same way, to -0.45.
            m.lump({0.0F, 0.6F, 0.0F}, {1.1F, 0.8F, 1.0F}, 0.15F, kLeaves * 0.95F);
            break;
        case SceneryKind::kRock:
            m.lump({0.0F, 0.45F, 0.0F}, {1.2F, 0.9F, 1.0F}, 0.22F, kStone);
            break;
        case SceneryKind::kReeds:
            for (int i = 0; i < 7; ++i) {
                // A turn of 2.4 radians, about 137.5 degrees, spreads the stems round the ring
                // without two lining up. Their heights cycle through 1.0, 1.08 and 1.16.
                const float a = static_cast<float>(i) * 2.4F;
                const glm::vec3 at{0.45F * std::cos(a), 0.0F, 0.45F * std::sin(a)};
                m.column(at, 0.06F, 0.0F, 0.0F, 1.0F + 0.08F * static_cast<float>(i % 3), 3,
                         glm::vec3{0.45F, 0.52F, 0.24F});
            }
            break;
        case SceneryKind::kTent:
            ridge(m, 2.0F, 2.5F, 0.0F, 2.6F, kCanvas);
            break;
        case SceneryKind::kSandbags:
            for (int row = 0; row < 3; ++row) {
                for (int i = -3; i <= 3; ++i) {
                    // The bags follow an arc of radius 5 that passes through the origin and curves
                    // back towards -z. The step of 0.18 radians is 5 * 0.18 = 0.9 along it, one
                    // bag's width, and odd rows shift by half a step so that the joints are
                    // staggered. The end bag of an even row, i = 3, sits at about x = 2.57, z =
                    // -0.71.
                    const float a = static_cast<float>(i) * 0.18F + (row % 2 == 0 ? 0.0F : 0.09F);
                    const glm::vec3 c{5.0F * std::sin(a), 0.0F, 5.0F * std::cos(a) - 5.0F};
                    const float y = static_cast<float>(row) * 0.32F;
                    // Rows are 0.32 apart and bags 0.3 high, which leaves a thin gap. The
                    // remainder is negative for a negative sum, so i = -2 in row 0 gives 0.93 -
                    // 0.08 = 0.85, and the shades range from 0.85 to 1.01.
                    m.block(c + glm::vec3{-0.45F, y, -0.25F}, c + glm::vec3{0.45F, y + 0.3F, 0.25F},
                            kBags * (0.93F + 0.04F * static_cast<float>((i + row) % 3)));
                }
            }
            break;
        case SceneryKind::kFence:
            for (int i = 0; i <= 3; ++i) {
                const float x = -3.0F + 2.0F * static_cast<float>(i);
                m.block({x - 0.07F, 0.0F, -0.07F}, {x + 0.07F, 1.3F, 0.07F}, kTimber);
            }
            // The rails run from the centre of the first post to the centre of the last, so their
            // ends are inside the posts and without_hidden() drops them.
            m.block({-3.0F, 0.45F, -0.03F}, {3.0F, 0.6F, 0.03F}, kTimber * 1.1F);
            m.block({-3.0F, 0.95F, -0.03F}, {3.0F, 1.1F, 0.03F}, kTimber * 1.1F);
            break;
        case SceneryKind::kBarracks:
            m.block({-6.0F, 0.0F, -3.0F}, {6.0F, 3.0F, 3.0F}, glm::vec3{0.50F, 0.50F, 0.42F});
            // The door and the windows straddle the wall's face at z = 3 and stand 0.05 out of it;
            // flush with it they would flicker against the wall.
            m.block({-1.0F, 0.0F, 2.95F}, {1.0F, 2.2F, 3.05F}, glm::vec3{0.28F, 0.22F, 0.16F});
            for (float x : {-4.0F, 3.5F}) {
                m.block({x - 0.7F, 1.2F, 2.95F}, {x + 0.7F, 2.2F, 3.05F}, glm::vec3{0.2F, 0.25F, 0.3F});
            }
            // The ridge runs along x: build along z and swap axes.
            {
                Model roof;
                ridge(roof, 3.4F, 6.4F, 3.0F, 4.6F, glm::vec3{0.26F, 0.32F, 0.22F});
                for (ColourVertex& v : roof.out) {
                    // A quarter turn about the y axis: the eaves corner (3.4, 3.0, 6.4) goes to
                    // (6.4, 3.0, -3.4), an overhang of 0.4 past the walls on each side. The minus
                    // sign is needed, since exchanging x and z alone would mirror the roof and
                    // turn its triangles inside out. The normals take the same turn.
                    v.position = {v.position.z, v.position.y, -v.position.x};
                    v.normal = {v.normal.z, v.normal.y, -v.normal.x};
                    m.out.push_back(v);
                }
            }
            break;
        case SceneryKind::kWatchtower:
            for (float x : {-1.2F, 1.2F}) {
                for (float z : {-1.2F, 1.2F}) {
                    // The legs end at 6.0, inside the floor slab that spans 5.8 to 6.1, so their
                    // tops are hidden.
                    m.block({x - 0.12F, 0.0F, z - 0.12F}, {x + 0.12F, 6.0F, z + 0.12F}, kTimber);
                }
            }
            m.block({-1.6F, 5.8F, -1.6F}, {1.6F, 6.1F, 1.6F}, kTimber * 1.1F);
            m.block({-1.6F, 6.1F, -1.6F}, {1.6F, 7.0F, -1.5F}, kTimber * 0.9F);
            m.block({-1.6F, 6.1F, 1.5F}, {1.6F, 7.0F, 1.6F}, kTimber * 0.9F);
            // The side walls stop at z = -1.5 and 1.5, where the front and back walls begin, so
            // the corners do not overlap.
            m.block({-1.6F, 6.1F, -1.5F}, {-1.5F, 7.0F, 1.5F}, kTimber * 0.9F);
            m.block({1.5F, 6.1F, -1.5F}, {1.6F, 7.0F, 1.5F}, kTimber * 0.9F);
            ridge(m, 1.9F, 1.9F, 7.9F, 8.8F, glm::vec3{0.3F, 0.3F, 0.26F});
            for (float x : {-1.5F, 1.5F}) {
                for (float z : {-1.5F, 1.5F}) {
                    m.block({x - 0.06F, 7.0F, z - 0.06F}, {x + 0.06F, 7.9F, z + 0.06F}, kTimber);
                }
            }
            break;
        case SceneryKind::kWreck: {
            const glm::vec3 burnt{0.20F, 0.18F, 0.16F};
            const glm::vec3 rust{0.42F, 0.24F, 0.14F};
            m.block({-1.2F, 0.3F, -3.0F}, {1.2F, 1.3F, 3.0F}, rust);
            m.block({-1.2F, 1.3F, 1.2F}, {1.2F, 2.6F, 3.0F}, burnt);
            m.block({-1.1F, 1.3F, -2.8F}, {1.0F, 1.9F, 0.6F}, rust * 0.8F);
            for (float z : {-2.0F, 2.0F}) {
                for (float x : {-1.25F, 1.05F}) {
                    // Each x is a wheel's lower edge, hence the uneven pair: the wheels span -1.25
                    // to -1.05 and 1.05 to 1.25, standing 0.05 out of the hull on both sides.
                    m.block({x, 0.0F, z - 0.5F}, {x + 0.2F, 0.9F, z + 0.5F}, glm::vec3{0.08F});
                }
            }
            break;
        }
        case SceneryKind::kEdgePost:
            m.block({-0.07F, 0.0F, -0.07F}, {0.07F, 1.0F, 0.07F}, kWhite);
            // Each band is 0.005 wider all round than what it wraps, 0.07, then 0.075, then 0.08,
            // so its faces lie in front instead of sharing a plane. The tape post's white band
            // does the same.
            m.block({-0.075F, 0.75F, -0.075F}, {0.075F, 0.9F, 0.075F}, glm::vec3{0.1F});
            m.block({-0.08F, 0.78F, -0.08F}, {0.08F, 0.86F, 0.08F}, glm::vec3{0.95F, 0.55F, 0.05F});
            break;
        case SceneryKind::kWarningSign: {
            m.block({-0.05F, 0.0F, -0.05F}, {0.05F, 1.6F, 0.05F}, glm::vec3{0.5F});
            const glm::vec3 a{-0.55F, 1.4F, 0.06F};
            const glm::vec3 b{0.55F, 1.4F, 0.06F};
            const glm::vec3 c{0.0F, 2.35F, 0.06F};
            // The plate has no thickness, so it is added in both windings to have a face and a
            // normal on either side.
            m.triangle(a, b, c, kRed);
            m.triangle(a, c, b, kRed);
            const glm::vec3 inner{0.0F, 0.1F, 0.01F};
            // The white field is held 0.02 in front of the plate, at z = 0.08, and drawn in
            // towards its middle: its lower left corner is at about (-0.285, 1.745) and its tip at
            // y = 2.35 - 0.25 = 2.1. It has one winding, so it belongs to one side only.
            m.triangle(a * 0.7F + c * 0.3F + glm::vec3{0.1F, 0.06F, 0.02F} + inner * 0.0F,
                       b * 0.7F + c * 0.3F + glm::vec3{-0.1F, 0.06F, 0.02F},
                       c + glm::vec3{0.0F, -0.25F, 0.02F}, kWhite);
            break;
        }
        case SceneryKind::kTapePost:
            m.block({-0.05F, 0.0F, -0.05F}, {0.05F, 1.0F, 0.05F}, kRed);
            m.block({-0.055F, 0.45F, -0.055F}, {0.055F, 0.65F, 0.055F}, kWhite);
            // Tape along +z to the next post, 4 m on.
            for (int i = 0; i < 8; ++i) {
                // Eight lengths of 0.5 in alternating colours make up the 4 m, so posts set at
                // another distance would leave a gap or an overlap.
                const float z0 = 0.5F * static_cast<float>(i);
                m.block({-0.01F, 0.8F, z0}, {0.01F, 0.9F, z0 + 0.5F}, i % 2 == 0 ? kRed : kWhite);
            }
            break;
        case SceneryKind::kCactus: {
            const glm::vec3 green{0.30F, 0.45F, 0.22F};
            m.column(o, 0.3F, 0.26F, 0.0F, 3.0F, 7, green);
            // Each arm is a block that starts inside the trunk, whose radius is about 0.28 here,
            // and an upright column that starts inside the block: 1.3 lies between 1.2 and 1.45.
            m.block({0.2F, 1.2F, -0.15F}, {0.9F, 1.45F, 0.15F}, green);
            m.column({0.8F, 0.0F, 0.0F}, 0.16F, 0.14F, 1.3F, 2.3F, 6, green);
            m.block({-0.85F, 1.6F, -0.14F}, {-0.2F, 1.85F, 0.14F}, green);
            m.column({-0.75F, 0.0F, 0.0F}, 0.15F, 0.13F, 1.7F, 2.5F, 6, green);
            break;
        }
    }
    return m.out;
}

// Only the kinds whose shape changes with the detail have a table. The rest are made of blocks and
// ridges, or of three-sided columns as the reeds are, and come out the same at every detail, so
// they give 0. The figures belong to the shapes built above and have to be measured again when one
// of those five changes.
float scenery_model_error(SceneryKind kind, std::size_t detail) {
    // Measured: the farthest that a point of either model's surface lies from the other's.
    static constexpr std::array<float, kSceneryDetails> kPine{0.0F, 0.32F, 0.45F};
    static constexpr std::array<float, kSceneryDetails> kBroadleaf{0.0F, 0.87F, 1.21F};
    static constexpr std::array<float, kSceneryDetails> kBush{0.0F, 0.36F, 0.46F};
    static constexpr std::array<float, kSceneryDetails> kRock{0.0F, 0.49F, 0.55F};
    static constexpr std::array<float, kSceneryDetails> kCactus{0.0F, 0.06F, 0.09F};
    // The same clamp as in scenery_model_whole(), so the error is that of the model actually
    // built: a rock at detail 7 gives 0.55, as at detail 2.
    detail = std::min(detail, kSceneryDetails - 1);
    switch (kind) {
        case SceneryKind::kPine:
            return kPine[detail];
        case SceneryKind::kBroadleaf:
            return kBroadleaf[detail];
        case SceneryKind::kBush:
            return kBush[detail];
        case SceneryKind::kRock:
            return kRock[detail];
        case SceneryKind::kCactus:
            return kCactus[detail];
        default:
            return 0.0F;
    }
}

}  // namespace convoy
