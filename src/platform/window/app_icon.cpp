/*
 * Holds one picture of a truck as a list of flat-coloured shapes and turns it into SVG text or an
 * RGBA bitmap. Both outputs walk the list from icon_shapes(), so an edit there changes them alike.
 * The order of the list is the order of painting: a later shape covers an earlier one. The bitmap
 * is made without an SVG renderer, by testing sample points with inside(), so a new kind of shape
 * needs a case there as well as in app_icon_svg().
 */
#include "platform/window/app_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

namespace convoy {

namespace {

// The icon's design space is 256 x 256 units, y downwards (as SVG's).
constexpr float kDesign = 256.0F;

struct Point {
    float x = 0.0F;
    float y = 0.0F;
};

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

enum class ShapeKind { kRoundedRect, kCircle, kPolygon };

// `kind` decides how `v` is read: a circle leaves its last two entries at zero, and a polygon uses
// `points` instead of `v`.
struct Shape {
    ShapeKind kind = ShapeKind::kRoundedRect;
    Colour colour;
    // Rounded rect: x, y, width, height, corner radius. Circle: centre x, y, radius.
    std::array<float, 5> v{};
    std::vector<Point> points;  // polygons
};

Shape rounded(Colour c, float x, float y, float w, float h, float r) {
    return Shape{ShapeKind::kRoundedRect, c, {x, y, w, h, r}, {}};
}
Shape circle(Colour c, float x, float y, float r) {
    return Shape{ShapeKind::kCircle, c, {x, y, r, 0.0F, 0.0F}, {}};
}
Shape polygon(Colour c, std::vector<Point> points) {
    return Shape{ShapeKind::kPolygon, c, {}, std::move(points)};
}

// A five-pointed star of outer radius `r` about (cx, cy), point upwards.
std::vector<Point> star(float cx, float cy, float r) {
    // Ten corners 36 degrees apart, even ones on the outer radius and odd ones at 0.4 of it. The
    // cosine is subtracted because y grows downwards: star(94, 128, 28) starts at (94, 100), its
    // top.
    std::vector<Point> p;
    for (int i = 0; i < 10; ++i) {
        const float radius = i % 2 == 0 ? r : r * 0.4F;
        const float a = static_cast<float>(i) * 3.14159265F / 5.0F;
        p.push_back(Point{cx + radius * std::sin(a), cy - radius * std::cos(a)});
    }
    return p;
}

// Back to front.
const std::vector<Shape>& icon_shapes() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<Shape> shapes = [] {
        const Colour olive{59, 74, 42};
        const Colour sky{132, 158, 150};
        const Colour road{196, 178, 128};
        const Colour body{74, 90, 46};
        const Colour cab{108, 126, 70};
        const Colour glass{200, 222, 232};
        const Colour tyre{28, 28, 26};
        const Colour hub{150, 150, 140};
        const Colour white{240, 236, 220};
        std::vector<Shape> s;
        s.push_back(rounded(olive, 8, 8, 240, 240, 44));
        s.push_back(rounded(sky, 24, 24, 208, 150, 30));
        s.push_back(polygon(road, {{8, 196}, {248, 176}, {248, 214}, {8, 234}}));
        s.push_back(rounded(body, 30, 86, 128, 86, 8));   // the covered cargo bed
        s.push_back(rounded(cab, 162, 104, 66, 68, 10));  // the cab
        s.push_back(rounded(glass, 180, 114, 38, 26, 4));
        s.push_back(polygon(white, star(94, 128, 28)));
        // The wheels come after the bed and cab, whose lower edges are at y = 172, because the
        // tyres reach up to 154 and must cover them; each hub follows its tyre for the same
        // reason.
        for (const float x : {62.0F, 124.0F, 196.0F}) {
            s.push_back(circle(tyre, x, 178, 24));
            s.push_back(circle(hub, x, 178, 9));
        }
        return s;
    }();
    return shapes;
}

bool inside(const Shape& s, Point p) {
    switch (s.kind) {
        case ShapeKind::kRoundedRect: {
            const float x = s.v[0];
            const float y = s.v[1];
            const float w = s.v[2];
            const float h = s.v[3];
            const float r = s.v[4];
            if (p.x < x || p.y < y || p.x > x + w || p.y > y + h) {
                return false;
            }
            // The distance to the rect shrunk by the corner radius decides the corners.
            const float dx = std::max({x + r - p.x, 0.0F, p.x - (x + w - r)});
            const float dy = std::max({y + r - p.y, 0.0F, p.y - (y + h - r)});
            // For the olive plate (8, 8, 240, 240, radius 44), the point (10, 10) gives dx = dy =
            // 42, and 3528 exceeds 1936, so it is cut off by the corner; (10, 128) gives dx = 42,
            // dy = 0 and is inside.
            return dx * dx + dy * dy <= r * r;
        }
        case ShapeKind::kCircle: {
            const float dx = p.x - s.v[0];
            const float dy = p.y - s.v[1];
            return dx * dx + dy * dy <= s.v[2] * s.v[2];
        }
        case ShapeKind::kPolygon: {
            bool in = false;
            const std::size_t n = s.points.size();
            // `j` trails `i` by one and starts at the last point, so the edge that closes the
            // polygon is tested too.
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                const Point a = s.points[i];
                const Point b = s.points[j];
                // Even-odd rule: each edge crossed to the right of the point flips the answer,
                // which also handles the star's notches. The first test skips horizontal edges, so
                // the division never has a zero divisor.
                if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                    in = !in;
                }
            }
            return in;
        }
    }
    return false;
}

