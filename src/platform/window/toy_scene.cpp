/*
 * Builds a small scene in code: coloured solids, a vehicle made of child parts, a camera, three
 * sound sources and a few UI elements. Data flows from the DrivingInput service into
 * ToyDriver::update(), which moves the vehicle, and from the vehicle's place into late_update(),
 * which sets the camera. The builder hands the driver its camera, horn and wheels after adding it,
 * and the button's handlers reach the sound source and the counter text through captured
 * references. The two looping sounds are started after the build is closed.
 */
#include "platform/window/toy_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {

// Drives the toy vehicle from the DrivingInput service, turns its wheels and keeps the
// camera behind it. Speeds in metres per second, turn rate in degrees per second.
class ToyDriver final : public Component {
public:
    // Filled in by build_toy_scene() once the component exists; each is tested before use, so an
    // unset one is skipped.
    Ref<SceneObject> camera;
    std::vector<Ref<SceneObject>> wheels;
    Ref<AudioSource> horn;

    void update() override {
        const auto* input = engine().services().find<DrivingInput>();
        const float dt = static_cast<float>(engine().time().delta());
        if (input != nullptr) {
            // Brake is a plain negative push, so holding it past standstill drives the vehicle
            // backwards. Full throttle over a 0.1 s step adds 0.9 m/s.
            speed_ += (input->throttle * 9.0F - input->brake * 12.0F) * dt;
            if (input->handbrake) {
                // A 0.1 s step keeps 70% of the speed. The max() matters for steps over a third of
                // a second, where the factor would turn negative and throw the vehicle into
                // reverse.
                speed_ *= std::max(0.0F, 1.0F - 3.0F * dt);
            }
            if (input->horn_pressed && horn) {
                horn->play_one_shot(horn_clip_);
            }
            // Steering fades with speed: none at standstill, 30 degrees per second at 2 m/s, the
            // full 60 from 4 m/s up. Negative speed flips the sign, so the heading turns the other
            // way in reverse.
            heading_ += input->steer * 60.0F * dt * std::clamp(speed_ / 4.0F, -1.0F, 1.0F);
        }
        // Drag applies with or without input, so the vehicle coasts down. For small steps it
        // balances full throttle near 9 / 0.4 = 22.5 m/s, just above the limit of 22.
        speed_ = std::clamp(speed_ * (1.0F - 0.4F * dt), -6.0F, 22.0F);
        SceneObject& body = object();
        body.set_local_rotation(glm::angleAxis(glm::radians(heading_), glm::vec3{0.0F, 1.0F, 0.0F}));
        // forward() is read after the new rotation is set, so the step goes along this frame's
        // heading.
        body.set_local_position(body.local_position() + body.forward() * speed_ * dt);
        // Distance over a radius of 0.5 gives radians: 5 m/s for 0.1 s is 0.5 m, one radian.
        wheel_angle_ += speed_ * dt / 0.5F;
        for (auto& w : wheels) {
            if (w) {
                w->set_local_rotation(glm::angleAxis(wheel_angle_, glm::vec3{1.0F, 0.0F, 0.0F}));
            }
        }
    }
    void late_update() override {
        if (!camera) {
            return;
        }
        const SceneObject& body = object();
        // Works from the place update() left the body in; both points swing round with its
        // heading.
        camera->set_position(body.position() - body.forward() * 11.0F + glm::vec3{0.0F, 4.5F, 0.0F});
        camera->look_at(body.position() + body.forward() * 4.0F + glm::vec3{0.0F, 0.5F, 0.0F});
    }

private:
    float speed_ = 0.0F;
    float heading_ = 0.0F;
    float wheel_angle_ = 0.0F;
    AudioClipPtr horn_clip_ = std::make_shared<const AudioClip>(AudioClip{"horn", 0.65});
};

