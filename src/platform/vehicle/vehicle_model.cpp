/*
 * Turns a vehicle's settings and look into a list of coloured primitive parts, and keeps those
 * parts in step with the running vehicle. Sanitized settings give Parts its shared measures (half
 * sizes, floor height, axle places), and one builder per look appends ModelParts to its list in
 * the vehicle's coordinates: X to the right, Y up, Z forward, origin at the box's centre.
 * VehicleModel::start() must run first: it makes child objects from that list and fills the part,
 * lamp and wheel lists. After that late_update() poses wheels, switches lamps and blackens the
 * paint from those lists.
 */
#include "platform/vehicle/vehicle_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtx/quaternion.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

namespace {

// In m/s². It serves only to work out how far the springs sag at rest, so it has to match the
// gravity the physics runs with, or parked wheels would jump when the simulation takes over.
constexpr float kGravity = 9.81F;
// Room kept between a resting wheel's top and the body above it, for the springs' travel.
constexpr float kWheelClearance = 0.15F;

// The axis must have unit length, because angleAxis does not normalise it. Angles are in degrees
// here, unlike the physics angles in pose_wheels(), which go to glm as they are.
glm::quat turn(glm::vec3 axis, float degrees) {
    return glm::angleAxis(glm::radians(degrees), axis);
}
// The Renderer's cylinders stand along Y; these lay them along Z or X.
const glm::quat kAlongZ = turn({1.0F, 0.0F, 0.0F}, 90.0F);
const glm::quat kAlongX = turn({0.0F, 0.0F, 1.0F}, 90.0F);

// A model's colours: `main` is the vehicle's own paint (from its content), the others the
// model's scheme around it.
struct Paint {
    glm::vec4 main;
    glm::vec4 second;
    // Camouflage alternates between the two patch colours, starting with patch_a. Builders also
    // use them singly for accents, such as the tanker's stripe, the jeep's stars or the trailer's
    // straps, so changing one here can recolour more than blotches.
    glm::vec4 patch_a;
    glm::vec4 patch_b;
};

constexpr glm::vec4 kTrim{0.13F, 0.13F, 0.12F, 1.0F};
constexpr glm::vec4 kSteel{0.46F, 0.47F, 0.46F, 1.0F};
constexpr glm::vec4 kGlass{0.16F, 0.22F, 0.28F, 1.0F};
constexpr glm::vec4 kHeadlight{1.0F, 0.96F, 0.82F, 1.0F};
// The two Off colours are both what lamp() builds with and what light_lamps() falls back to, so a
// lamp looks the same before the first update as it does unlit later.
constexpr glm::vec4 kBrakeOff{0.45F, 0.06F, 0.05F, 1.0F};
constexpr glm::vec4 kBrakeOn{1.0F, 0.12F, 0.08F, 1.0F};
constexpr glm::vec4 kReverseOff{0.55F, 0.55F, 0.52F, 1.0F};
constexpr glm::vec4 kReverseOn{1.0F, 1.0F, 0.95F, 1.0F};
constexpr glm::vec4 kTyre{0.1F, 0.1F, 0.1F, 1.0F};
constexpr glm::vec4 kHub{0.36F, 0.38F, 0.3F, 1.0F};

// The switch has no default. A new look needs a case here and one in vehicle_model_parts();
// without them it gets an empty scheme and no parts.
Paint paint_of(VehicleLook look, glm::vec3 paint) {
    const glm::vec4 main{paint, 1.0F};
    switch (look) {
        case VehicleLook::kOilTanker:  // a pale sand tank with a hazard stripe
            return {
                main, {0.70F, 0.66F, 0.52F, 1.0F}, {0.80F, 0.30F, 0.08F, 1.0F}, {0.22F, 0.27F, 0.17F, 1.0F}};
        case VehicleLook::kSixBySix:  // black and brown blotches, a dull canvas
            return {
                main, {0.38F, 0.39F, 0.27F, 1.0F}, {0.09F, 0.10F, 0.08F, 1.0F}, {0.34F, 0.27F, 0.17F, 1.0F}};
        case VehicleLook::kHumvee:  // brown blotches
            return {
                main, {0.60F, 0.52F, 0.37F, 1.0F}, {0.44F, 0.34F, 0.22F, 1.0F}, {0.30F, 0.26F, 0.20F, 1.0F}};
        case VehicleLook::kJeep:  // a white star
            return {
                main, {0.27F, 0.29F, 0.17F, 1.0F}, {0.92F, 0.92F, 0.88F, 1.0F}, {0.2F, 0.2F, 0.15F, 1.0F}};
        case VehicleLook::kCargoTruck:
        case VehicleLook::kCargoTrailer:  // black bands, a tan tarpaulin
            return {
                main, {0.56F, 0.50F, 0.36F, 1.0F}, {0.08F, 0.09F, 0.07F, 1.0F}, {0.36F, 0.30F, 0.19F, 1.0F}};
    }
    return {};
}

// Builds the parts of one model; every place is in the vehicle's coordinates.
class Parts {
public:
    // Measures everything once so that the builders share the same floor and axles. `s` must
    // already be sanitized and must outlive this object, since only a reference to it is kept.
    Parts(const VehicleSettings& s, Paint paint) : s_(s), paint(paint) {
        hw = s.size.x * 0.5F;
        hh = s.size.y * 0.5F;
        hl = s.size.z * 0.5F;
        // Wheel 0 stands for all of them: its resting height sets the floor and its distance from
        // the centre line sets wheel_inner.
        const glm::vec3 wheel = resting_wheel_position(s, 0);
        wheel_top = wheel.y + s.wheel_radius;
        wheel_centre = wheel.y;
        // The floor sits 0.15 above the resting tyre, but at least 0.3 below the top of the box so
        // that there is room to build. With hh = 1.2 and a wheel top at -0.5 it is min(-0.35, 0.9)
        // = -0.35; very large wheels would meet the second limit.
        floor = std::min(wheel_top + kWheelClearance, hh - 0.3F);
        // Distance from the centre line to the tyre's inner face: a wheel at x = -0.9 with radius
        // 0.5 has a tyre 0.3 wide, so this is 0.75. Rails and mudguards use it to stay clear of
        // the tyres or to cover them.
        wheel_inner = std::abs(wheel.x) - tyre_width(s.wheel_radius) * 0.5F;
        for (const WheelMount& m : wheel_layout(s)) {
            // Compares with the last entry alone, so the wheels of one axle must follow each other
            // in the layout. A left and a right wheel both at z = 1.8 give one entry; the 1 mm
            // tolerance absorbs rounding.
            if (axles.empty() || std::abs(axles.back() - m.connection.z) > 1e-3F) {
                axles.push_back(m.connection.z);
            }
        }
    }

