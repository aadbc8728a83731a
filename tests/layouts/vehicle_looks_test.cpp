/*
 * Checks the vehicle models in two ways: as lists of parts measured against each vehicle's physics
 * box and content entry, and as pixels of a real window. For the pixels the same scene is drawn
 * three times from one camera: bare sky, vehicles with magenta tyres, and the tyres without the
 * bodies. Comparing the pictures at the same coordinates tells a vehicle from the sky and a
 * covered wheel from a visible one. draw() copies out the picture, the view and the wheel
 * positions, because the scene ends with its engine.
 */
#include "layouts/vehicle_looks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include "layouts/content/content_loader.h"
#include "platform/engine/camera.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/render/png_image.h"
#include "platform/render/scene_renderer.h"
#include "platform/vehicle/trailer.h"
#include "platform/window/window.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

namespace convoy {
namespace {

using testing::TestEngine;

constexpr const char* kChildVariable = "CONVOY_VEHICLE_LOOKS_TEST_CHILD";

// A failed load is recorded as a test failure, but the vehicles it did produce are still returned;
// a caller that relies on their number has to check it.
std::vector<VehicleContent> shipped_vehicles() {
    ContentLoad load = load_content(default_assets_dir());
    EXPECT_TRUE(load.ok());
    return load.content.vehicles;
}

TEST(VehicleLooks, EachShippedVehicleHasItsOwnModelInsideItsPhysicsBox) {
    std::vector<VehicleLook> seen;
    for (const VehicleContent& v : shipped_vehicles()) {
        const VehicleLook look = v.model;
        // Counted before the look is added, so the second vehicle with the same look is the one
        // that fails, under its own name.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), look), 0) << v.name;
        seen.push_back(look);
        // A trailer is measured against its own settings rather than those of the vehicle that
        // tows it.
        std::vector<std::pair<VehicleLook, VehicleSettings>> models{{look, vehicle_settings_of(v)}};
        if (v.trailer) {
            models.emplace_back(VehicleLook::kCargoTrailer, trailer_settings_of(*v.trailer));
        }
        for (const auto& [model_look, s] : models) {
            const std::vector<ModelPart> parts = vehicle_model_parts(model_look, s, v.paint);
            EXPECT_GT(parts.size(), 20U) << v.name;
            // A little slack past the box: with a width of 2.0, parts may reach 1.02 to each side.
            const glm::vec3 half = s.size * 0.5F + glm::vec3{0.02F};
            for (const ModelPart& p : parts) {
                // The part's unit shape, turned and scaled: its corners stay inside the box.
                for (int corner = 0; corner < 8; ++corner) {
                    // The three bits of `corner` choose the sign on each axis: 5, binary 101,
                    // gives +x, -y, +z.
                    const glm::vec3 unit{corner & 1 ? 0.5F : -0.5F, corner & 2 ? 0.5F : -0.5F,
                                         corner & 4 ? 0.5F : -0.5F};
                    // Scale, then rotation, then position: the scale runs along the part's own
                    // axes, so turning first would stretch a tilted part in the wrong direction.
                    glm::vec3 at = p.position + p.rotation * (unit * p.scale);
                    // The cylinder stands along its y axis, so only x and z are drawn in. 0.7071
                    // is 1 / sqrt(2): the corner (0.5, 0.5) moves to about (0.354, 0.354), which
                    // lies on the circle of radius 0.5.
                    if (p.mesh == "cylinder") {
                        // Round: its square's corners stand out of it.
                        at = p.position + p.rotation * (unit * p.scale * glm::vec3{0.7071F, 1.0F, 0.7071F});
                    }
                    const bool drawbar = model_look == VehicleLook::kCargoTrailer &&
                                         (p.name.starts_with("Drawbar") || p.name == "TowEye");
                    // The drawbar bridges the gap to the towing vehicle, so its parts alone may
                    // pass the front of the box; at the sides, the top and the rear they keep the
                    // common bounds.
                    const float front = half.z + (drawbar ? kHitchGap + 0.1F : 0.0F);
                    EXPECT_LE(std::abs(at.x), half.x) << v.name << " " << p.name;
                    EXPECT_LE(std::abs(at.y), half.y) << v.name << " " << p.name;
                    EXPECT_LE(at.z, front) << v.name << " " << p.name;
                    EXPECT_GE(at.z, -half.z) << v.name << " " << p.name;
                }
            }
        }
    }
}

// The entry alone says how a vehicle looks: its model, its paint (on the trailer as well)
// and its grip, whatever its name.
TEST(VehicleLooks, AVehicleOnShowIsItsEntrysModelInItsEntrysPaint) {
    // at() throws when there are fewer than five vehicles. The entry chosen must have a trailer,
    // since the Trailer child is examined below.
    VehicleContent v = shipped_vehicles().at(4);
    // Name, model, paint and grip are all replaced before the vehicle is dressed, so anything
    // still looked up by the shipped name would show as a mismatch.
    v.name = "no_name_the_game_knows";
    v.model = VehicleLook::kHumvee;
    v.paint = glm::vec3{0.6F, 0.1F, 0.2F};
    v.grip = 3.5F;
    TestEngine t;
    SceneObject& shown = t->create_object("Shown");
    dress_vehicle_on_show(shown, v, 0.0F);
    const auto* model = shown.find_child("Model")->get_component<VehicleModel>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->look, VehicleLook::kHumvee);
    EXPECT_EQ(model->paint, v.paint);
    // The entry's grip reaches the model's settings as friction_slip.
    EXPECT_EQ(model->settings.friction_slip, 3.5F);
    const auto* trailer = shown.find_child("Trailer")->get_component<VehicleModel>();
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(trailer->look, VehicleLook::kCargoTrailer);
    EXPECT_EQ(trailer->paint, v.paint);

