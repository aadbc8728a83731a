// What decides a level is drawn: in every shipped level, from the chase camera at the start
// and on the way to each checkpoint, every water zone, checkpoint gate and finish zone in
// the camera's view covers pixels of the frame (the scene renderer's object-id pass).
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "game/level/check_point_manager.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/render/scene_renderer.h"
#include "platform/vehicle/camera_controller.h"
#include "platform/window/window.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

// Libraries that SDL and Mesa load at run time stay loaded to the end of the test program,
// so that LeakSanitizer can name them in its report and lsan_window.supp can match them.
extern "C" int dlclose(void* /*handle*/) {
    return 0;
}

namespace convoy {
namespace {

using testing::TestEngine;

constexpr const char* kChildVariable = "CONVOY_LEVEL_RENDER_CHILD";
constexpr int kWidth = 480;
constexpr int kHeight = 270;
// Zones farther than this are lost in the haze; the check leaves them out.
constexpr float kSeenWithin = 120.0F;

// Pixels that `object` and everything under it cover in the id pass.
int pixels_of(const SceneObject& object, const std::map<unsigned long long, int>& covered) {
    int n = 0;
    if (auto it = covered.find(object.id()); it != covered.end()) {
        n += it->second;
    }
    for (std::size_t k = 0; k < object.child_count(); ++k) {
        n += pixels_of(*object.child(k), covered);
    }
    return n;
}

// True when the zone's centre lies inside the camera's view and within kSeenWithin.
bool in_view(const Engine& engine, const SceneObject& zone) {
    const ViewSetup view = view_setup(engine, static_cast<float>(kWidth) / static_cast<float>(kHeight));
    const glm::vec4 clip = view.projection * view.view * glm::vec4(zone.position(), 1.0F);
    if (clip.w <= 0.0F || glm::length(zone.position() - view.eye) > kSeenWithin) {
        return false;
    }
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return std::abs(ndc.x) < 0.95F && std::abs(ndc.y) < 0.95F && ndc.z < 1.0F;
}

// Puts the vehicle at `from` (on the start's height) facing `towards`.
void place(SceneObject& vehicle, glm::vec3 from, glm::vec3 towards, float height) {
    const glm::vec3 d = towards - from;
    vehicle.set_position({from.x, height, from.z});
    vehicle.set_rotation(glm::angleAxis(std::atan2(d.x, d.z), glm::vec3{0.0F, 1.0F, 0.0F}));
}

struct Seen {
    std::vector<std::string> missing;  // zones in view that cover no pixel
    int checked = 0;                   // zones in view that were checked
};

// Checks the zones of `level` from where the camera stands now.
void check_view(Engine& engine, WindowControl& control, SceneObject& level, const std::string& where,
                Seen& seen) {
    const std::map<unsigned long long, int> covered = control.covered_pixels();
    std::vector<SceneObject*> zones;
    for (const char* tag : {"water", "checkPoint", "Finish"}) {
        for (SceneObject* z : engine.find_all_with_tag(tag)) {
            zones.push_back(z);
        }
    }
    for (SceneObject* zone : zones) {
        if (!zone->active_in_hierarchy() || !in_view(engine, *zone)) {
            continue;
        }
        ++seen.checked;
        if (pixels_of(*zone, covered) == 0) {
            seen.missing.push_back(level.name() + " " + where + ": " + zone->name() + " (" + zone->tag() +
                                   ")");
        }
    }
}

TEST(LevelScreenRender, EveryZoneThatDecidesALevelCoversPixelsWhereTheChaseCameraSeesIt) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    const auto setup = testing::shipped_setup();
    Seen seen;
    for (std::size_t number = 0; number < setup->content.levels.size(); ++number) {
        TestEngine t;
        testing::install_shipped_game(t);
        t.prefs().set_int("GDPRPolicy", 1);
        t.prefs().set_int("levelno", static_cast<int>(number));
        ASSERT_TRUE(t->load_screen_now(5));
        // The intro, then the objective's OK hands the level and the chase camera over.
        auto* chase = t->find_component<CameraController>();
        ASSERT_NE(chase, nullptr);
        ASSERT_TRUE(t.step_until([&] { return chase->is_active_and_enabled(); }, 15.0));
        ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
        SceneObject* vehicle = t->find_with_tag("Vehicle");
        ASSERT_NE(vehicle, nullptr);
        // The check moves the vehicle itself; the course must not react to it.
        vehicle->get_component<CheckPointManager>()->set_enabled(false);
        SceneObject* level = t->find("LevelManager")->find_child("Level" + std::to_string(number));
        ASSERT_NE(level, nullptr);
        SceneObject* course = level->find_child("checkPoints");
        ASSERT_NE(course, nullptr);
        std::vector<SceneObject*> gates;
        for (std::size_t k = 0; k < course->child_count(); ++k) {
            gates.push_back(course->child(k));
        }
        const glm::vec3 start = vehicle->position();

        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.frames = 1;
        options.fixed_step = 1.0 / 60.0;
        options.max_fps = 0;
        options.vsync = false;
        options.multisample = false;
        options.sound = false;
        options.before_frame = [&](WindowControl& control) {
            // Settles the camera on its resting place behind the vehicle at once.
            chase->follow_sharpness = 200.0F;
            auto settle = [&] {
                for (int f = 0; f < 6; ++f) {
                    t->run_frame();
                }
            };
            // On the way to each checkpoint, from the one before it (the start for the
            // first) and from half way, with it shown as the course shows it; then on to the
            // finish.
            for (std::size_t k = 0; k < gates.size(); ++k) {
                for (std::size_t j = 0; j < gates.size(); ++j) {
                    gates[j]->set_active(j == k);
                }
                const glm::vec3 from = k == 0 ? start : gates[k - 1]->position();
                const glm::vec3 to = gates[k]->position();
                for (const float part : {0.0F, 0.5F}) {
                    place(*vehicle, from + (to - from) * part, to, start.y);
                    settle();
                    check_view(t.engine(), control, *level, "towards " + gates[k]->name(), seen);
                }
            }
            for (SceneObject* finish : t->find_all_with_tag("Finish")) {
                place(*vehicle, gates.back()->position(), finish->position(), start.y);
                settle();
                check_view(t.engine(), control, *level, "towards " + finish->name(), seen);
            }
        };
        ASSERT_EQ(run_window(t.engine(), options), 0);
    }
    std::ostringstream report;
    for (const std::string& m : seen.missing) {
        report << "  " << m << "\n";
    }
    EXPECT_TRUE(seen.missing.empty()) << "in view but not drawn:\n" << report.str();
    EXPECT_GT(seen.checked, static_cast<int>(setup->content.levels.size()));
}

}  // namespace
}  // namespace convoy