    // Takes two opposite corners and stores centre and size: (-1, 0, 2) and (1, 0.5, 3) become
    // centre (0, 0.25, 2.5) and size (2, 0.5, 1). The abs() keeps the size positive when a caller
    // mirrors the corners from side to side.
    void box(const std::string& name, glm::vec3 lo, glm::vec3 hi, glm::vec4 colour,
             PartRole role = PartRole::kPaint, const std::string& mesh = "box") {
        add(name, mesh, (lo + hi) * 0.5F, glm::quat{1.0F, 0.0F, 0.0F, 0.0F}, glm::abs(hi - lo), colour, role);
    }
    // A box of `size` centred at `centre`, turned by `rotation`.
    void turned_box(const std::string& name, glm::vec3 centre, glm::vec3 size, glm::quat rotation,
                    glm::vec4 colour, PartRole role = PartRole::kPaint) {
        add(name, "box", centre, rotation, size, colour, role);
    }
    // The scale is given in the mesh's own axes, before `along` turns it, so the length goes into
    // Y whichever way the cylinder ends up lying. X and Z hold the diameter.
    void cylinder(const std::string& name, glm::vec3 centre, float radius, float length, glm::quat along,
                  glm::vec4 colour, PartRole role = PartRole::kPaint) {
        add(name, "cylinder", centre, along, {2.0F * radius, length, 2.0F * radius}, colour, role);
    }
    // A rod from `a` to `b` (a thin cylinder).
    void rod(const std::string& name, glm::vec3 a, glm::vec3 b, float radius, glm::vec4 colour) {
        const glm::vec3 d = b - a;
        const float length = glm::length(d);
        // Ends that coincide give no direction, and dividing by the length would produce NaNs in
        // the rotation. Such a rod is left out, for instance a rail post when the rail has been
        // pushed down to the deck.
        if (length < 1e-4F) {
            return;
        }
        // The shortest turn from the mesh's +Y to the rod's direction, so local +Y points from `a`
        // to `b`. exhaust_tip() relies on this to find the far end.
        const glm::quat along = glm::rotation(glm::vec3{0.0F, 1.0F, 0.0F}, d / length);
        add(name, "cylinder", (a + b) * 0.5F, along, {2.0F * radius, length, 2.0F * radius}, colour,
            PartRole::kTrim);
    }
    // `size` holds three full diameters, so unequal values give an ellipsoid; the tanker's end
    // caps are flattened along Z this way.
    void sphere(const std::string& name, glm::vec3 centre, glm::vec3 size, glm::vec4 colour) {
        add(name, "sphere", centre, glm::quat{1.0F, 0.0F, 0.0F, 0.0F}, size, colour, PartRole::kPaint);
    }
    // Brake and reversing lamps start unlit, and their role is what later puts them on the list
    // that light_lamps() switches. Any other role gets the headlight colour, which stays as built
    // until the vehicle is charred.
    void lamp(const std::string& name, glm::vec3 centre, glm::vec3 size, PartRole role) {
        glm::vec4 colour = kHeadlight;
        if (role == PartRole::kBrakeLight) {
            colour = kBrakeOff;
        } else if (role == PartRole::kReverseLight) {
            colour = kReverseOff;
        }
        add(name, "lamp", centre, glm::quat{1.0F, 0.0F, 0.0F, 0.0F}, size, colour, role);
    }

    // Camouflage: blotches of the scheme's patch colours laid on the box's two sides (and
    // its top when `top`), just proud of them so that they never flicker into the paint.
    void camouflage(const std::string& name, glm::vec3 lo, glm::vec3 hi, int per_face, bool top,
                    std::uint32_t seed) {
        // The state comes from the seed alone, so the same seed and box give the same blotches on
        // every build. Unsigned arithmetic wraps by definition, which the generator depends on.
        std::uint32_t state = seed * 2654435761U + 12345U;
        // Drops the weaker low 8 bits of the state and divides the other 24 by 2^24. A float holds
        // 24 bits exactly, so the result lies in [0, 1) and cannot round up to 1.
        auto next = [&state] {
            state = state * 1664525U + 1013904223U;
            return static_cast<float>(state >> 8U) / static_cast<float>(1U << 24U);
        };
        const glm::vec3 size = hi - lo;
        constexpr float kProud = 0.012F;
        // Face 0 is the low-X side, 1 the high-X side and 2 the top. The top draws its numbers
        // last, so switching `top` on leaves the side blotches where they were.
        for (int face = 0; face < (top ? 3 : 2); ++face) {
            for (int i = 0; i < per_face; ++i) {
                const glm::vec4 colour = (i % 2 == 0) ? paint.patch_a : paint.patch_b;
                // Centres fall between 8% and 92% of the box's length and blotches cover 12% to
                // 28% of it, then get cut 2 cm short of the edges. On a box 4 m long, a centre
                // 0.32 from the back with a length of 1.12 would start at -0.24, and is cut to
                // start at 0.02.
                const float along = lo.z + size.z * (0.08F + 0.84F * next());
                const float length = size.z * (0.12F + 0.16F * next());
                const float z0 = std::max(lo.z + 0.02F, along - length * 0.5F);
                const float z1 = std::min(hi.z - 0.02F, along + length * 0.5F);
                const std::string patch = name + "Camo" + std::to_string(face) + std::to_string(i);
                if (face < 2) {
                    // The same scheme for height: the centre lies between 10% and 85%, the blotch
                    // is 18% to 43% of the side's height. The order of the next() calls is part of
                    // the pattern; adding or swapping one moves every blotch after it.
                    const float up = lo.y + size.y * (0.1F + 0.75F * next());
                    const float tall = size.y * (0.18F + 0.25F * next());
                    const float y0 = std::max(lo.y + 0.02F, up - tall * 0.5F);
                    const float y1 = std::min(hi.y - 0.02F, up + tall * 0.5F);
                    const float x = face == 0 ? lo.x : hi.x;
                    box(patch, {x - kProud, y0, z0}, {x + kProud, y1, z1}, colour);
                } else {
                    const float across = lo.x + size.x * (0.15F + 0.7F * next());
                    const float wide = size.x * (0.2F + 0.25F * next());
                    const float x0 = std::max(lo.x + 0.02F, across - wide * 0.5F);
                    const float x1 = std::min(hi.x - 0.02F, across + wide * 0.5F);
                    box(patch, {x0, hi.y - kProud, z0}, {x1, hi.y + kProud, z1}, colour);
                }
            }
        }
    }

    // Mudguards over every axle from `from_axle` on, on both sides.
    void mudguards(std::size_t from_axle, float height, glm::vec4 colour) {
        const float r = s_.wheel_radius;
        for (std::size_t a = from_axle; a < axles.size(); ++a) {
            for (float side : {-1.0F, 1.0F}) {
                // From the body's side to 5 cm inside the tyre's inner face: with hw = 1.25 and
                // wheel_inner = 0.8 the right guard spans x 0.75 to 1.25. Along Z it reaches 12 cm
                // past the tyre at both ends, cut off at the ends of the box.
                const float x0 = side < 0.0F ? -hw : wheel_inner - 0.05F;
                const float x1 = side < 0.0F ? -(wheel_inner - 0.05F) : hw;
                box("Mudguard" + std::to_string(a) + (side < 0.0F ? "L" : "R"),
                    {x0, height, std::max(axles[a] - r - 0.12F, -hl)},
                    {x1, height + 0.06F, std::min(axles[a] + r + 0.12F, hl)}, colour, PartRole::kTrim);
            }
        }
    }
    // Panels down the sides between the first two axles (clear of the tyres), from the
    // floor down to `depth` below it.
    void skirts(float depth, glm::vec4 colour) {
        // A vehicle with one axle has no gap to cover.
        if (axles.size() < 2) {
            return;
        }
        const float r = s_.wheel_radius;
        // Axles run front first and +Z is forward, so axles[1] bounds the gap at the back and
        // axles[0] at the front. Axles at 1.8 and -1.5 with radius 0.5 leave z -0.88 to 1.18, 12
        // cm clear of either tyre.
        const float z0 = axles[1] + r + 0.12F;
        const float z1 = axles[0] - r - 0.12F;
        // Also catches a negative gap, where the tyres overlap along Z; box() would otherwise turn
        // the swapped corners into a panel across the wheels.
        if (z1 - z0 < 0.3F) {
            return;
        }
        for (float side : {-1.0F, 1.0F}) {
            const float x0 = side < 0.0F ? -hw : hw - 0.1F;
            // The lower edge stops at the bottom of the physics box however large `depth` is, and
            // the upper edge overlaps the floor by 2 cm so that no slit shows.
            box(side < 0.0F ? "SkirtL" : "SkirtR", {x0, std::max(floor - depth, -hh), z0},
                {x0 + 0.1F, floor + 0.02F, z1}, colour);
        }
    }
    // A fuel tank on the left and a tool box on the right between the first two axles.
    void side_gear() {
        if (axles.size() < 2) {
            return;
        }
        const float r = s_.wheel_radius;
        const float z0 = axles[1] + r + 0.15F;
        // Measured forward from the second axle and at most 1.4 m long, so on a long wheelbase the
        // gear stays near the back wheels: axles at 1.8 and -1.5 with radius 0.5 give z -0.85 to
        // 0.55, not 1.15.
        const float z1 = std::min(axles[0] - r - 0.15F, z0 + 1.4F);
        if (z1 - z0 < 0.4F) {
            return;
        }
        // Hung under the floor, no lower than the bottom of the physics box.
        const float tank_r = std::min(0.3F, (floor + hh - 0.07F) * 0.5F);
        // The 7 cm held back in tank_r leave room for the steps, which hang 5 cm lower than the
        // tank. With hh = 1.2 and floor = -0.7 the radius is (0.5 - 0.07) / 2 = 0.215: the tank
        // ends at -1.13, the steps at -1.18, the box at -1.2. Below a 10 cm radius the whole set
        // is left out, steps included.
        if (tank_r < 0.1F) {
            return;
        }
        cylinder("FuelTank", {-hw + tank_r + 0.05F, floor - tank_r, (z0 + z1) * 0.5F}, tank_r, z1 - z0,
                 kAlongZ, kSteel, PartRole::kTrim);
        box("ToolBox", {hw - 0.5F, floor - 2.0F * tank_r, z0}, {hw - 0.05F, floor, z1}, kTrim,
            PartRole::kTrim);
        for (float side : {-1.0F, 1.0F}) {
            box(side < 0.0F ? "StepL" : "StepR",
                {side < 0.0F ? -hw : hw - 0.35F, floor - 2.0F * tank_r - 0.05F, z1 + 0.02F},
                {side < 0.0F ? -hw + 0.35F : hw, floor - 2.0F * tank_r + 0.02F, z1 + 0.4F}, kTrim,
                PartRole::kTrim);
        }
    }
    // Two chassis rails between the wheels, from `z0` to `z1`, under the floor.
    void chassis(float z0, float z1) {
        // The rails close in on narrow vehicles. With wheel_inner = 0.6 they sit at x = ±0.4, and
        // their half width of 0.11 leaves 9 cm to the tyre.
        const float x = std::min(0.45F, wheel_inner - 0.2F);
        for (float side : {-1.0F, 1.0F}) {
            box(side < 0.0F ? "RailL" : "RailR", {side * x - 0.11F, floor - 0.28F, z0},
                {side * x + 0.11F, floor, z1}, kTrim, PartRole::kTrim);
        }
    }
    // Tail lamps and a reversing lamp on the back face at `z`, `y` high.
    void tail_lights(float back_face, float y) {
        // Lamps are 5 cm deep, so a centre at -hl + 0.025 puts their rear face exactly on the back
        // of the box. A back face further forward than that gets lamps standing 2 cm behind it.
        const float z = std::max(back_face - 0.02F, -hl + 0.025F);
        for (float side : {-1.0F, 1.0F}) {
            lamp(side < 0.0F ? "BrakeLightL" : "BrakeLightR", {side * (hw - 0.22F), y, z},
                 {0.24F, 0.16F, 0.05F}, PartRole::kBrakeLight);
        }
        lamp("ReverseLight", {hw - 0.52F, y, z}, {0.14F, 0.12F, 0.05F}, PartRole::kReverseLight);
    }
    // `inset` counts inward from the body's side to the lamp's centre, `size` is its width, and
    // its height is three quarters of that.
    void headlights(float z, float y, float inset, float size) {
        for (float side : {-1.0F, 1.0F}) {
            lamp(side < 0.0F ? "HeadlightL" : "HeadlightR", {side * (hw - inset), y, z + 0.02F},
                 {size, size * 0.75F, 0.05F}, PartRole::kHeadlight);
        }
    }

