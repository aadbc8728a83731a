// The sun's shadows in a real window (under Xvfb): the shadow map is drawn only from what
// may cast a shadow that can be seen, and what is left out must never be a shadow in view.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/render/png_image.h"
#include "platform/storage/quality_choice.h"
#include "platform/window/window.h"
#include "platform/world/heightfield.h"
#include "platform/world/terrain.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

// (window_test.cpp keeps the libraries that SDL and Mesa load loaded to the end of this
// test program, for LeakSanitizer.)

namespace convoy {
namespace {

using testing::TestEngine;

constexpr const char* kChildVariable = "CONVOY_WORLD_SHADOWS_CHILD";

// Flat land round the origin, seen from above its south edge looking north (+z), with a
// pillar standing off to the left behind the eye, out of the view: the sun (from the south
// west, high) throws its shadow forwards and to the right, across the ground in view.
struct PillarScene {
    TestEngine t;
    SceneObject* pillar = nullptr;

    explicit PillarScene(bool with_pillar) {
        Engine& engine = t.engine();
        engine.begin_build();
        auto field = std::make_shared<Heightfield>();
        field->origin = {-256.0F, -256.0F};
        field->cell = 4.0F;
        field->columns = 129;
        field->rows = 129;
        field->heights.assign(static_cast<std::size_t>(field->columns * field->rows), 0.0F);
        engine.create_object("Land").add_component<Terrain>().heightfield = field;
        if (with_pillar) {
            pillar = &engine.create_object("Pillar");
            pillar->set_local_position({-26.0F, 15.0F, -6.0F});
            pillar->set_local_scale({1.5F, 30.0F, 1.5F});
            pillar->add_component<Renderer>("box", glm::vec4{0.5F, 0.5F, 0.5F, 1.0F});
        }
        SceneObject& camera = engine.create_object("Main Camera");
        camera.add_component<Camera>();
        camera.set_position({0.0F, 6.0F, -10.0F});
        camera.look_at({0.0F, 0.0F, 20.0F});
        engine.end_build();
    }
};

std::string temp_png(const std::string& stem) {
    return ::testing::TempDir() + "/" + stem + "-" + std::to_string(::getpid()) + ".png";
}

TEST(WorldShadows, ACasterOutOfViewStillShadowsTheGroundInView) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    auto draw = [](PillarScene& scene, const std::string& path, int& pillar_pixels) {
        WindowOptions options;
        options.width = 480;
        options.height = 270;
        options.frames = 3;
        options.fixed_step = 1.0 / 60.0;
        options.screenshot = path;
        options.max_fps = 0;
        options.multisample = false;
        options.sound = false;
        options.quality = QualityChoice::kHigh;
        options.before_frame = [&](WindowControl& control) {
            if (scene.pillar != nullptr && control.frames_run() == 2) {
                const std::map<unsigned long long, int> covered = control.covered_pixels();
                const auto it = covered.find(scene.pillar->id());
                pillar_pixels = it == covered.end() ? 0 : it->second;
            }
        };
        ASSERT_EQ(run_window(scene.t.engine(), options), 0);
    };
    const std::string bare_path = temp_png("bare-land");
    const std::string shadowed_path = temp_png("pillar-shadow");
    int pillar_pixels = -1;
    {
        PillarScene bare{false};
        draw(bare, bare_path, pillar_pixels);
    }
    PillarScene shadowed{true};
    draw(shadowed, shadowed_path, pillar_pixels);
    EXPECT_EQ(pillar_pixels, 0) << "the pillar itself is out of the view";

    const auto bare = read_png(bare_path);
    const auto with_shadow = read_png(shadowed_path);
    ASSERT_TRUE(bare.has_value());
    ASSERT_TRUE(with_shadow.has_value());
    ASSERT_EQ(bare->pixels.size(), with_shadow->pixels.size());
    // The shadow: a band of ground clearly darker than the bare land's, and nothing brighter.
    int darker = 0;
    int brighter = 0;
    for (std::size_t i = 0; i + 2 < bare->pixels.size(); i += 3) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            d += static_cast<int>(bare->pixels[i + c]) - static_cast<int>(with_shadow->pixels[i + c]);
        }
        darker += d > 30 ? 1 : 0;
        brighter += d < -30 ? 1 : 0;
    }
    EXPECT_GT(darker, 300);
    EXPECT_EQ(brighter, 0);
    std::remove(bare_path.c_str());
    std::remove(shadowed_path.c_str());
}

}  // namespace
}  // namespace convoy