    // The paint is the colour of the model's main panels; the rest keep the model's scheme.
    const glm::vec4 paint{v.paint, 1.0F};
    const std::vector<ModelPart> parts =
        vehicle_model_parts(VehicleLook::kHumvee, vehicle_settings_of(v), v.paint);
    const auto painted = std::count_if(parts.begin(), parts.end(), [&](const ModelPart& p) {
        return p.role == PartRole::kPaint && p.colour == paint;
    });
    // The kPaint role does not by itself mean the entry's colour: at least one such part has to
    // keep a colour of its own.
    const auto others = std::count_if(parts.begin(), parts.end(), [&](const ModelPart& p) {
        return p.role == PartRole::kPaint && p.colour != paint;
    });
    EXPECT_GE(painted, 3);
    EXPECT_GE(others, 1);
}

TEST(VehicleLooks, FiguresComeFromTheHandlingAndSayOwnedOrThePrice) {
    VehicleSettings s;
    s.top_speed = 25.0F;
    s.engine_force = 20000.0F;
    s.mass = 7500.0F;
    s.friction_slip = 2.2F;
    EXPECT_EQ(vehicle_figures(s, 1500, false),
              "Top speed 90 km/h\nPower 500 kW\nGrip 2.2\nMass 7.5 t\nPrice 1500");
    EXPECT_EQ(vehicle_figures(s, 1500, true), "Top speed 90 km/h\nPower 500 kW\nGrip 2.2\nMass 7.5 t\nOwned");
}

// Drawn for real: every shipped vehicle twice, its right side and its left side to the
// camera, on a grid in front of a sky with nothing else.
struct Entry {
    // Index into the list given to draw(), not into Frame::entries, which holds two entries for
    // each vehicle.
    std::size_t vehicle = 0;
    bool right_side = true;
    // Kept by value, so silhouette() can still find the entry in the picture when its object is
    // gone.
    glm::vec3 centre{0.0F};
    // Valid only while its frame is drawn.
    SceneObject* shown = nullptr;
};

// The window, the aspect of the view and to_pixels() all use this size, so a picture of another
// size would be read at the wrong places.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// What a frame shows: nothing (the sky), the vehicles with their tyres magenta, or only
// the magenta tyres.
enum class Show { kNothing, kVehicles, kTyresOnly };

struct Frame {
    RgbImage image;
    std::vector<Entry> entries;
    ViewSetup view;
    // Each entry's drawn wheels (world centre, radius, whether it faces the camera).
    struct Wheel {
        std::size_t entry = 0;
        glm::vec3 centre{0.0F};
        float radius = 0.0F;
        bool near = false;
    };
    std::vector<Wheel> wheels;
};

// Visits an object before its children. The walk goes by index over the live child list, so `f`
// may switch objects off or recolour them but must not add or remove children.
void for_each_object(SceneObject& o, const std::function<void(SceneObject&)>& f) {
    f(o);
    for (std::size_t i = 0; i < o.child_count(); ++i) {
        for_each_object(*o.child(i), f);
    }
}

// Builds a new scene, runs a window for three frames and reads its screenshot back. The objects
// are placed alike whatever `show` is, and only then switched off or recoloured, so the same pixel
// means the same place in each of the pictures.
Frame draw(const std::vector<VehicleContent>& vehicles, Show show) {
    TestEngine t;
    Frame frame;
    SceneObject& camera = t->create_object("Camera");
    camera.add_component<Camera>().field_of_view = 32.0F;
    camera.set_position({0.0F, 0.0F, -60.0F});
    camera.look_at({0.0F, 0.0F, 0.0F});
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        for (bool right : {true, false}) {
            SceneObject& shown = t->create_object(vehicles[i].name + (right ? "Right" : "Left"));
            const float x = right ? 11.0F : -11.0F;
            // Rows lie 6 apart from y = 12 downwards, so five vehicles end at -12, evenly about
            // the camera's line of sight.
            shown.set_position({x, 12.0F - 6.0F * static_cast<float>(i), 0.0F});
            // Facing +X the right side looks at the camera (at -Z), facing -X the left.
            shown.set_rotation(
                glm::angleAxis(glm::radians(right ? 90.0F : -90.0F), glm::vec3{0.0F, 1.0F, 0.0F}));
            dress_vehicle_on_show(shown, vehicles[i], -1.5F);
            // For the bare sky the vehicles are still created, only switched off, so the entries
            // match those of the other pictures.
            shown.set_active(show != Show::kNothing);
            frame.entries.push_back(Entry{i, right, shown.position(), &shown});
        }
    }
    // The process id keeps runs going on at the same time from overwriting each other's picture.
    // Calls in one process share the path, which works because the file is removed after it is
    // read.
    const std::string path = ::testing::TempDir() + "/vehicles-" + std::to_string(::getpid()) + ".png";
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.frames = 3;
    options.max_fps = 0;
    // Multisampling would blend the edge pixels with what lies behind them and blur both the
    // magenta test and the outlines.
    options.multisample = false;
    options.sound = false;
    options.screenshot = path;
    // The models are built as the first frame starts; recoloured before the last one.
    options.before_frame = [&](WindowControl& control) {
        // Two frames run means that the third of `options.frames` comes next; the two numbers have
        // to change together.
        if (control.frames_run() != 2) {
            return;
        }
        for (Entry& e : frame.entries) {
            for_each_object(*e.shown, [show](SceneObject& o) {
                // Goes by the parent's name, so each renderer directly under a wheel object turns
                // magenta, not the Tyre alone.
                const bool wheel_part = o.parent() != nullptr && o.parent()->name().starts_with("Wheel");
                // Switching an object off hides its children too, so this works only while the
                // wheels are not under Body.
                if (o.name() == "Body" && show == Show::kTyresOnly) {
                    o.set_active(false);
                }
                if (auto* r = o.get_component<Renderer>(); r != nullptr && wheel_part) {
                    r->material_color = glm::vec4{1.0F, 0.0F, 1.0F, 1.0F};
                }
            });
        }
    };
    // gtest's ASSERT macros need a function that returns void, so failures here are only recorded
    // and a Frame still comes back, with its image left as constructed if the file could not be
    // read.
    EXPECT_EQ(run_window(t.engine(), options), 0);
    auto image = read_png(path);
    EXPECT_TRUE(image.has_value());
    std::filesystem::remove(path);
    if (image) {
        frame.image = *image;
    }
    // Taken from the same camera at the window's aspect while the engine still lives, so
    // to_pixels() can place world points in the picture.
    frame.view = view_setup(t.engine(), static_cast<float>(kWidth) / static_cast<float>(kHeight));
    for (std::size_t k = 0; k < frame.entries.size(); ++k) {
        const Entry& e = frame.entries[k];
        for_each_object(*e.shown, [&](SceneObject& o) {
            // Both the name and a Tyre child are needed, so another part whose name merely begins
            // with Wheel is passed over.
            if (!o.name().starts_with("Wheel") || o.find_child("Tyre") == nullptr) {
                return;
            }
            // The tyre's scale gives its full height, so half of it is the radius.
            const float radius = o.find_child("Tyre")->local_scale().y * 0.5F;
            // Local x above 0 is the vehicle's right. A wheel faces the camera when its side is
            // the side on show, so the equality holds for a right wheel on a right entry and for a
            // left wheel on a left one.
            const bool right_wheel = o.local_position().x > 0.0F;
            frame.wheels.push_back(Frame::Wheel{k, o.position(), radius, right_wheel == e.right_side});
        });
    }
    for (Entry& e : frame.entries) {
        e.shown = nullptr;  // the scene goes with the engine
    }
    return frame;
}