    // Public because six_by_six() reshapes the part it has just added, jeep() appends one
    // directly, and vehicle_model_parts() moves the finished list out.
    std::vector<ModelPart> parts;
    // Refers to the caller's settings, which have to stay alive as long as this object is used.
    const VehicleSettings& s_;
    Paint paint;
    float hw = 0.0F;
    float hh = 0.0F;
    float hl = 0.0F;
    float wheel_top = 0.0F;
    float wheel_centre = 0.0F;
    // Heights in the builders count up from here. It depends on wheel size and springs as well as
    // on the box, so changing the suspension settings also moves the body's shape.
    float floor = 0.0F;
    // Measured from the centre line as a positive number; left-hand parts negate it.
    float wheel_inner = 0.0F;
    std::vector<float> axles;  // z of each axle, front first

private:
    void add(const std::string& name, const std::string& mesh, glm::vec3 position, glm::quat rotation,
             glm::vec3 scale, glm::vec4 colour, PartRole role) {
        parts.push_back(ModelPart{name, mesh, position, rotation, scale, colour, role});
    }
};

// A cab: a box with a windscreen, side windows, a grille, headlights and a bumper; its
// front face at `front`, `length` long, `height` tall from the floor.
void cab(Parts& p, float front, float length, float height, float width_inset) {
    const float f = p.floor;
    const float x = p.hw - width_inset;
    const glm::vec3 lo{-x, f, front - length};
    const glm::vec3 hi{x, f + height, front};
    p.box("Cab", lo, hi, p.paint.main);
    const float glass_lo = f + height * 0.55F;
    const float glass_hi = f + height * 0.9F;
    // cab_eye() finds the driver's view by the name "Windscreen", so renaming this part, or its
    // counterparts in the other builders, silently moves the view to the fallback place.
    p.box("Windscreen", {-x + 0.15F, glass_lo, front - 0.02F}, {x - 0.15F, glass_hi, front + 0.03F}, kGlass,
          PartRole::kGlass);
    for (float side : {-1.0F, 1.0F}) {
        p.box(side < 0.0F ? "SideWindowL" : "SideWindowR",
              {side * x - 0.03F, glass_lo, front - length * 0.6F}, {side * x + 0.03F, glass_hi, front - 0.2F},
              kGlass, PartRole::kGlass);
    }
    p.box("Grille", {-0.55F, f + height * 0.12F, front}, {0.55F, f + height * 0.42F, front + 0.04F}, kTrim,
          PartRole::kTrim);
    p.headlights(front, f + height * 0.27F, 0.3F, 0.26F);
    // Spans the full width even where the cab is inset, and its nose is cut at the front of the
    // physics box so that nothing drawn sticks out past what collides.
    p.box("Bumper", {-p.hw, f - 0.1F, front - 0.05F}, {p.hw, f + 0.18F, std::min(front + 0.12F, p.hl)}, kTrim,
          PartRole::kTrim);
    // Adds 6 cm above `height`. Callers keep at least 10 cm free under the top of the box, which
    // leaves room for it.
    p.box("Visor", {-x, f + height, front - length + 0.1F}, {x, f + height + 0.06F, front - 0.1F},
          p.paint.second);
}

void oil_tanker(Parts& p) {
    const float f = p.floor;
    p.chassis(-p.hl + 0.1F, p.hl - 0.3F);
    // About a quarter of the length with a ceiling: a 7 m vehicle gets 1.82 m, a 9 m one stops at
    // 2.2 instead of 2.34.
    const float cab_length = std::min(2.2F, p.s_.size.z * 0.26F);
    const float cab_height = std::min(2.0F, p.hh - f - 0.1F);
    cab(p, p.hl - 0.15F, cab_length, cab_height, 0.05F);
    // Repeats the box that cab() has just built: the 0.05 inset, the 0.15 setback, the length and
    // the height. If one call changes, so must the other, or the blotches float off the walls or
    // sink into them.
    p.camouflage("Cab", {-p.hw + 0.05F, f, p.hl - 0.15F - cab_length},
                 {p.hw - 0.05F, f + cab_height, p.hl - 0.15F}, 2, false, 1);
    // exhaust_tip() looks this part up by name and takes the end at `b` as the outlet, so the rod
    // has to run from bottom to top.
    p.rod("Exhaust", {p.hw - 0.22F, f, p.hl - cab_length - 0.3F},
          {p.hw - 0.22F, f + cab_height + 0.3F, p.hl - cab_length - 0.3F}, 0.07F, kSteel);

    // The tank: a cylinder with rounded end caps on cradles, a walkway and rails on top.
    const float radius = std::min(p.hw - 0.1F, (p.hh - f - 0.55F) * 0.5F);
    // The tank rests 0.2 above the floor, and the 0.55 taken off its height also keeps 0.35 free
    // for walkway and rails. With f = -0.3, hh = 1.4 and hw = 1.25 the radius is min(1.15, 0.575)
    // = 0.575, the centre 0.475 and the deck 1.05.
    const float centre_y = f + 0.2F + radius;
    const float cap = 0.28F;
    // The cylinder stops short by the depth of a cap, so the cap's tip ends 0.3 behind the cab's
    // rear wall, with the exhaust standing in that gap. At the back the tip stays 0.2 inside the
    // box, in front of the ladder.
    const float tank_front = p.hl - cab_length - 0.45F - cap;
    const float tank_back = -p.hl + 0.2F + cap;
    const float tank_mid = (tank_front + tank_back) * 0.5F;
    const float tank_length = tank_front - tank_back;
    p.cylinder("Tank", {0.0F, centre_y, tank_mid}, radius, tank_length, kAlongZ, p.paint.second);
    for (float end : {tank_front, tank_back}) {
        p.sphere(end > 0.0F ? "TankCapFront" : "TankCapBack", {0.0F, centre_y, end},
                 {2.0F * radius, 2.0F * radius, 2.0F * cap}, p.paint.second);
    }
    // Bands at 20%, 50% and 80% of the tank's length, each with a cradle under it. They stand 2.5
    // cm proud of the shell, or they would flicker into it.
    for (int band = 0; band < 3; ++band) {
        const float z = tank_back + tank_length * (0.2F + 0.3F * static_cast<float>(band));
        p.cylinder("TankBand" + std::to_string(band), {0.0F, centre_y, z}, radius + 0.025F, 0.12F, kAlongZ,
                   kSteel, PartRole::kTrim);
        p.box("Cradle" + std::to_string(band), {-radius * 0.7F, f, z - 0.15F},
              {radius * 0.7F, centre_y - radius * 0.5F, z + 0.15F}, kTrim, PartRole::kTrim);
    }
    for (float side : {-1.0F, 1.0F}) {
        p.box(side < 0.0F ? "HazardStripeL" : "HazardStripeR",
              {side * radius - 0.015F, centre_y - 0.12F, tank_back + 0.2F},
              {side * radius + 0.015F, centre_y + 0.12F, tank_front - 0.2F}, p.paint.patch_a);
    }
    const float deck = centre_y + radius;
    p.box("Walkway", {-0.32F, deck - 0.02F, tank_back}, {0.32F, deck + 0.05F, tank_front}, kSteel,
          PartRole::kTrim);
    // The rail wants 0.4 above the deck but stays 2 cm under the top of the box: with a deck at
    // 1.05 and hh = 1.4 it ends at 1.38.
    const float rail = std::min(deck + 0.4F, p.hh - 0.02F);
    for (float side : {-1.0F, 1.0F}) {
        p.rod(side < 0.0F ? "HandrailL" : "HandrailR", {side * 0.3F, rail, tank_back + 0.2F},
              {side * 0.3F, rail, tank_front - 0.2F}, 0.025F, kSteel);
        for (int post = 0; post < 4; ++post) {
            const float z = tank_back + 0.2F + (tank_length - 0.4F) * static_cast<float>(post) / 3.0F;
            p.rod("RailPost" + std::to_string(post) + (side < 0.0F ? "L" : "R"), {side * 0.3F, deck, z},
                  {side * 0.3F, rail, z}, 0.02F, kSteel);
        }
    }
    for (int hatch = 0; hatch < 2; ++hatch) {
        const float z = tank_mid + (hatch == 0 ? -1.0F : 1.0F) * tank_length * 0.25F;
        p.cylinder("Hatch" + std::to_string(hatch), {0.0F, deck + 0.08F, z}, 0.26F, 0.12F,
                   glm::quat{1.0F, 0.0F, 0.0F, 0.0F}, kSteel, PartRole::kTrim);
    }
    // The ladder at the back, the rear bumper and lamps, mudguards over the back wheels.
    for (float side : {-1.0F, 1.0F}) {
        p.rod(side < 0.0F ? "LadderL" : "LadderR", {side * 0.22F, f, -p.hl + 0.12F},
              {side * 0.22F, deck, -p.hl + 0.12F}, 0.025F, kSteel);
    }
    // Rungs at one to four fifths of the ladder's height; the ends at floor and deck are left
    // free.
    for (int rung = 1; rung < 5; ++rung) {
        const float y = f + (deck - f) * static_cast<float>(rung) / 5.0F;
        p.rod("Rung" + std::to_string(rung), {-0.22F, y, -p.hl + 0.12F}, {0.22F, y, -p.hl + 0.12F}, 0.02F,
              kSteel);
    }
    p.box("RearBumper", {-p.hw, f - 0.12F, -p.hl}, {p.hw, f + 0.1F, -p.hl + 0.1F}, kTrim, PartRole::kTrim);
    p.tail_lights(-p.hl, f + 0.22F);
    // Starts at axle 1 because the front wheels lie under the cab. The height is taken over the
    // resting tyre, so it is also the travel left before a rising wheel meets the guard.
    p.mudguards(1, p.wheel_top + 0.14F, kTrim);
    p.side_gear();
}

void six_by_six(Parts& p) {
    const float f = p.floor;
    p.chassis(-p.hl + 0.1F, p.hl - 0.3F);
    // A cab over the front axle, then a long bed under a canvas tilt on bows.
    const float cab_length = std::min(1.9F, p.s_.size.z * 0.26F);
    const float cab_height = std::min(1.95F, p.hh - f - 0.15F);
    cab(p, p.hl - 0.08F, cab_length, cab_height, 0.05F);
    p.camouflage("Cab", {-p.hw + 0.05F, f, p.hl - 0.08F - cab_length},
                 {p.hw - 0.05F, f + cab_height, p.hl - 0.08F}, 3, true, 2);
    const float bed_front = p.hl - cab_length - 0.25F;
    const float bed_back = -p.hl + 0.05F;
    p.box("BedFloor", {-p.hw + 0.02F, f, bed_back}, {p.hw - 0.02F, f + 0.18F, bed_front}, p.paint.main);
    p.box("Tailboard", {-p.hw + 0.02F, f + 0.18F, bed_back}, {p.hw - 0.02F, f + 0.6F, bed_back + 0.06F},
          p.paint.main);
    const float tilt_top = p.hh - 0.35F;
    const float tilt_radius = 0.3F;
    p.box("Canvas", {-p.hw + 0.06F, f + 0.18F, bed_back + 0.08F}, {p.hw - 0.06F, tilt_top, bed_front},
          p.paint.second);
    // kAlongZ turns the mesh's Z to the vertical, so the scale.z set next is the height of the
    // arch: 0.6 in all, 0.3 of it above tilt_top, which ends 5 cm under the top of the box at any
    // width. That line edits the last part in the list, so nothing may be added between the two.
    p.cylinder("CanvasRoof", {0.0F, tilt_top, (bed_front + bed_back + 0.08F) * 0.5F}, p.hw - 0.06F,
               bed_front - bed_back - 0.08F, kAlongZ, p.paint.second);
    // The roof cylinder is round; flattened to a low arch by its own scale.
    p.parts.back().scale.z = 2.0F * tilt_radius;
    for (int bow = 0; bow < 5; ++bow) {
        // Five bows spread evenly, the outer ones 0.3 in from the bed's ends: a bed 5 m long has
        // them at 0.3, 1.4, 2.5, 3.6 and 4.7 from the back. Each is a solid box through the canvas
        // that shows only where it is 2 cm wider and 5 cm higher.
        const float z = bed_back + 0.3F + (bed_front - bed_back - 0.6F) * static_cast<float>(bow) / 4.0F;
        p.box("Bow" + std::to_string(bow), {-p.hw + 0.04F, f + 0.5F, z - 0.05F},
              {p.hw - 0.04F, tilt_top + 0.05F, z + 0.05F}, p.paint.patch_b);
    }
    p.box("CanvasFlap", {-p.hw + 0.3F, f + 0.6F, bed_back + 0.05F},
          {p.hw - 0.3F, tilt_top - 0.1F, bed_back + 0.09F}, p.paint.patch_a);
    // Stands in the 17 cm gap between the cab's rear wall and the bed.
    p.rod("Exhaust", {-p.hw + 0.2F, f, bed_front + 0.1F},
          {-p.hw + 0.2F, f + cab_height + 0.35F, bed_front + 0.1F}, 0.07F, kSteel);
    p.box("SpareWheelBox", {-p.hw + 0.05F, f - 0.35F, bed_front - 1.2F},
          {-p.wheel_inner + 0.15F, f, bed_front - 0.4F}, kTrim, PartRole::kTrim);
    p.tail_lights(-p.hl + 0.05F, f + 0.05F);
    p.mudguards(1, p.wheel_top + 0.12F, kTrim);
    p.skirts(0.35F, p.paint.main);
}

void humvee(Parts& p) {
    const float f = p.floor;
    const float top = p.hh - 0.06F;
    // A wide, low hull; the bonnet slopes down to the grille; a squat cabin with a hatch.
    const float hull_top = f + (top - f) * 0.42F;
    // The hull takes 42% of the height between floor and roof. Its box is repeated in the
    // camouflage call and has to stay the same there.
    p.box("Hull", {-p.hw, f, -p.hl + 0.05F}, {p.hw, hull_top, p.hl - 0.1F}, p.paint.main);
    p.camouflage("Hull", {-p.hw, f, -p.hl + 0.05F}, {p.hw, hull_top, p.hl - 0.1F}, 3, false, 3);
    const float cabin_front = p.hl * 0.2F;
    const float bonnet_length = p.hl - 0.1F - cabin_front;
    // The bonnet drops 0.22 over its length. With hl = 2.3 the length is 1.74 and the slope about
    // 7.2 degrees; dividing by the cosine makes the tilted slab 1.754 long so that it still covers
    // 1.74. A positive turn about X lowers the front end.
    const float slope = std::atan2(0.22F, bonnet_length);
    p.turned_box("Bonnet", {0.0F, hull_top + 0.05F, cabin_front + bonnet_length * 0.5F},
                 {p.hw * 2.0F - 0.1F, 0.3F, bonnet_length / std::cos(slope)},
                 turn({1.0F, 0.0F, 0.0F}, glm::degrees(slope)), p.paint.main);
    const float cabin_back = -p.hl + 0.25F;
    const float cabin_x = p.hw - 0.12F;
    p.box("Cabin", {-cabin_x, hull_top, cabin_back}, {cabin_x, top - 0.05F, cabin_front}, p.paint.second);
    p.camouflage("Cabin", {-cabin_x, hull_top, cabin_back}, {cabin_x, top - 0.05F, cabin_front}, 2, true, 4);
    const float glass_lo = hull_top + (top - hull_top) * 0.35F;
    // A negative turn about X leans the top edge back over the cabin; the opposite sign would tip
    // it forward over the bonnet.
    p.turned_box("Windscreen", {0.0F, (glass_lo + top - 0.12F) * 0.5F, cabin_front + 0.04F},
                 {cabin_x * 2.0F - 0.3F, top - 0.12F - glass_lo, 0.05F}, turn({1.0F, 0.0F, 0.0F}, -8.0F),
                 kGlass, PartRole::kGlass);
    for (float side : {-1.0F, 1.0F}) {
        for (int w = 0; w < 2; ++w) {
            // Windows 0.8 long at a spacing of 1.05 leave pillars of 0.25 between them, counted
            // back from the front.
            const float z0 = cabin_front - 0.25F - static_cast<float>(w) * 1.05F;
            p.box("Window" + std::to_string(w) + (side < 0.0F ? "L" : "R"),
                  {side * cabin_x - 0.03F, glass_lo, z0 - 0.8F}, {side * cabin_x + 0.03F, top - 0.15F, z0},
                  kGlass, PartRole::kGlass);
        }
    }
    p.cylinder("RoofHatch", {0.0F, top - 0.02F, (cabin_front + cabin_back) * 0.45F}, 0.42F, 0.1F,
               glm::quat{1.0F, 0.0F, 0.0F, 0.0F}, p.paint.patch_b, PartRole::kTrim);
    p.cylinder("HatchRing", {0.0F, top - 0.04F, (cabin_front + cabin_back) * 0.45F}, 0.5F, 0.05F,
               glm::quat{1.0F, 0.0F, 0.0F, 0.0F}, kTrim, PartRole::kTrim);
    // Grille slots and lamps on the blunt nose, a bumper bar, wide wheel flares.
    for (int slot = 0; slot < 5; ++slot) {
        const float x = -0.5F + 0.25F * static_cast<float>(slot);
        p.box("GrilleSlot" + std::to_string(slot), {x - 0.06F, f + 0.12F, p.hl - 0.12F},
              {x + 0.06F, hull_top - 0.05F, p.hl - 0.07F}, kTrim, PartRole::kTrim);
    }
    p.headlights(p.hl - 0.1F, hull_top - 0.15F, 0.28F, 0.2F);
    p.box("Bumper", {-p.hw + 0.1F, f - 0.12F, p.hl - 0.2F}, {p.hw - 0.1F, f + 0.08F, p.hl}, kTrim,
          PartRole::kTrim);
    // Guards over every axle, the front one included, since no cab hides it.
    p.mudguards(0, f - 0.02F, p.paint.main);
    // The depth is the distance from the floor to the hubs, so the skirts end level with the wheel
    // centres.
    p.skirts(f - p.wheel_centre, p.paint.main);
    p.box("RearDoor", {-0.7F, f + 0.1F, -p.hl + 0.03F}, {0.7F, hull_top - 0.05F, -p.hl + 0.07F},
          p.paint.second);
    p.tail_lights(-p.hl + 0.05F, hull_top - 0.15F);
    // Reaches the very top of the physics box, which is why the roof is kept a little lower. This
    // look has no part named "Exhaust", so its smoke comes from the fallback place in
    // exhaust_tip().
    p.rod("Antenna", {-p.hw + 0.2F, top - 0.05F, cabin_back + 0.1F}, {-p.hw + 0.2F, p.hh, cabin_back + 0.1F},
          0.015F, kTrim);
}

void jeep(Parts& p) {
    const float f = p.floor;
    const float top = p.hh - 0.04F;
    // An open tub, a narrow bonnet between flat wings, a folding windscreen, a roll bar
    // and the spare wheel on the back.
    const float spare_depth = 0.3F;
    // Gives up 0.35 of the box's length at the back so that the spare wheel on the tub still fits
    // inside it.
    const float tub_back = -p.hl + spare_depth + 0.05F;
    const float tub_top = f + 0.62F;
    const float cowl = p.hl * 0.2F;
    const float tub_x = p.hw - 0.2F;
    p.box("Tub", {-tub_x, f, tub_back}, {tub_x, tub_top, cowl}, p.paint.main);
    p.box("TubFloor", {-tub_x + 0.08F, tub_top - 0.3F, tub_back + 0.08F},
          {tub_x - 0.08F, tub_top - 0.28F, cowl - 0.05F}, kTrim, PartRole::kTrim);
    const float bonnet_x = std::min(0.72F, tub_x - 0.05F);
    p.box("Bonnet", {-bonnet_x, f, cowl}, {bonnet_x, tub_top + 0.05F, p.hl - 0.12F}, p.paint.main);
    p.box("BonnetStar", {-0.2F, tub_top + 0.05F, p.hl * 0.55F - 0.2F},
          {0.2F, tub_top + 0.07F, p.hl * 0.55F + 0.2F}, p.paint.patch_a);
    for (float side : {-1.0F, 1.0F}) {
        // Each wing fills the strip between bonnet and body side, from 0.55 behind the front axle
        // forward. front() needs a layout with at least one wheel.
        p.box(side < 0.0F ? "WingL" : "WingR",
              {side < 0.0F ? -p.hw : bonnet_x, f + 0.02F, p.axles.front() - 0.55F},
              {side < 0.0F ? -bonnet_x : p.hw, f + 0.08F, p.hl - 0.15F}, p.paint.second);
        p.box(side < 0.0F ? "SideStarL" : "SideStarR", {side * tub_x - 0.015F, f + 0.2F, cowl - 0.75F},
              {side * tub_x + 0.015F, f + 0.45F, cowl - 0.5F}, p.paint.patch_a);
    }
    for (int slot = 0; slot < 7; ++slot) {
        const float x = -0.42F + 0.14F * static_cast<float>(slot);
        p.box("GrilleSlot" + std::to_string(slot), {x - 0.04F, f + 0.1F, p.hl - 0.12F},
              {x + 0.04F, tub_top - 0.08F, p.hl - 0.08F}, kTrim, PartRole::kTrim);
    }
    // The inset cancels the half width again: hw - (hw - bonnet_x + 0.15) leaves x = bonnet_x -
    // 0.15, so the lamps stay on the narrow nose whatever the width of the wings.
    p.headlights(p.hl - 0.1F, tub_top - 0.2F, p.hw - bonnet_x + 0.15F, 0.2F);
    p.box("Bumper", {-p.hw + 0.05F, f - 0.1F, p.hl - 0.15F}, {p.hw - 0.05F, f + 0.06F, p.hl}, kTrim,
          PartRole::kTrim);
    // Seats in the open tub.
    for (float side : {-1.0F, 1.0F}) {
        p.box(side < 0.0F ? "SeatL" : "SeatR", {side * 0.45F - 0.28F, tub_top - 0.28F, -0.3F},
              {side * 0.45F + 0.28F, tub_top + 0.05F, 0.25F}, kTrim, PartRole::kTrim);
        p.box(side < 0.0F ? "SeatBackL" : "SeatBackR", {side * 0.45F - 0.28F, tub_top - 0.1F, -0.38F},
              {side * 0.45F + 0.28F, tub_top + 0.45F, -0.28F}, kTrim, PartRole::kTrim);
    }
    p.rod("SteeringColumn", {-0.45F, tub_top - 0.1F, cowl - 0.05F}, {-0.45F, tub_top + 0.22F, cowl - 0.35F},
          0.03F, kTrim);
    p.cylinder("SteeringWheel", {-0.45F, tub_top + 0.24F, cowl - 0.37F}, 0.19F, 0.03F,
               turn({1.0F, 0.0F, 0.0F}, -55.0F), kTrim, PartRole::kTrim);
    // The windscreen frame with its glass, standing on the cowl.
    const float screen_top = std::min(tub_top + 0.55F, top);
    p.box("ScreenFrame", {-tub_x, tub_top, cowl - 0.04F}, {tub_x, screen_top, cowl + 0.02F}, p.paint.second);
    // The frame is a solid box, not a ring, so the glass is made 1 cm thicker on both faces to
    // show through it. At equal thickness it would be buried or flicker.
    p.box("Windscreen", {-tub_x + 0.06F, tub_top + 0.05F, cowl - 0.05F},
          {tub_x - 0.06F, screen_top - 0.05F, cowl + 0.03F}, kGlass, PartRole::kGlass);
    // The roll bar: two hoops over the seats' backs.
    const float bar_z = -0.55F;
    for (float side : {-1.0F, 1.0F}) {
        p.rod(side < 0.0F ? "RollBarL" : "RollBarR", {side * (tub_x - 0.08F), tub_top, bar_z},
              {side * (tub_x - 0.08F), top - 0.04F, bar_z}, 0.05F, kTrim);
        p.rod(side < 0.0F ? "RollStayL" : "RollStayR", {side * (tub_x - 0.08F), top - 0.06F, bar_z},
              {side * (tub_x - 0.08F), tub_top, tub_back + 0.1F}, 0.04F, kTrim);
    }
    p.rod("RollBarTop", {-(tub_x - 0.08F), top - 0.04F, bar_z}, {tub_x - 0.08F, top - 0.04F, bar_z}, 0.05F,
          kTrim);
    // The spare wheel, upright on the back of the tub.
    const float spare_r = std::min(p.s_.wheel_radius, (tub_top - f) * 0.85F);
    // The spare's radius is that of the road wheels, limited to 85% of the tub's height so that it
    // does not tower over a low tub. Its centre lies 0.17 ahead of the back of the box.
    const glm::vec3 spare_centre{0.35F, f + 0.1F + spare_r * 0.6F, -p.hl + spare_depth * 0.5F + 0.02F};
    // Added directly because the helpers offer no way to place a turned "wheel" mesh. That mesh
    // has its axle along X, so the width goes into scale.x and the quarter turn about Y points the
    // axle backward.
    p.parts.push_back(ModelPart{"SpareTyre",
                                "wheel",
                                spare_centre,
                                turn({0.0F, 1.0F, 0.0F}, 90.0F),
                                {tyre_width(p.s_.wheel_radius), 2.0F * spare_r, 2.0F * spare_r},
                                kTyre,
                                PartRole::kTrim});
    p.cylinder("SpareHub", spare_centre + glm::vec3{0.0F, 0.0F, -tyre_width(p.s_.wheel_radius) * 0.5F},
               spare_r * 0.5F, 0.04F, kAlongZ, kHub, PartRole::kTrim);
    p.box("JerryCan", {-0.6F, f + 0.05F, -p.hl + 0.06F}, {-0.2F, tub_top - 0.05F, tub_back}, p.paint.second);
    p.tail_lights(tub_back, f + 0.3F);
    // Shallower than the humvee's: the skirts go 70% of the way from the floor to the wheel
    // centres.
    p.skirts((f - p.wheel_centre) * 0.7F, p.paint.second);
}

void cargo_truck(Parts& p) {
    const float f = p.floor;
    p.chassis(-p.hl + 0.05F, p.hl - 0.3F);
    // A bonneted cab, a dropside bed with crates, and the hitch at the back.
    const float bonnet_length = std::min(1.1F, p.s_.size.z * 0.17F);
    const float cab_length = std::min(1.7F, p.s_.size.z * 0.26F);
    const float cab_height = std::min(2.0F, p.hh - f - 0.1F);
    const float front = p.hl - 0.12F;
    const float cab_front = front - bonnet_length;
    // Half as high as the cab, which keeps it below the windscreen starting at 55%.
    p.box("Bonnet", {-p.hw + 0.35F, f, cab_front}, {p.hw - 0.35F, f + cab_height * 0.5F, front},
          p.paint.main);
    p.box("Grille", {-0.6F, f + 0.1F, front}, {0.6F, f + cab_height * 0.45F, front + 0.04F}, kTrim,
          PartRole::kTrim);
    p.headlights(front, f + cab_height * 0.3F, 0.45F, 0.24F);
    p.box("Bumper", {-p.hw, f - 0.12F, front - 0.04F}, {p.hw, f + 0.14F, p.hl}, kTrim, PartRole::kTrim);
    for (float side : {-1.0F, 1.0F}) {
        p.box(side < 0.0F ? "WingL" : "WingR", {side < 0.0F ? -p.hw : p.hw - 0.36F, f, cab_front + 0.05F},
              {side < 0.0F ? -p.hw + 0.36F : p.hw, f + 0.3F, front - 0.05F}, p.paint.main);
    }
    const float x = p.hw - 0.05F;
    p.box("Cab", {-x, f, cab_front - cab_length}, {x, f + cab_height, cab_front}, p.paint.main);
    p.camouflage("Cab", {-x, f, cab_front - cab_length}, {x, f + cab_height, cab_front}, 2, true, 5);
    const float glass_lo = f + cab_height * 0.55F;
    p.box("Windscreen", {-x + 0.15F, glass_lo, cab_front - 0.02F},
          {x - 0.15F, f + cab_height * 0.9F, cab_front + 0.03F}, kGlass, PartRole::kGlass);
    for (float side : {-1.0F, 1.0F}) {
        p.box(side < 0.0F ? "SideWindowL" : "SideWindowR",
              {side * x - 0.03F, glass_lo, cab_front - cab_length * 0.75F},
              {side * x + 0.03F, f + cab_height * 0.9F, cab_front - 0.15F}, kGlass, PartRole::kGlass);
    }
    // Midway in the 0.3 gap between cab and bed, built upward for exhaust_tip().
    p.rod("Exhaust", {x - 0.15F, f, cab_front - cab_length - 0.15F},
          {x - 0.15F, f + cab_height + 0.3F, cab_front - cab_length - 0.15F}, 0.07F, kSteel);
    const float bed_front = cab_front - cab_length - 0.3F;
    const float bed_back = -p.hl + 0.1F;
    p.box("BedFloor", {-p.hw + 0.02F, f, bed_back}, {p.hw - 0.02F, f + 0.16F, bed_front}, p.paint.main);
    // Takes the outer planes of the dropsides built next, so the blotches lie on those boards
    // rather than on the bed's floor.
    p.camouflage("Bed", {-p.hw + 0.02F, f + 0.16F, bed_back}, {p.hw - 0.02F, f + 0.7F, bed_front}, 2, false,
                 6);
    for (float side : {-1.0F, 1.0F}) {
        p.box(side < 0.0F ? "DropsideL" : "DropsideR",
              {side < 0.0F ? -p.hw + 0.02F : p.hw - 0.08F, f + 0.16F, bed_back},
              {side < 0.0F ? -p.hw + 0.08F : p.hw - 0.02F, f + 0.7F, bed_front}, p.paint.main);
    }
    p.box("Headboard", {-p.hw + 0.02F, f + 0.16F, bed_front - 0.06F}, {p.hw - 0.02F, f + 1.1F, bed_front},
          p.paint.main);
    p.box("Tailgate", {-p.hw + 0.02F, f + 0.16F, bed_back}, {p.hw - 0.02F, f + 0.7F, bed_back + 0.06F},
          p.paint.main);
    const float crate = std::min(0.9F, (bed_front - bed_back) * 0.3F);
    for (int c = 0; c < 3; ++c) {
        // Lines the crates up backward from the headboard with 0.15 between them; the middle one
        // sits to the right and the other two to the left. Their size shrinks to 30% of the bed's
        // length when that is below 0.9.
        const float z = bed_front - 0.2F - crate * 0.5F - static_cast<float>(c) * (crate + 0.15F);
        const float cx = c == 1 ? 0.45F : -0.4F;
        p.box("Crate" + std::to_string(c), {cx - crate * 0.5F, f + 0.16F, z - crate * 0.5F},
              {cx + crate * 0.5F, f + 0.16F + crate * 0.8F, z + crate * 0.5F}, p.paint.second);
    }
    // The hitch: a towing jaw under the tail, where the trailer's drawbar eye sits.
    p.box("HitchBeam", {-0.6F, f - 0.32F, -p.hl + 0.02F}, {0.6F, f - 0.08F, -p.hl + 0.2F}, kTrim,
          PartRole::kTrim);
    // Covers 0.2 to 0.45 below the floor. The trailer's tow eye is built 0.32 below its own floor,
    // so it sits in the jaw when both floors are level; move one and the other has to follow.
    p.box("HitchJaw", {-0.12F, f - 0.45F, -p.hl}, {0.12F, f - 0.2F, -p.hl + 0.1F}, kSteel, PartRole::kTrim);
    p.tail_lights(-p.hl + 0.02F, f + 0.05F);
    p.mudguards(1, p.wheel_top + 0.12F, kTrim);
    p.side_gear();
}

void cargo_trailer(Parts& p) {
    const float f = p.floor;
    // A flatbed under a tarpaulin on its own two axles, with an A-frame drawbar that
    // reaches forward to the tow eye on the truck's hitch.
    p.chassis(-p.hl + 0.05F, p.hl - 0.05F);
    p.box("Deck", {-p.hw + 0.02F, f, -p.hl + 0.02F}, {p.hw - 0.02F, f + 0.18F, p.hl - 0.02F}, p.paint.main);
    const float top = p.hh - 0.08F;
    p.box("Tarpaulin", {-p.hw + 0.05F, f + 0.18F, -p.hl + 0.1F}, {p.hw - 0.05F, top, p.hl - 0.1F},
          p.paint.second);
    for (int strap = 0; strap < 5; ++strap) {
        // Five straps from 0.6 inside one end to 0.6 inside the other. They are solid boxes
        // through the tarpaulin, of which 2 cm show at the sides and on top.
        const float z = -p.hl + 0.6F + (p.s_.size.z - 1.2F) * static_cast<float>(strap) / 4.0F;
        p.box("Strap" + std::to_string(strap), {-p.hw + 0.03F, f + 0.18F, z - 0.05F},
              {p.hw - 0.03F, top + 0.02F, z + 0.05F}, p.paint.patch_a, PartRole::kTrim);
    }
    p.box("Stencil", {-p.hw + 0.035F, top - 0.7F, -0.8F}, {-p.hw + 0.05F, top - 0.3F, 0.8F}, p.paint.patch_b);
    // Lies ahead of the trailer's box by kHitchGap, the one part here meant to reach outside it,
    // because it has to bridge the space to the towing vehicle.
    const glm::vec3 eye{0.0F, f - 0.32F, p.hl + kHitchGap};
    for (float side : {-1.0F, 1.0F}) {
        p.rod(side < 0.0F ? "DrawbarL" : "DrawbarR", {side * 0.7F, f - 0.15F, p.hl - 0.05F}, eye, 0.06F,
              kTrim);
    }
    p.cylinder("TowEye", eye, 0.1F, 0.06F, glm::quat{1.0F, 0.0F, 0.0F, 0.0F}, kSteel, PartRole::kTrim);
    p.box("RearBumper", {-p.hw, f - 0.15F, -p.hl}, {p.hw, f + 0.05F, -p.hl + 0.1F}, kTrim, PartRole::kTrim);
    p.tail_lights(-p.hl, f + 0.12F);
    p.mudguards(0, p.wheel_top + 0.1F, kTrim);
}

}  // namespace

