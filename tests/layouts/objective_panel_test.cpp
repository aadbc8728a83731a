#include "layouts/objective_panel.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_rect.h"
#include "support/test_engine.h"

namespace convoy {
namespace {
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
