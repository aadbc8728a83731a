// The land's and the scenery's draw lists in a real window (under Xvfb): the renderer keeps
// what it uploaded for the frame before and sends a list again only when it changed, so a
// frame drawn after the eye moved must look exactly as the same view drawn from the start.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/render/png_image.h"
#include "platform/storage/quality_choice.h"
#include "platform/window/window.h"
#include "platform/world/heightfield.h"
#include "platform/world/scenery_field.h"
#include "platform/world/terrain.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

namespace convoy {
namespace {

using testing::TestEngine;

constexpr const char* kChildVariable = "CONVOY_WORLD_DRAW_LISTS_CHILD";

struct View {
    glm::vec3 eye;
    glm::vec3 target;
};

// Rolling hills of 4 m cells (chunks at every level of detail, curtains between them) with
// rows of pines and rocks along z, seen by a camera the test moves.
struct HillScene {
    TestEngine t;
    SceneObject* camera = nullptr;

    explicit HillScene(const View& view) {
        Engine& engine = t.engine();
        engine.begin_build();
        auto field = std::make_shared<Heightfield>();
        field->origin = {-512.0F, -512.0F};
        field->cell = 4.0F;
        field->columns = 257;
        field->rows = 257;
        field->heights.resize(static_cast<std::size_t>(field->columns * field->rows));
        for (int j = 0; j < field->rows; ++j) {
            for (int i = 0; i < field->columns; ++i) {
                const float x = static_cast<float>(i) * 0.09F;
                const float z = static_cast<float>(j) * 0.07F;
                field->heights[static_cast<std::size_t>(j * field->columns + i)] =
                    9.0F * std::sin(x) * std::cos(z) + 3.0F * std::sin(x * 2.3F + z * 1.7F);
            }
        }
        SceneObject& land = engine.create_object("Land");
        land.add_component<Terrain>().heightfield = field;
        auto& scenery = land.add_component<SceneryField>();
        for (int k = 0; k < 60; ++k) {
            for (const float side : {-14.0F, 14.0F}) {
                SceneryItem item;
                item.kind = k % 3 == 0 ? SceneryKind::kRock : SceneryKind::kPine;
                const glm::vec2 at{side + static_cast<float>(k % 5), -200.0F + static_cast<float>(k) * 8.0F};
                item.position = {at.x, scenery_standing_height(*field, item.kind, at, 0.0F, 1.0F), at.y};
                item.yaw_degrees = static_cast<float>(k) * 37.0F;
                scenery.items.push_back(item);
            }
        }
        camera = &engine.create_object("Main Camera");
        camera->add_component<Camera>();
        camera->set_position(view.eye);
        camera->look_at(view.target);
        engine.end_build();
    }
};

std::string temp_png(const std::string& stem) {
    return ::testing::TempDir() + "/" + stem + "-" + std::to_string(::getpid()) + ".png";
}

// Draws four frames into `path`: from `first` for the first two, then from `last`.
void draw(const View& first, const View& last, const std::string& path) {
    HillScene scene{first};
    WindowOptions options;
    options.width = 480;
    options.height = 270;
    options.frames = 4;
    options.fixed_step = 1.0 / 60.0;
    options.screenshot = path;
    options.max_fps = 0;
    options.multisample = false;
    options.sound = false;
    options.quality = QualityChoice::kHigh;
    options.before_frame = [&](WindowControl& control) {
        if (control.frames_run() == 2) {
            scene.camera->set_position(last.eye);
            scene.camera->look_at(last.target);
        }
    };
    ASSERT_EQ(run_window(scene.t.engine(), options), 0);
}

struct Move {
    const char* name;
    View from;
    View to;
};

TEST(WorldDrawLists, AFrameAfterTheEyeMovedLooksAsThatViewDrawnFromTheStart) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    const Move moves[] = {
        // Other chunks come into view, others leave it.
        {"turning",
         {{0.0F, 20.0F, -150.0F}, {0.0F, 5.0F, 0.0F}},
         {{0.0F, 20.0F, -150.0F}, {-150.0F, 5.0F, -100.0F}}},
        // The near ground's tiles, the chunks' levels of detail and their curtains change,
        // and the scenery's rows pass from near to far.
        {"driving on",
         {{0.0F, 20.0F, -150.0F}, {0.0F, 5.0F, 0.0F}},
         {{0.0F, 20.0F, -40.0F}, {0.0F, 5.0F, 110.0F}}},
        // From high above: most chunks coarse, the scenery small.
        {"climbing",
         {{0.0F, 20.0F, -150.0F}, {0.0F, 5.0F, 0.0F}},
         {{0.0F, 160.0F, -300.0F}, {0.0F, 0.0F, 0.0F}}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        const std::string moved_path = temp_png("moved");
        const std::string still_path = temp_png("still");
        draw(move.from, move.to, moved_path);
        draw(move.to, move.to, still_path);
        const auto moved = read_png(moved_path);
        const auto still = read_png(still_path);
        ASSERT_TRUE(moved.has_value());
        ASSERT_TRUE(still.has_value());
        ASSERT_EQ(moved->pixels.size(), still->pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < moved->pixels.size(); ++i) {
            differing += moved->pixels[i] != still->pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0U) << "of " << moved->pixels.size() << " channels";
        // And the view did change: the first view's frame is not the last one's.
        const std::string first_path = temp_png("first");
        draw(move.from, move.from, first_path);
        const auto first = read_png(first_path);
        ASSERT_TRUE(first.has_value());
        EXPECT_NE(first->pixels, still->pixels);
        for (const std::string& p : {moved_path, still_path, first_path}) {
            std::remove(p.c_str());
        }
    }
}

}  // namespace
}  // namespace convoy
