/*
 * Runs TextTyper on a level screen and compares the visible text with the time that has passed,
 * then checks the objects that change over when the tenth letter is typed. The fixture supplies
 * the text, joysticks, camera, man and animal sound that the typer works on, and the tests advance
 * it by stepping the engine. Splitting a message into characters is tested directly, without a
 * screen.
 */
#include "game/level/text_typer.h"

#include <gtest/gtest.h>

#include "level_scene.h"
#include "platform/engine/audio.h"
#include "platform/ui/ui_text.h"

namespace convoy {
namespace {

using testing::LevelScene;

struct Typer : LevelScene {
    SceneObject* typer_object = nullptr;
    UiText* text = nullptr;
    SceneObject* anim_controls = nullptr;
    SceneObject* joy1 = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* man = nullptr;
    AudioSource* roar = nullptr;
    void build(const std::string& message) {
        load([&](Engine& e) {
            // Found by name at start, so active in the layout (like the joysticks, which the
            // typer hides until the end).
            anim_controls = &e.create_object("AnimController");
            joy1 = &e.create_object("Joystick1");
            e.create_object("Joystick2");
            // The camera and the animal's sound start off and the man starts on, the reverse of
            // what is expected after the tenth letter, so each check proves a change.
            camera = &e.create_object("animalCam");
            camera->set_active(false);
            man = &e.create_object("man");
            SceneObject& animal = e.create_object("tiger");
            animal.set_tag("animal");
            roar = &animal.add_component<AudioSource>();
            roar->set_enabled(false);
            typer_object = &e.create_object("typer");
            text = &typer_object->add_component<UiText>(message);
            auto& typer = typer_object->add_component<TextTyper>();
            typer.animal_camera = camera;
            typer.man = man;
        });
    }
};

TEST(TextTyper, TenLettersTypeOneByOneAndSwitchOverAtTheTenth) {
    Typer c;
    c.build("Tiger here");
    c.t.step_frames(1);
    EXPECT_EQ(c.text->text, "T");  // the first letter at once
    EXPECT_FALSE(c.joy1->active_self());
    // Each later letter comes a frame plus 0.2 s after the one before.
    c.t.step_seconds(0.25);
    // At 60 frames a second a letter takes about 0.217 s, so 0.25 s is enough for the second
    // letter but not for the third.
    EXPECT_EQ(c.text->text, "Ti");
    // The nine letters after the first need about 1.95 s, which the 2.25 s stepped in total
    // covers.
    c.t.step_seconds(2.0);
    EXPECT_EQ(c.text->text, "Tiger here");
    EXPECT_EQ(c.t.log().count("character no"), 10U);
    EXPECT_EQ(c.t.log().count("animal active"), 1U);
    EXPECT_TRUE(c.anim_controls->active_self());
    EXPECT_FALSE(c.typer_object->active_self());
    EXPECT_FALSE(c.man->active_self());
    EXPECT_TRUE(c.camera->active_self());
    EXPECT_TRUE(c.joy1->active_self());
    EXPECT_TRUE(c.roar->enabled());
    // "animal active" comes before the tenth "character no".
    long active = c.t.log().find("animal active");
    long last = -1;
    // Each search starts one past the previous hit and a negative result ends the loop, leaving
    // the position of the final match in last.
    for (long i = 0; (i = c.t.log().find("character no", static_cast<std::size_t>(i))) >= 0; ++i) {
        last = i;
    }
    EXPECT_LT(active, last);
}

TEST(TextTyper, CountsCharactersNotBytes) {
    // In UTF-8 the two accented letters take two bytes each, so these seven bytes must give five
    // entries.
    EXPECT_EQ(split_characters("Çà va"), (std::vector<std::string>{"Ç", "à", " ", "v", "a"}));
    EXPECT_EQ(split_characters(""), std::vector<std::string>{});
    EXPECT_EQ(split_characters("\xC3"), std::vector<std::string>{"\xC3"});  // a cut-off letter stands alone
}

TEST(TextTyper, PauseHoldsTheTyping) {
    Typer c;
    c.build("abcdef");
    c.t.step_seconds(0.3);
    std::string typed = c.text->text;
    c.gc->pauseButtonPress();
    // Far longer than the letters still to come would need, so typing that went on during the
    // pause would change the text.
    c.t.step_seconds(5.0);
    EXPECT_EQ(c.text->text, typed);
}

}  // namespace
}  // namespace convoy