// Builds the whole model just to find its windscreen; the paint does not matter. The eye goes a
// quarter of the width to the left, 0.15 above the glass and 0.25 ahead of it, so that the body
// does not block the view: a width of 2.4 gives x = -0.6.
glm::vec3 cab_eye(VehicleLook look, const VehicleSettings& settings) {
    for (const ModelPart& p : vehicle_model_parts(look, settings, glm::vec3{1.0F})) {
        if (p.name == "Windscreen") {
            const float top = p.position.y + p.scale.y * 0.5F;
            return {-0.25F * settings.size.x, top + 0.15F, p.position.z + 0.25F};
        }
    }
    // For a look without a windscreen, such as the trailer: above the middle of the roof.
    return {0.0F, settings.size.y * 0.5F + 0.3F, 0.0F};
}

// Half the rod's length along its turned +Y, added to its centre, gives the end it was built
// toward. A rod from y = -0.3 to 2.0 has its centre at 0.85 and length 2.3, so the tip is at 2.0.
glm::vec3 exhaust_tip(VehicleLook look, const VehicleSettings& settings) {
    for (const ModelPart& p : vehicle_model_parts(look, settings, glm::vec3{1.0F})) {
        if (p.name == "Exhaust") {
            return p.position + p.rotation * glm::vec3{0.0F, 0.5F * p.scale.y, 0.0F};
        }
    }
    // Looks without an exhaust rod get a point low at the back left corner of the box.
    const glm::vec3 half = settings.size * 0.5F;
    return {-half.x + 0.3F, -half.y + 0.1F, -half.z};
}

