/*
 * Builds small scenes of placed elements and checks the way from scene to click:
 * collect_ui_elements() makes a flat list in scene order, and button_at() finds the button in that
 * list that a point reaches. Later elements lie over earlier ones, so the order in which a test
 * creates them decides the result. A list is a snapshot: tests change the scene behind it, and
 * collect again when they want the change in it.
 */
#include "platform/render/ui_layout.h"

#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// At this size one layout unit is one pixel, so a 200 by 100 rect at scale 0.5 measures 100 by 50.
const glm::vec2 kWindow{1280.0F, 720.0F};

SceneObject& element(Engine& e, const std::string& name, glm::vec2 position, glm::vec2 size) {
    SceneObject& o = e.create_object(name);
    o.add_component<UiRect>(glm::vec2{0.0F}, position, size);
    return o;
}

UiButton& button(Engine& e, const std::string& name, glm::vec2 position, glm::vec2 size) {
    SceneObject& o = element(e, name, position, size);
    // Gives the button an area that still blocks a point once the button itself is disabled.
    o.add_component<UiImage>();
    return o.add_component<UiButton>();
}

TEST(UiLayout, CollectsPlacedElementsInSceneOrderWithTheirContent) {
    TestEngine t;
    SceneObject& panel = element(t.engine(), "Panel", {0, 0}, {400, 300});
    panel.add_component<UiImage>().color = glm::vec4{0.1F, 0.2F, 0.3F, 0.4F};
    SceneObject& label = panel.create_child("Label");
    label.add_component<UiRect>(glm::vec2{0.0F}, glm::vec2{10, 10}, glm::vec2{100, 40}).font_size = 20.0F;
    label.add_component<UiText>("hello");
    // From here on each object lacks one thing a listed element needs: a rect, any content, being
    // active, an enabled component. Of the six objects only the panel and its label remain.
    t->create_object("Unplaced").add_component<UiText>("no rect");
    element(t.engine(), "Empty", {0, 0}, {10, 10});  // a rect alone draws nothing
    SceneObject& hidden = element(t.engine(), "Hidden", {0, 0}, {10, 10});
    hidden.add_component<UiText>("x");
    hidden.set_active(false);
    SceneObject& muted = element(t.engine(), "MutedImage", {0, 0}, {10, 10});
    muted.add_component<UiImage>().set_enabled(false);

    const auto elements = collect_ui_elements(t.engine(), kWindow * 2.0F);
    ASSERT_EQ(elements.size(), 2U);
    EXPECT_EQ(elements[0].object.get(), &panel);
    EXPECT_TRUE(elements[0].has_image);
    EXPECT_FALSE(elements[0].has_text);
    EXPECT_EQ(elements[0].image_color, (glm::vec4{0.1F, 0.2F, 0.3F, 0.4F}));
    EXPECT_EQ(elements[1].object.get(), &label);
    EXPECT_EQ(elements[1].text, "hello");
    EXPECT_FLOAT_EQ(elements[1].font_pixels, 40.0F);  // 20 reference pixels at twice the size
    EXPECT_FALSE(elements[1].button);
}

TEST(UiLayout, ParentScaleShrinksChildren) {
    TestEngine t;
    SceneObject& parent = t->create_object("Parent");
    // The scale sits on a parent without a rect of its own, and still counts for the child.
    parent.set_local_scale(glm::vec3{0.5F});
    SceneObject& child = parent.create_child("Child");
    child.add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{0.0F}, glm::vec2{200, 100});
    child.add_component<UiText>("x");
    const auto rect = ui_rect_of(t.engine(), "Child", kWindow);
    ASSERT_TRUE(rect.has_value());
    EXPECT_FLOAT_EQ(rect->size().x, 100.0F);
    EXPECT_FLOAT_EQ(rect->size().y, 50.0F);
    EXPECT_FALSE(ui_rect_of(t.engine(), "Nobody", kWindow).has_value());
}

TEST(UiLayout, ClickReachesTheTopmostButtonUnderThePoint) {
    TestEngine t;
    UiButton& below = button(t.engine(), "Below", {0, 0}, {200, 200});
    UiButton& above = button(t.engine(), "Above", {100, 100}, {200, 200});
    auto elements = collect_ui_elements(t.engine(), kWindow);
    EXPECT_EQ(button_at(elements, {50, 50}), &below);
    // Both buttons cover this point, Below spanning 0 to 200 on each axis and Above 100 to 300;
    // the one created later wins.
    EXPECT_EQ(button_at(elements, {150, 150}), &above);
    EXPECT_EQ(button_at(elements, {250, 250}), &above);
    EXPECT_EQ(button_at(elements, {500, 500}), nullptr);
}

TEST(UiLayout, ImagesBlockClicksTextsLetThemThrough) {
    TestEngine t;
    UiButton& b = button(t.engine(), "Button", {0, 0}, {200, 200});
    element(t.engine(), "Caption", {0, 0}, {200, 100}).add_component<UiText>("over the button");
    // The caption covers the button for y 0 to 100 and the dialog for y 100 to 200. At y 50 the
    // text is passed over and the button found; at y 150 the image ends the search with nothing.
    element(t.engine(), "Dialog", {0, 100}, {200, 100}).add_component<UiImage>();
    auto elements = collect_ui_elements(t.engine(), kWindow);
    EXPECT_EQ(button_at(elements, {50, 50}), &b);
    EXPECT_EQ(button_at(elements, {50, 150}), nullptr);
}

TEST(UiLayout, ButtonThatCannotReactTakesNoClickAndBlocks) {
    TestEngine t;
    UiButton& under = button(t.engine(), "Under", {0, 0}, {200, 200});
    UiButton& over = button(t.engine(), "Over", {0, 0}, {200, 200});
    auto elements = collect_ui_elements(t.engine(), kWindow);
    over.set_enabled(false);  // disabled after the list was made
    EXPECT_EQ(button_at(elements, {50, 50}), nullptr);
    elements = collect_ui_elements(t.engine(), kWindow);  // a fresh list no longer holds it as a button
    EXPECT_EQ(button_at(elements, {50, 50}), nullptr);    // its image still covers the one below
    over.object().set_active(false);
    elements = collect_ui_elements(t.engine(), kWindow);
    EXPECT_EQ(button_at(elements, {50, 50}), &under);
}

TEST(UiLayout, DestroyedButtonLeavesAnEmptyRef) {
    TestEngine t;
    UiButton& b = button(t.engine(), "Gone", {0, 0}, {200, 200});
    auto elements = collect_ui_elements(t.engine(), kWindow);
    b.object().destroy();
    // The list outlives the button here: a frame passes after destroy(), and button_at() must then
    // cope with an entry whose button is gone.
    t.step_frames(1);
    EXPECT_EQ(button_at(elements, {50, 50}), nullptr);
}

}  // namespace
}  // namespace convoy
