#include "layouts/layout_components.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/animation_flags.h"
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui_rect.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

// The chase camera stands clear behind and above every vehicle of the content (and the
// cargo truck's trailer), and aims above the roof so the vehicle sits below the middle of
// the picture, in its lower part, with the road ahead in view.
TEST(ChaseSettings, FramesEachVehicleLowInThePictureFromBehindItAndItsTrailer) {
    const struct {
        float length;
        float height;
        float trailer;
    } vehicles[] = {
        {9.0F, 3.2F, 0.0F}, {7.5F, 3.0F, 0.0F}, {4.9F, 1.9F, 0.0F}, {4.0F, 1.9F, 0.0F}, {6.5F, 3.2F, 10.0F}};
    constexpr float kHalfFieldOfView = 30.0F;  // the camera's 60 degrees
    for (const auto& v : vehicles) {
        const ChaseSettings s = chase_settings(v.length, v.height, v.trailer);
        // The target is the roof's centre; behind the rear (and the trailer's), above the roof.
        EXPECT_GT(s.distance, v.length * 0.5F + v.trailer + 3.0F) << v.length;
        EXPECT_GT(s.height, 2.0F) << v.length;
        const float aim = std::atan2(s.height - s.look_height, s.distance);
        const float roof = std::atan2(s.height, s.distance);
        const float below_middle = (roof - aim) * 180.0F / 3.14159265F;
        EXPECT_GT(below_middle, 0.25F * kHalfFieldOfView)
            << v.length << ": the vehicle sits below the middle";
        EXPECT_LT(below_middle, 0.8F * kHalfFieldOfView) << v.length << ": and stays in the picture";
    }
}

// The objective panel as the level screen places it: centred, 760x320, with its text and OK
// button on it.
struct ObjectiveScene {
    AnimationFlags* flags = nullptr;
    SceneObject* panel = nullptr;
    UiRect* panel_rect = nullptr;
    UiRect* button_rect = nullptr;
    ObjectivePanel* slider = nullptr;

    explicit ObjectiveScene(Engine& e) {
        SceneObject& canvas = e.create_object("Canvas");
        flags = &canvas.add_component<AnimationFlags>();
        panel = &e.create_object("ObjectiveDialogue");
        panel_rect =
            &panel->add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{0.0F}, glm::vec2{760.0F, 320.0F});
        button_rect =
            &panel->create_child("okButtonObjectiveDialogue")
                 .add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{0.0F, 100.0F}, glm::vec2{200.0F, 64.0F});
        panel->set_active(false);
        slider = &canvas.add_component<ObjectivePanel>();
        slider->canvas = flags;
        slider->panel = panel;
    }
    // Where the panel is drawn in a 1280x720 window.
    [[nodiscard]] ScreenRect on_screen() const {
        return ui_screen_rect(panel_rect->anchor, panel_rect->position, panel_rect->size, {1280.0F, 720.0F});
    }
};

// The intro shows the panel with "isObjectiveDown" and stops the game's time: the panel comes
// down from above the screen over 0.4 s of real time, its button with it, and stays; OK
// sets "isObjectiveUp" and it goes back up the same way before it is hidden.
TEST(ObjectivePanel, SlidesDownIntoViewAndUpOutOfViewInRealTimeWhileTimeIsStopped) {
    testing::TestEngine t;
    ObjectiveScene s(t.engine());
    t.step_frames(1);
    t->time().set_time_scale(0.0);
    s.panel->set_active(true);
    s.flags->set_bool("isObjectiveDown", true);
    t.step_frames(1);
    EXPECT_LE(s.on_screen().max.y, 0.0F) << "starts above the screen";
    EXPECT_FLOAT_EQ(s.button_rect->position.y - s.panel_rect->position.y, 100.0F) << "the button rides along";
    float last = s.on_screen().min.y;
    t.step_seconds(0.1);
    EXPECT_GT(s.on_screen().min.y, last);
    EXPECT_LT(s.slider->down(), 1.0F);
    t.step_seconds(0.35);
    EXPECT_FLOAT_EQ(s.slider->down(), 1.0F);
    EXPECT_FLOAT_EQ(s.panel_rect->position.y, 0.0F) << "in its place after about 0.4 s";
    EXPECT_FLOAT_EQ(s.button_rect->position.y, 100.0F);
    t.step_seconds(2.0);
    EXPECT_FLOAT_EQ(s.panel_rect->position.y, 0.0F) << "and it stays";

    t->time().set_time_scale(1.0);
    s.flags->set_bool("isObjectiveDown", false);
    s.flags->set_bool("isObjectiveUp", true);
    t.step_seconds(0.2);
    EXPECT_TRUE(s.panel->active_self()) << "still going up";
    EXPECT_LT(s.panel_rect->position.y, 0.0F);
    EXPECT_GT(s.on_screen().max.y, 0.0F);
    t.step_seconds(0.25);
    EXPECT_FALSE(s.panel->active_self()) << "out of view and hidden";
    EXPECT_FLOAT_EQ(s.panel_rect->position.y, 0.0F) << "back in its place for another show";
}

// A panel shown without a slide stands in its place; with "isObjectiveUp" already set when
// it is shown it is put away at once.
TEST(ObjectivePanel, ShownWithoutASlideStandsInPlaceAndShownWhileUpIsPutAway) {
    testing::TestEngine t;
    ObjectiveScene s(t.engine());
    s.panel->set_active(true);
    t.step_frames(2);
    EXPECT_TRUE(s.panel->active_self());
    EXPECT_FLOAT_EQ(s.panel_rect->position.y, 0.0F);
    s.flags->set_bool("isObjectiveUp", true);
    t.step_seconds(0.5);
    EXPECT_FALSE(s.panel->active_self());
    s.panel->set_active(true);
    t.step_frames(1);
    EXPECT_FALSE(s.panel->active_self());
}

}  // namespace
}  // namespace convoy
