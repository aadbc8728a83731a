/*
 * Drives the speedometer from an endless timed sequence begun in start(). Each pass waits,
 * measures the rigid body's velocity, then updates the needle and the text, each only if it is
 * present.
 */
#include "game/driving/speedo_meter_working.h"

#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/timed_sequence.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {
constexpr double kReadingInterval = 0.05;  // seconds of scaled time
constexpr float kDialFactor = 2.27F;
}  // namespace

float speedometer_reading(float units_per_second) {
    // A speed of 10 gives 22.7: the needle turns to -22.7 degrees and the text shows 22.
    return units_per_second * kDialFactor;
}

void SpeedoMeterWorking::start() {
    start_sequence(read_speed());
}

TimedSequence SpeedoMeterWorking::read_speed() {
    for (;;) {
        co_await wait_seconds(kReadingInterval);
        // The body is looked up on each pass, and without one the reading is 0.
        const RigidBody* body = object().get_component<RigidBody>();
        kph = speedometer_reading(body != nullptr ? glm::length(body->velocity()) : 0.0F);
        if (UiImage* needle = needleSprite.get()) {
            needle->object().set_local_rotation(
                glm::angleAxis(glm::radians(-kph), glm::vec3(0.0F, 0.0F, 1.0F)));
        }
        // The cast drops the fraction instead of rounding.
        speed = static_cast<int>(kph);
        if (UiText* text = sppedText.get()) {
            text->text = std::to_string(speed);
        }
    }
}

}  // namespace convoy