// The one rule for tyre width: a radius of 0.5 gives 0.3. The drawn wheels, the clearance in Parts
// and the jeep's spare all ask here and so agree.
float tyre_width(float radius) {
    return 0.6F * radius;
}

// Gives the wheel's centre with the vehicle at rest on level ground. An index past the last wheel
// yields the origin rather than an error.
glm::vec3 resting_wheel_position(const VehicleSettings& settings, std::size_t index) {
    // Works on a sanitized copy, so the caller's settings stay as they were and raw ones may be
    // passed in.
    VehicleSettings s = settings;
    (void)sanitize(s);
    const std::vector<WheelMount> mounts = wheel_layout(s);
    if (index >= mounts.size()) {
        return glm::vec3{0.0F};
    }
    // Each spring carries its share of the weight: Bullet's force per unit of compression
    // is the stiffness times the body's mass.
    const float sag = std::min(kGravity / (s.suspension_stiffness * static_cast<float>(mounts.size())),
                               s.suspension_rest_length);
    // The mass cancels out, leaving gravity over stiffness times wheel count. Six wheels at
    // stiffness 20 sag 9.81 / 120 = 0.082; with a rest length of 0.4 and a connection at y = -0.3
    // the centre rests at -0.3 - 0.318 = -0.618. The limit on the sag keeps a very soft spring
    // from lifting the wheel above its mount.
    const WheelMount& m = mounts[index];
    return m.connection - glm::vec3{0.0F, m.suspension_rest_length - sag, 0.0F};
}