std::string hex(Colour c) {
    // Two digits per channel, zero-padded: olive (59, 74, 42) becomes #3b4a2a.
    return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b);
}

}  // namespace

std::string app_icon_svg() {
    std::string svg = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{0}\" viewBox=\"0 0 {0} {0}\">\n",
        static_cast<int>(kDesign));
    // SVG paints later elements over earlier ones, so writing the list in order gives the same
    // stacking as the bitmap.
    for (const Shape& s : icon_shapes()) {
        switch (s.kind) {
            case ShapeKind::kRoundedRect:
                svg += fmt::format(
                    "  <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"{}\" fill=\"{}\"/>\n", s.v[0],
                    s.v[1], s.v[2], s.v[3], s.v[4], hex(s.colour));
                break;
            case ShapeKind::kCircle:
                svg += fmt::format("  <circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\"/>\n", s.v[0], s.v[1],
                                   s.v[2], hex(s.colour));
                break;
            case ShapeKind::kPolygon: {
                std::string points;
                for (const Point& p : s.points) {
                    points += fmt::format("{}{:.2f},{:.2f}", points.empty() ? "" : " ", p.x, p.y);
                }
                svg += fmt::format("  <polygon points=\"{}\" fill=\"{}\"/>\n", points, hex(s.colour));
                break;
            }
        }
    }
    return svg + "</svg>\n";
}

RgbaImage draw_app_icon(int size) {
    // The image may differ in size from the request: 0 or a negative size gives 16, and 1024 caps
    // the pixels at 4 MiB.
    size = std::clamp(size, 16, 1024);
    constexpr int kSamples = 4;
    RgbaImage image;
    image.width = size;
    image.height = size;
    // Starting from zero leaves pixels that no shape covers fully transparent; the loop never
    // writes them.
    image.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4U, 0);
    const float unit = kDesign / static_cast<float>(size);
    const std::vector<Shape>& shapes = icon_shapes();
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0.0F;
            float g = 0.0F;
            float b = 0.0F;
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 by 4 grid in the pixel, converted to
                    // design units. At size 64 a pixel spans 4 units, so pixel 0 is sampled at
                    // 0.5, 1.5, 2.5 and 3.5.
                    const Point p{
                        (static_cast<float>(px) + (static_cast<float>(sx) + 0.5F) / kSamples) * unit,
                        (static_cast<float>(py) + (static_cast<float>(sy) + 0.5F) / kSamples) * unit};
                    // The search runs through the whole list without stopping at a hit, since the
                    // last match is the frontmost shape.
                    const Shape* top = nullptr;
                    for (const Shape& s : shapes) {
                        if (inside(s, p)) {
                            top = &s;
                        }
                    }
                    if (top != nullptr) {
                        r += top->colour.r;
                        g += top->colour.g;
                        b += top->colour.b;
                        ++covered;
                    }
                }
            }
            std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                                               static_cast<std::size_t>(px)) *
                                              4U];
            // Besides skipping empty pixels, this keeps the averages from dividing by zero. With 4
            // of 16 samples on olive, the pixel keeps the full olive colour and gets alpha 4 * 255
            // / 16 = 63, so edges do not darken.
            if (covered > 0) {
                // Colour averaged over the covered samples, coverage as alpha (straight alpha).
                out[0] = static_cast<std::uint8_t>(std::lround(r / static_cast<float>(covered)));
                out[1] = static_cast<std::uint8_t>(std::lround(g / static_cast<float>(covered)));
                out[2] = static_cast<std::uint8_t>(std::lround(b / static_cast<float>(covered)));
                out[3] = static_cast<std::uint8_t>(covered * 255 / (kSamples * kSamples));
            }
        }
    }
    return image;
}

}  // namespace convoy