// Dividing by w gives -1 to 1 on each axis. The y axis is flipped because image rows count
// downwards: (0, 0) lands on pixel (640, 360), and y = 1 on row 0. The point must lie in front of
// the camera, or w is not positive.
glm::vec2 to_pixels(const ViewSetup& v, glm::vec3 p) {
    const glm::vec4 c = v.projection * v.view * glm::vec4{p, 1.0F};
    const glm::vec2 ndc = glm::vec2{c} / c.w;
    return {(ndc.x * 0.5F + 0.5F) * kWidth, (0.5F - ndc.y * 0.5F) * kHeight};
}

// Pixels are three values each, row after row without padding: in a picture 1280 wide, (2, 1)
// starts at (1280 + 2) * 3 = 3846. Nothing is checked here, so callers keep x and y inside the
// picture.
std::array<int, 3> rgb(const RgbImage& image, int x, int y) {
    const auto i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) *
        3U;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

// Red and blue are measured against green and not against fixed levels, so a tyre in shade still
// counts: (120, 30, 110) passes, while a grey (90, 90, 90) does not.
bool magenta(const RgbImage& image, int x, int y) {
    const auto [r, g, b] = rgb(image, x, y);
    return r - g > 40 && b - g > 40;
}

// The three channel differences are added up, so a shift of 8 in each makes 24 and still counts as
// the same colour.
bool differs(const RgbImage& a, const RgbImage& b, int x, int y) {
    const auto p = rgb(a, x, y);
    const auto q = rgb(b, x, y);
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
}