std::vector<ModelPart> vehicle_model_parts(VehicleLook look, const VehicleSettings& settings,
                                           glm::vec3 paint) {
    // Declared before `p`, which refers to it, and sanitized before Parts measures it.
    VehicleSettings s = settings;
    (void)sanitize(s);
    Parts p(s, paint_of(look, paint));
    switch (look) {
        case VehicleLook::kOilTanker:
            oil_tanker(p);
            break;
        case VehicleLook::kSixBySix:
            six_by_six(p);
            break;
        case VehicleLook::kHumvee:
            humvee(p);
            break;
        case VehicleLook::kJeep:
            jeep(p);
            break;
        case VehicleLook::kCargoTruck:
            cargo_truck(p);
            break;
        case VehicleLook::kCargoTrailer:
            cargo_trailer(p);
            break;
    }
    // The move has to be spelled out: a member of a local object is not moved implicitly on
    // return, and the list with its strings would be copied.
    return std::move(p.parts);
}

void VehicleModel::start() {
    // A second call would add every child object again.
    if (built_) {
        return;
    }
    built_ = true;
    // The physics body's settings win over the model's own, so the drawn wheels and the simulated
    // ones come from the same layout.
    if (const auto* vehicle = object().get_component<VehicleBody>()) {
        settings = vehicle->settings;
    }
    (void)sanitize(settings);
    // Body parts hang under `body` when it is set, otherwise under this object. Wheels go under
    // this object either way.
    SceneObject& holder = body ? *body.get() : object();
    // Hidden but not removed: follow_tint() keeps reading its colour to learn when the vehicle has
    // burnt.
    if (auto* tint = holder.get_component<Renderer>()) {
        tint->set_enabled(false);
    }
    for (const ModelPart& part : vehicle_model_parts(look, settings, paint)) {
        SceneObject& o = holder.create_child(part.name);
        o.set_local_position(part.position);
        o.set_local_rotation(part.rotation);
        o.set_local_scale(part.scale);
        auto& r = o.add_component<Renderer>(part.mesh, part.colour);
        // Keeps the colour as built beside the renderer, because the renderer's own colour changes
        // with lamps and charring.
        parts_.push_back(Built{Ref<Renderer>(&r), part.colour, part.role});
        if (part.role == PartRole::kBrakeLight || part.role == PartRole::kReverseLight) {
            // A second short list, so that the work done each frame covers a few lamps instead of
            // every part.
            lamps_.push_back(parts_.back());
        }
    }
    object().create_child("CabEye").set_local_position(cab_eye(look, settings));
    const float radius = settings.wheel_radius;
    const float width = tyre_width(radius);
    const std::size_t count = wheel_layout(settings).size();
    for (std::size_t i = 0; i < count; ++i) {
        // Made in layout order, so index i here is wheel i for the physics too. Wheels are not
        // entered in parts_, so charring leaves them as they are.
        SceneObject& wheel = object().create_child("Wheel" + std::to_string(i));
        SceneObject& tyre = wheel.create_child("Tyre");
        // The "wheel" mesh has its axle along X: width there, diameter in the other two.
        tyre.set_local_scale({width, 2.0F * radius, 2.0F * radius});
        tyre.add_component<Renderer>("wheel", kTyre);
        // The hub on the outer face and an axle stub toward the chassis; both ride with
        // the wheel, so the springs' travel shows against the body.
        const float outward = resting_wheel_position(settings, i).x < 0.0F ? -1.0F : 1.0F;
        SceneObject& hub = wheel.create_child("Hub");
        hub.set_local_position({outward * width * 0.5F, 0.0F, 0.0F});
        hub.set_local_rotation(kAlongX);
        hub.set_local_scale({radius * 0.9F, 0.05F, radius * 0.9F});
        hub.add_component<Renderer>("cylinder", kHub);
        SceneObject& stub = wheel.create_child("Axle");
        // The stub is 0.3 long, so a centre 0.15 beyond the tyre's inner face makes it start right
        // at that face and run inward.
        stub.set_local_position({-outward * (width * 0.5F + 0.15F), 0.0F, 0.0F});
        stub.set_local_rotation(kAlongX);
        stub.set_local_scale({0.14F, 0.3F, 0.14F});
        stub.add_component<Renderer>("cylinder", kTrim);
        wheels_.emplace_back(&wheel);
    }
    // Places the wheels at once; otherwise they would sit at the origin until the first
    // late_update().
    pose_wheels();
}

