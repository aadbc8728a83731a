/*
 * Sets a body's velocity by hand and checks the two outputs of the speedometer, the needle's turn
 * and the text. Dial wires up the parts before the first frame, and its text starts as "--" so
 * that a display not yet written can be told from a reading of 0. The readings follow scaled time,
 * so the tests step past the 0.05 s interval before they expect a new value.
 */
#include "game/driving/speedo_meter_working.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

// The needle's turn about the screen normal, in degrees (counter-clockwise positive).
float needle_degrees(const SceneObject& needle) {
    glm::quat q = needle.local_rotation();
    // glm::angle() gives the size of the turn and the axis its direction, so an axis pointing
    // along -z makes a clockwise turn negative.
    return glm::degrees(glm::angle(q)) * (glm::axis(q).z < 0.0F ? -1.0F : 1.0F);
}

struct Dial {
    Dial() {
        car = &t->create_object("car");
        body = &car->add_component<RigidBody>(1500.0F);  // no physics world: velocity is as set
        meter = &car->add_component<SpeedoMeterWorking>();
        needle = &t->create_object("needle");
        meter->needleSprite = &needle->add_component<UiImage>("needle");
        text = &t->create_object("speed").add_component<UiText>("--");
        meter->sppedText = text;
    }
    testing::TestEngine t;
    SceneObject* car = nullptr;
    RigidBody* body = nullptr;
    SpeedoMeterWorking* meter = nullptr;
    SceneObject* needle = nullptr;
    UiText* text = nullptr;
};

TEST(SpeedoMeterWorking, ShowsTheBodysSpeedOnTheNeedleAndAsAWholeNumber) {
    struct Case {
        glm::vec3 velocity;
        const char* shown;
        float needle;
    };
    // The reading is speed times 2.27: 10 gives 22.7, which turns the needle by -22.7 and is cut
    // to "22". In the same way 0.908 shows as "0", not "1".
    const Case cases[] = {{{10.0F, 0.0F, 0.0F}, "22", -22.7F},
                          {{0.0F, 0.0F, -10.0F}, "22", -22.7F},  // backwards reads the same
                          {{0.4F, 0.0F, 0.0F}, "0", -0.908F},
                          {{0.0F, 0.0F, 0.0F}, "0", 0.0F}};
    for (const Case& c : cases) {
        Dial d;
        d.body->set_velocity(c.velocity);
        d.t.step_seconds(0.1);
        EXPECT_EQ(d.text->text, c.shown);
        EXPECT_NEAR(needle_degrees(*d.needle), c.needle, 1e-3);
    }
    EXPECT_FLOAT_EQ(speedometer_reading(200.0F), 454.0F);  // no upper limit on the dial
}

TEST(SpeedoMeterWorking, FirstReadingComes0_05sAfterStartAndTheDisplayFreezesWithTime) {
    Dial d;
    d.body->set_velocity({10.0F, 0.0F, 0.0F});
    d.t.step_frames(1);  // the first frame starts the component
    d.t.step_frames(2);  // 0.033 s after start
    EXPECT_EQ(d.text->text, "--");
    d.t.step_frames(1);  // 0.05 s after start
    EXPECT_EQ(d.text->text, "22");
    d.t->time().set_time_scale(0.0);
    d.body->set_velocity({20.0F, 0.0F, 0.0F});
    d.t.step_seconds(1.0);
    EXPECT_EQ(d.text->text, "22");
    d.t->time().set_time_scale(1.0);
    // The new speed shows once time runs again: 20 · 2.27 = 45.4, cut to "45".
    d.t.step_seconds(0.1);
    EXPECT_EQ(d.text->text, "45");
}

}  // namespace
}  // namespace convoy