// Places `o` and draws it as `mesh` in `colour`.
SceneObject& shaped(SceneObject& o, const std::string& mesh, glm::vec3 position, glm::vec3 scale,
                    glm::vec4 colour) {
    o.set_local_position(position);
    o.set_local_scale(scale);
    o.add_component<Renderer>(mesh, colour);
    return o;
}

SceneObject& solid(Engine& engine, const std::string& name, const std::string& mesh, glm::vec3 position,
                   glm::vec3 scale, glm::vec4 colour) {
    return shaped(engine.create_object(name), mesh, position, scale, colour);
}

// Position and scale are local to `parent`, so the part goes along when ToyDriver moves the
// vehicle.
SceneObject& part(SceneObject& parent, const std::string& name, const std::string& mesh, glm::vec3 position,
                  glm::vec3 scale, glm::vec4 colour) {
    return shaped(parent.create_child(name), mesh, position, scale, colour);
}

// Adds the UiRect first; the builder below dereferences get_component<UiRect>() without a test and
// relies on it.
SceneObject& ui(Engine& engine, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                glm::vec2 size) {
    SceneObject& o = engine.create_object(name);
    o.add_component<UiRect>(anchor, position, size);
    return o;
}

}  // namespace

void build_toy_scene(Engine& engine) {
    engine.begin_build();
    solid(engine, "Ground", "plane", {0.0F, 0.0F, 0.0F}, {400.0F, 1.0F, 400.0F}, {0.42F, 0.52F, 0.3F, 1.0F});
    solid(engine, "Road", "road", {0.0F, 0.0F, 40.0F}, {9.0F, 1.0F, 160.0F}, {0.3F, 0.3F, 0.32F, 1.0F});
    solid(engine, "Water", "water", {-32.0F, 0.0F, 45.0F}, {36.0F, 1.0F, 50.0F}, {0.15F, 0.38F, 0.6F, 1.0F});
    // From here to the cone, y is half the vertical scale (3.5 of 7, 0.6 of 1.2), which stands a
    // centred mesh of unit size on the ground. Change both together.
    solid(engine, "CheckPoint", "gate", {0.0F, 3.5F, 30.0F}, {11.0F, 7.0F, 1.0F}, {1.0F, 0.82F, 0.15F, 1.0F});
    solid(engine, "Fire", "fire", {9.0F, 1.2F, 24.0F}, {2.0F, 2.4F, 2.0F}, {1.0F, 0.3F, 0.05F, 1.0F});
    solid(engine, "Barrel", "cylinder", {7.0F, 0.6F, 22.0F}, {1.0F, 1.2F, 1.0F}, {0.35F, 0.4F, 0.25F, 1.0F});
    solid(engine, "Rock", "sphere", {-8.0F, 0.7F, 18.0F}, {2.0F, 1.4F, 2.0F}, {0.5F, 0.48F, 0.45F, 1.0F});
    solid(engine, "Cone", "cone", {5.2F, 0.4F, 12.0F}, {0.6F, 0.8F, 0.6F}, {0.95F, 0.45F, 0.1F, 1.0F});

    SceneObject& vehicle = engine.create_object("Vehicle");
    vehicle.set_local_position({0.0F, 1.3F, 0.0F});
    part(vehicle, "Body", "box", {0.0F, 0.1F, 0.0F}, {2.3F, 1.0F, 5.0F}, {0.33F, 0.4F, 0.22F, 1.0F});
    part(vehicle, "Cabin", "box", {0.0F, 1.0F, 1.2F}, {2.1F, 0.9F, 1.8F}, {0.38F, 0.45F, 0.27F, 1.0F});
    part(vehicle, "Windscreen", "box", {0.0F, 1.05F, 2.12F}, {1.8F, 0.6F, 0.05F}, {0.2F, 0.3F, 0.4F, 1.0F});
    auto& driver = vehicle.add_component<ToyDriver>();
    const glm::vec3 wheel_places[] = {
        {-1.25F, -0.6F, 1.7F}, {1.25F, -0.6F, 1.7F}, {-1.25F, -0.6F, -1.7F}, {1.25F, -0.6F, -1.7F}};
    int n = 0;
    for (glm::vec3 p : wheel_places) {
        SceneObject& w = part(vehicle, "Wheel" + std::to_string(++n), "wheel", p, {0.45F, 1.3F, 1.3F},
                              {0.12F, 0.12F, 0.12F, 1.0F});
        driver.wheels.emplace_back(&w);
    }

    SceneObject& camera = engine.create_object("Main Camera");
    camera.add_component<Camera>();
    camera.add_component<AudioListener>();
    auto& sfx = camera.add_component<AudioSource>();
    // Where late_update() puts the camera for a vehicle at (0, 1.3, 0) facing +z: 1.3 + 4.5 = 5.8
    // up, 11 behind. The view therefore does not jump on the first frame.
    camera.set_position({0.0F, 5.8F, -11.0F});
    camera.look_at({0.0F, 1.8F, 4.0F});
    driver.camera = &camera;
    driver.horn = &sfx;

    SceneObject& engine_sound = vehicle.create_child("EngineSound");
    auto& rumble = engine_sound.add_component<AudioSource>();
    rumble.clip = std::make_shared<const AudioClip>(AudioClip{"engine", 1.0});
    rumble.loop = true;
    SceneObject& music = engine.create_object("Background");
    auto& tune = music.add_component<AudioSource>();
    tune.clip = std::make_shared<const AudioClip>(AudioClip{"music", 8.0});
    tune.loop = true;

    ui(engine, "TimerText", {0.5F, 0.0F}, {0.0F, 16.0F}, {260.0F, 64.0F}).add_component<UiText>("01:30");
    SceneObject& cash = ui(engine, "CashText", {0.0F, 0.0F}, {24.0F, 20.0F}, {300.0F, 52.0F});
    cash.add_component<UiImage>().color = glm::vec4{0.1F, 0.12F, 0.08F, 0.6F};
    cash.add_component<UiText>("Cash 1200");
    cash.get_component<UiRect>()->text_align = 0.0F;
    cash.get_component<UiRect>()->font_size = 30.0F;

    SceneObject& button = ui(engine, "PlayButton", {0.5F, 1.0F}, {0.0F, -40.0F}, {300.0F, 90.0F});
    button.add_component<UiImage>().color = glm::vec4{0.85F, 0.55F, 0.1F, 1.0F};
    button.add_component<UiText>("PLAY");
    button.get_component<UiRect>()->font_size = 44.0F;
    // Offsets from a right or bottom anchor are negative, to bring the element inward from that
    // edge.
    SceneObject& count = ui(engine, "PressText", {1.0F, 1.0F}, {-24.0F, -40.0F}, {320.0F, 50.0F});
    auto& count_text = count.add_component<UiText>("presses: 0");
    count.get_component<UiRect>()->font_size = 26.0F;
    auto clip = std::make_shared<const AudioClip>(AudioClip{"click", 0.05});
    auto& play = button.add_component<UiButton>();
    // `clip` is shared by value and lives as long as the handler; `sfx` is a plain reference, so
    // the camera's source must outlive the button's handlers.
    play.on_pressed.emplace_back([&sfx, clip](SceneObject& pressed) {
        pressed.set_local_scale(glm::vec3{0.8F});
        sfx.play_one_shot(clip);
    });
    // Shared by the copies of the handler that UiButton makes when it runs them.
    auto presses = std::make_shared<int>(0);
    // Counts on release, so the text changes when the button is let go. The increment comes first:
    // the first release shows 1. `count_text` is a reference and must outlive the handler.
    play.on_released.emplace_back([presses, &count_text](SceneObject& pressed) {
        pressed.set_local_scale(glm::vec3{1.0F});
        count_text.text = "presses: " + std::to_string(++*presses);
    });
    engine.end_build();
    // Both sources have their clip and loop flag set above, before they start.
    rumble.play();
    tune.play();
}

}  // namespace convoy