void VehicleModel::late_update() {
    pose_wheels();
    light_lamps();
    follow_tint();
}

void VehicleModel::pose_wheels() {
    const auto* vehicle = object().get_component<VehicleBody>();
    const RaycastWheels* physics = vehicle != nullptr ? vehicle->wheels() : nullptr;
    // Without a physics body, or while its wheels are out of the world, the wheels take their
    // calculated resting places.
    const bool live = physics != nullptr && physics->in_world();
    const glm::quat inverse = glm::inverse(object().rotation());
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        SceneObject* wheel = wheels_[i].get();
        // A wheel whose object is gone is skipped, not erased, so that the others keep their
        // indices.
        if (wheel == nullptr) {
            continue;
        }
        if (!live) {
            wheel->set_local_position(resting_wheel_position(settings, i));
            wheel->set_local_rotation(glm::quat{1.0F, 0.0F, 0.0F, 0.0F});
            continue;
        }
        // Takes the world position into this object's frame: subtract its position, then undo its
        // turn. With the object at (10, 0, 0) and yawed 90 degrees, a wheel at (12, 0, 1) becomes
        // (-1, 0, 2): one to the left, two ahead.
        wheel->set_local_position(inverse * (physics->wheel_position(i) - object().position()));
        // Read from right to left: the wheel first spins about its axle, then the steering turns
        // it about the upright. Swapped, the steering axis would roll round with the wheel.
        wheel->set_local_rotation(glm::angleAxis(physics->steering(i), glm::vec3{0.0F, 1.0F, 0.0F}) *
                                  glm::angleAxis(physics->wheel_spin(i), glm::vec3{1.0F, 0.0F, 0.0F}));
    }
}