// The entry's silhouette, cropped to its extent and sampled on a grid of `cols` x `rows`.
std::vector<bool> silhouette(const Frame& vehicles, const Frame& sky, const Entry& e, int cols, int rows) {
    const glm::vec2 centre = to_pixels(vehicles.view, e.centre);
    // The search reaches 316 pixels to each side and 80 up and down, which keeps it around this
    // entry; pixels of another one would widen the extent.
    const int half_w = kWidth / 4 - 4;
    const int half_h = 80;
    // The extent starts inside out, so the first differing pixel sets all four edges, and x1 stays
    // below x0 when there is none.
    int x0 = kWidth;
    int x1 = -1;
    int y0 = kHeight;
    int y1 = -1;
    const int cx = static_cast<int>(centre.x);
    const int cy = static_cast<int>(centre.y);
    for (int y = std::max(0, cy - half_h); y < std::min(kHeight, cy + half_h); ++y) {
        for (int x = std::max(0, cx - half_w); x < std::min(kWidth, cx + half_w); ++x) {
            if (differs(vehicles.image, sky.image, x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    std::vector<bool> grid(static_cast<std::size_t>(cols * rows), false);
    // An entry that drew nothing gives an empty grid, which the caller's count of filled cells
    // then reports.
    if (x1 < x0 || y1 < y0) {
        return grid;
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Samples the middle of each cell: from x0 = 100 to x1 = 196 with 48 columns, column 0
            // reads 101 and column 47 reads 195. Both axes are fitted to the grid, so shapes are
            // compared without their size or proportions.
            const int x = x0 + (x1 - x0) * (2 * c + 1) / (2 * cols);
            const int y = y0 + (y1 - y0) * (2 * r + 1) / (2 * rows);
            grid[static_cast<std::size_t>(r * cols + c)] = differs(vehicles.image, sky.image, x, y);
        }
    }
    return grid;
}

TEST(VehicleLooks, DrawnVehiclesHaveSilhouettesOfTheirOwnAndWheelsOutsideTheirBodies) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    const std::vector<VehicleContent> vehicles = shipped_vehicles();
    ASSERT_EQ(vehicles.size(), 5U);
    const Frame sky = draw(vehicles, Show::kNothing);
    const Frame all = draw(vehicles, Show::kVehicles);
    const Frame tyres = draw(vehicles, Show::kTyresOnly);
    ASSERT_EQ(all.image.width, kWidth);
    ASSERT_EQ(all.image.height, kHeight);
    ASSERT_EQ(all.wheels.size(), tyres.wheels.size());

    // Every wheel facing the camera shows nearly whole: no body part is drawn over it.
    for (std::size_t w = 0; w < all.wheels.size(); ++w) {
        const Frame::Wheel& wheel = all.wheels[w];
        // A wheel on the far side is rightly hidden by its own vehicle.
        if (!wheel.near) {
            continue;
        }
        const glm::vec2 c = to_pixels(all.view, wheel.centre);
        // The radius in pixels is the distance between the projected centre and the projected
        // point one radius above it.
        const float r =
            glm::distance(c, to_pixels(all.view, wheel.centre + glm::vec3{0.0F, wheel.radius, 0.0F}));
        int footprint = 0;
        int shown = 0;
        for (int y = static_cast<int>(c.y - r); y <= static_cast<int>(c.y + r); ++y) {
            for (int x = static_cast<int>(c.x - r); x <= static_cast<int>(c.x + r); ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || glm::distance(glm::vec2(x, y), c) > r) {
                    continue;
                }
                // The picture without bodies says which pixels the wheel covers; where the full
                // picture is no longer magenta, something was drawn over it.
                if (magenta(tyres.image, x, y)) {
                    ++footprint;
                    shown += magenta(all.image, x, y) ? 1 : 0;
                }
            }
        }
        const Entry& e = all.entries[wheel.entry];
        const std::string what = vehicles[e.vehicle].name + (e.right_side ? " right" : " left") +
                                 " wheel at " + std::to_string(c.x) + "," + std::to_string(c.y);
        // Checked first because an empty footprint would pass the next line as 0 >= 0.
        EXPECT_GT(footprint, 40) << what;
        // Of a footprint of 200 pixels, at least 170 have to show.
        EXPECT_GE(static_cast<double>(shown), 0.85 * footprint) << what;
    }

    // Side on, no two vehicles have one outline (each cropped to its own extent).
    constexpr int kCols = 48;
    // The grid has 768 cells, and a tenth is 76 in whole numbers, so an outline must fill at least
    // 77 cells and two outlines must differ in at least 77.
    constexpr int kRows = 16;
    std::vector<std::vector<bool>> outlines;
    for (const Entry& e : all.entries) {
        // One side for each vehicle, in the order of the list, so that outlines[a] and vehicles[a]
        // below are the same vehicle.
        if (e.right_side) {
            outlines.push_back(silhouette(all, sky, e, kCols, kRows));
            EXPECT_GT(std::count(outlines.back().begin(), outlines.back().end(), true), kCols * kRows / 10)
                << vehicles[e.vehicle].name;
        }
    }
    for (std::size_t a = 0; a < outlines.size(); ++a) {
        for (std::size_t b = a + 1; b < outlines.size(); ++b) {
            int different = 0;
            for (std::size_t k = 0; k < outlines[a].size(); ++k) {
                different += outlines[a][k] != outlines[b][k] ? 1 : 0;
            }
            EXPECT_GT(different, kCols * kRows / 10) << vehicles[a].name << " and " << vehicles[b].name;
        }
    }
}

}  // namespace
}  // namespace convoy