void VehicleModel::light_lamps() {
    const auto* vehicle = object().get_component<VehicleBody>();
    // The small threshold ignores a barely touched pedal. While reversing the brake lamps stay
    // off, whatever the brake control says.
    const bool braking = vehicle != nullptr && vehicle->controls().brake > 0.05F && !vehicle->reversing();
    const bool reversing = vehicle != nullptr && vehicle->reversing();
    for (const Built& part : lamps_) {
        Renderer* r = part.renderer.get();
        // Once charred, lamps are left alone, or the next frame would paint them bright again.
        if (r == nullptr || charred_) {
            continue;
        }
        if (part.role == PartRole::kBrakeLight) {
            r->material_color = braking ? kBrakeOn : kBrakeOff;
        } else if (part.role == PartRole::kReverseLight) {
            r->material_color = reversing ? kReverseOn : kReverseOff;
        }
    }
}

// Watches the hidden renderer on `body`, whose colour is set to near black when the vehicle burns
// out. Without a `body` or a renderer on it there is nothing to follow.
void VehicleModel::follow_tint() {
    SceneObject* holder = body.get();
    const Renderer* tint = holder != nullptr ? holder->get_component<Renderer>() : nullptr;
    if (tint == nullptr || charred_) {
        return;
    }
    const glm::vec3 c{tint->material_color};
    // The sum of the three channels decides: (0.005, 0.005, 0.005) gives 0.015 and chars, while a
    // dark paint of 0.03 in each channel gives 0.09 and does not.
    if (c.r + c.g + c.b > 0.02F) {
        return;
    }
    // Set once and not cleared here, so the repainting runs a single time and light_lamps() stops
    // from then on.
    charred_ = true;
    // Starts from the colour as built, so a lamp that was lit at that moment ends up like an unlit
    // one. A headlight's red channel goes from 1.0 to 0.18, the glass's from 0.16 to 0.054.
    for (const Built& part : parts_) {
        if (Renderer* r = part.renderer.get()) {
            // Burnt paint: near black, with a little of the old colour left in it.
            r->material_color = glm::vec4{glm::vec3{part.colour} * 0.15F + glm::vec3{0.03F}, 1.0F};
        }
    }
}

}  // namespace convoy
