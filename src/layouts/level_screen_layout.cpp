#include "layouts/level_screen_layout.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/driving/car_ui_controls.h"
#include "game/driving/look_at.h"
#include "game/driving/sound_manager.h"
#include "game/driving/speedo_meter_working.h"
#include "game/driving/vehicle_controller.h"
#include "game/driving/way_point_finder.h"
#include "game/level/army_walking.h"
#include "game/level/break_joint.h"
#include "game/level/check_point_manager.h"
#include "game/level/game_controller.h"
#include "game/level/level_manager.h"
#include "game/level/my_player.h"
#include "game/level/rotate_cam.h"
#include "game/level/sphere_over_lap_detection.h"
#include "game/level/stored_progress.h"
#include "game/level/timer.h"
#include "game/level/vehicle_recovery.h"
#include "game/menus/settings_menu.h"
#include "layouts/cargo_hitch.h"
#include "layouts/chase_framing.h"
#include "layouts/content/content_loader.h"
#include "layouts/control_scheme_text.h"
#include "layouts/course_guide.h"
#include "layouts/dialog_shade.h"
#include "layouts/earnings_text.h"
#include "layouts/gate_animator.h"
#include "layouts/land/level_world.h"
#include "layouts/layout_kit.h"
#include "layouts/level_analytics.h"
#include "layouts/level_clock.h"
#include "layouts/medium_rect_clearance.h"
#include "layouts/objective_panel.h"
#include "layouts/pause_on_focus_loss.h"
#include "layouts/settings_layout.h"
#include "layouts/stand_on_ground.h"
#include "layouts/steering_wheel_control.h"
#include "layouts/touch_control_button.h"
#include "layouts/vehicle_looks.h"
#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/physics/collider.h"
#include "platform/physics/heightfield_collider.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"
#include "platform/vehicle/camera_controller.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/horn_sound.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "platform/vehicle/tyre_sound.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/vehicle_effects.h"
#include "platform/vehicle/waypoint_container.h"
#include "platform/world/minimap.h"
#include "platform/world/particle_cloud.h"
#include "platform/world/scenery_field.h"
#include "platform/world/terrain.h"

namespace convoy {

using layout::bind;
using layout::bind_released;
using layout::centred;
using layout::hidden;
using layout::make;
using layout::panel;
using layout::Place;

namespace {

constexpr glm::vec4 kOlive{0.33F, 0.40F, 0.25F, 1.0F};
constexpr glm::vec4 kConcrete{0.55F, 0.55F, 0.52F, 1.0F};
constexpr glm::vec4 kCheckpoint{0.95F, 0.75F, 0.10F, 0.8F};
constexpr glm::vec4 kFinish{0.20F, 0.90F, 0.30F, 0.6F};
constexpr glm::vec4 kGate{0.85F, 0.15F, 0.10F, 1.0F};
constexpr glm::vec4 kHurdle{0.60F, 0.42F, 0.22F, 1.0F};
constexpr glm::vec4 kBarrel{0.62F, 0.22F, 0.12F, 1.0F};
constexpr float kBeaconHeight = 90.0F;
// The computer driver's speeds: a share of the vehicle's top speed on straights, m/s^2 of
// braking planned before a bend and of sideways acceleration in it.
constexpr float kDriverShareOfTopSpeed = 0.95F;
constexpr float kDriverDeceleration = 3.0F;
constexpr float kDriverCornering = 4.0F;
constexpr float kDriverCorneringWithTrailer = 2.5F;

Place at(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size = {200.0F, 60.0F}) {
    return Place{anchor, offset, size, 28.0F};
}

void pose(SceneObject& object, glm::vec3 position, glm::vec3 rotation_degrees) {
    object.set_position(position);
    object.set_rotation(content_rotation(rotation_degrees));
}

// A visible shape of `size` on `object`, drawn by a child so that the object's own scale
// (which colliders ignore) stays 1.
void shape(SceneObject& object, const std::string& mesh, glm::vec3 size, glm::vec4 colour) {
    SceneObject& mesh_object = object.create_child("Mesh");
    mesh_object.set_local_scale(size);
    mesh_object.add_component<Renderer>(mesh, colour);
}

// A box of the content under `parent`: posed, with a collider (solid or trigger) and a mesh.
SceneObject& box(SceneObject& parent, const std::string& name, const ContentBox& b, bool trigger,
                 const std::string& mesh, glm::vec4 colour) {
    // The size goes to the collider and to the mesh child, not to this object's scale, so children
    // added later, such as a checkpoint's beacon, are not stretched by it.
    SceneObject& o = parent.create_child(name);
    pose(o, b.position, b.rotation);
    o.add_component<BoxCollider>(b.size, trigger);
    shape(o, mesh, b.size, colour);
    return o;
}

// Lays out one level as an inactive child of `holder`, without its land. build_land has to run on
// the same root before the level is played, or the vehicles would have no ground collider to stand
// on.
void build_level(SceneObject& holder, const LevelContent& level) {
    SceneObject& root = holder.create_child("Level" + std::to_string(level.level));
    root.set_active(false);

    SceneObject& start = root.create_child("carPosition");
    pose(start, level.start.position, level.start.rotation);
    SceneObject& intro = root.create_child("IntroViewpoint");
    intro.set_tag("startCam");
    pose(intro, level.intro_camera.position, level.intro_camera.rotation);

    SceneObject& course = root.create_child("checkPoints");
    for (std::size_t i = 0; i < level.checkpoints.size(); ++i) {
        SceneObject& zone = box(course, "checkPoint" + std::to_string(i + 1), level.checkpoints[i], true,
                                "gate", kCheckpoint);
        zone.set_tag("checkPoint");
        // A tall column of light over the gate, seen from afar while it is the next one.
        SceneObject& beacon = zone.create_child("Beacon");
        // The zone's origin is the middle of its box, so the column goes down by half the box and
        // up by half its own height to stand on the box's bottom. For a box 6 high this gives -3 +
        // 45 = 42, and the column reaches from -3 to 87.
        beacon.set_local_position({0.0F, -level.checkpoints[i].size.y * 0.5F + kBeaconHeight * 0.5F, 0.0F});
        beacon.set_local_scale({2.4F, kBeaconHeight, 2.4F});
        beacon.add_component<Renderer>("beacon", glm::vec4(1.0F, 0.72F, 0.12F, 0.5F));
        beacon.add_component<BeaconPulse>();
        // Only the first checkpoint is out; the course reveals each next one.
        zone.set_active(i == 0);
    }

    SceneObject& route = root.create_child("Waypoints Container");
    for (std::size_t i = 0; i < level.waypoints.size(); ++i) {
        route.create_child("Waypoint" + std::to_string(i)).set_position(level.waypoints[i]);
    }
    // Added once the waypoints exist as children; their order, taken from the content, is the
    // order of the route.
    route.add_component<WaypointContainer>();

    for (std::size_t i = 0; i < level.water.size(); ++i) {
        box(root, "Water" + std::to_string(i), level.water[i], true, "water", {0.15F, 0.35F, 0.55F, 0.85F})
            .set_tag("water");
    }
    for (std::size_t i = 0; i < level.barriers.size(); ++i) {
        const BarrierContent& b = level.barriers[i];
        // The zone is a trigger without a mesh, which vehicles pass through, and the gate under it
        // is the solid part that is drawn. The zone is posed before its gate is placed, because
        // moving it afterwards would carry the gate along.
        SceneObject& zone = root.create_child("Barrier" + std::to_string(i));
        pose(zone, b.zone.position, b.zone.rotation);
        zone.set_tag("barrier");
        zone.add_component<BoxCollider>(b.zone.size, true);
        // The gate is the zone's first child.
        SceneObject& gate = zone.create_child("Gate");
        pose(gate, b.gate.position, b.gate.rotation);
        gate.add_component<BoxCollider>(b.gate.size);
        // GateAnimator follows the flags of its own gate, so both components belong on this
        // object.
        gate.add_component<AnimationFlags>();
        gate.add_component<GateAnimator>();
        shape(gate, "box", b.gate.size, kGate);
    }
    for (std::size_t i = 0; i < level.finish.size(); ++i) {
        box(root, "Finish" + std::to_string(i), level.finish[i], true, "gate", kFinish).set_tag("Finish");
    }
    for (std::size_t i = 0; i < level.hurdles.size(); ++i) {
        // Even indices give crates and odd ones barrels: hurdles 0 and 2 are crates, 1 and 3
        // barrels. The mesh and the colour test the index separately, so a change to one needs the
        // same change to the other.
        SceneObject& hurdle = box(root, "Hurdle" + std::to_string(i), level.hurdles[i], false,
                                  i % 2 == 0 ? "crate" : "barrel", i % 2 == 0 ? kHurdle : kBarrel);
        hurdle.set_tag("hurdle");
        // This layer is the one in the mask of the vehicles' sphereOverLapDetection; a hurdle left
        // on another layer would not be matched by it.
        hurdle.set_layer(kHurdleLayer);
    }

    SceneObject& soldiers = root.create_child("armyMan");
    soldiers.set_position(level.soldiers.position);
    for (int i = 0; i < level.soldiers.count; ++i) {
        SceneObject& soldier = soldiers.create_child("Soldier" + std::to_string(i));
        // Rows of five, 1.2 apart: soldier 7 is in column 2 of row 1, at x 2.4 and z 1.2. The
        // height of 0.9 is half of the 1.8 that a soldier measures, which puts the feet at the
        // level of the group's origin.
        soldier.set_local_position(
            {static_cast<float>(i % 5) * 1.2F, 0.9F, static_cast<float>(i / 5) * 1.2F});
        soldier.set_local_scale({0.5F, 1.8F, 0.5F});
        soldier.add_component<Renderer>("cylinder", kOlive);
    }
    soldiers.add_component<ArmyWalking>();
    SceneObject& target = root.create_child("armyTarget");
    target.set_tag("armyTarget");
    target.set_position(level.soldiers.target);
}

// The land of a level (its last children): ground, road and scenery made from the level's
// world; the ground is also what the vehicles stand on.
void build_land(SceneObject& root, const LevelContent& level) {
    const LevelWorld world = build_level_world(level);
    // The name matters: prepare_level takes a child called "Scenery" as the sign that a level
    // already has its land, so a renamed object would lead to a second ground and a second set of
    // colliders.
    SceneObject& scenery = root.create_child("Scenery");
    SceneObject& ground = scenery.create_child("Ground");
    auto& terrain = ground.add_component<Terrain>();
    // The drawn terrain and the collider below get the same heights, so that wheels touch the
    // ground where it is seen. Changing one source without the other would make vehicles float or
    // sink.
    terrain.heightfield = world.ground;
    terrain.bare = world.bare;
    terrain.look = world.look;
    terrain.road = world.road;
    terrain.road_width = kRoadWidth;
    terrain.road_surface = world.road_surface;
    ground.add_component<HeightfieldCollider>(world.ground);
    scenery.create_child("Props").add_component<SceneryField>().items = world.scenery;
    // What of the scenery stands in the way: static blocks on one object.
    SceneObject& solids = scenery.create_child("PropSolids");
    for (const ScenerySolid& solid : scenery_solids(world.scenery)) {
        // The blocks share one object, so each is put in its place by its collider's centre and
        // not by moving the object. They have no mesh of their own, as SceneryField draws the
        // props.
        solids.add_component<BoxCollider>(solid.size).center = solid.centre;
    }
    for (std::size_t i = 0; i < level.ramps.size(); ++i) {
        // Ramps and walls hang under the scenery and not under the level's root, so they come with
        // the land and are absent from a level whose land has not been made.
        box(scenery, "Ramp" + std::to_string(i), level.ramps[i], false, "ramp", kConcrete);
    }
    for (std::size_t i = 0; i < level.walls.size(); ++i) {
        box(scenery, "Wall" + std::to_string(i), level.walls[i], false, "block", kConcrete);
    }
}

// Height of a vehicle's origin above the ground when its wheels stand on it.
float ride_height(const VehicleSettings& s) {
    // The origin is the middle of the body, so half the body's height, the suspension at rest
    // length and one wheel radius lie below it. A body 2.4 high with 0.4 of suspension and wheels
    // of 0.5 gives 1.2 + 0.4 + 0.5 = 2.1.
    return s.size.y * 0.5F + s.suspension_rest_length + s.wheel_radius;
}

// What the vehicles need from the screen, collected so that build_vehicle takes one argument. The
// pointers do not own anything, and the vehicles made from one LevelHud share the same
// instruments. It is filled by position, so the order of the fields has to match the list in
// build_level_screen.
struct LevelHud {
    GameController* gc = nullptr;
    SoundManager* sound = nullptr;
    AnimationFlags* cash_anim = nullptr;
    UiImage* needle = nullptr;
    UiText* speed = nullptr;
    SceneObject* arrow = nullptr;
    UiText* distance = nullptr;
    Minimap* map = nullptr;
    SceneObject* flash = nullptr;
    ParticleCloud* effects = nullptr;
};

SceneObject& build_vehicle(Engine& e, const VehicleContent& v, const LevelHud& hud) {
    SceneObject& vehicle = e.create_object(v.name);
    vehicle.set_tag("Vehicle");
    vehicle.set_active(false);
    const VehicleSettings settings = vehicle_settings_of(v);
    // The objective's OK hands the vehicle to the player (GameController).
    vehicle.add_component<VehicleBody>(settings).player_controlled = false;
    vehicle.add_component<StandOnGround>().lift = ride_height(settings);
    auto& course = vehicle.add_component<CheckPointManager>();
    course.sound = hud.sound;
    course.textAnim = hud.cash_anim;
    vehicle.add_component<MyPlayer>().gc = hud.gc;
    auto& speedo = vehicle.add_component<SpeedoMeterWorking>();
    speedo.needleSprite = hud.needle;
    speedo.sppedText = hud.speed;
    auto& watcher = vehicle.add_component<sphereOverLapDetection>();
    watcher.radius = 20.0F;
    watcher.mask = 1U << kHurdleLayer;
    auto& driver = vehicle.add_component<ComputerDriver>();
    // As fast as the vehicle goes where the road allows; a trailer on its hitch asks for
    // gentler bends.
    driver.cruise_speed = kDriverShareOfTopSpeed * v.top_speed;
    driver.planned_deceleration = kDriverDeceleration;
    driver.cornering_acceleration = v.trailer ? kDriverCorneringWithTrailer : kDriverCornering;
    driver.set_enabled(false);
    vehicle.add_component<WayPointFinder>();
    auto& stirred = vehicle.add_component<VehicleEffects>();
    stirred.cloud = hud.effects;
    stirred.exhaust = exhaust_tip(v.model, settings);
    auto& guide = vehicle.add_component<CourseGuide>();
    guide.arrow = hud.arrow;
    guide.distance = hud.distance;
    guide.map = hud.map;
    guide.flash = hud.flash;

    // Child 0 is the body that is drawn, child 1 the point the driving camera follows.
    dress_vehicle(vehicle, v.model, v.paint, settings);
    SceneObject& follow = vehicle.create_child("CameraTarget");
    follow.set_local_position({0.0F, v.size.y * 0.5F, 0.0F});
    SceneObject& pointer = vehicle.create_child("Pointer");
    pointer.set_local_position({0.0F, v.size.y * 0.5F + 1.5F, 0.0F});
    pointer.set_local_scale({0.6F, 0.6F, 1.4F});
    pointer.add_component<Renderer>("cone", kCheckpoint);
    pointer.add_component<LookAt>();

    // The vehicle's own sounds, each on a source of its own: its running engine (idling and
    // revving crossfaded, in its own voice), its air horn while the horn control is held, and
    // its tyres on the ground.
    vehicle.add_component<AudioSource>();
    auto looping = [&vehicle](const char* name, const std::string& clip) {
        auto& source = vehicle.create_child(name).add_component<AudioSource>();
        source.clip = std::make_shared<const AudioClip>(AudioClip{clip, 1.0});
        source.loop = true;
        return &source;
    };
    const std::string& voice = v.engine_voice;
    auto& engine_sound = vehicle.add_component<EngineSound>();
    engine_sound.idle_source = looping("EngineIdle", "engine idling " + voice);
    engine_sound.revving_source = looping("EngineRevving", "engine revving " + voice);
    vehicle.add_component<HornSound>().source = looping("Horn", "air horn loop");
    vehicle.add_component<TyreSound>().source = looping("Tyres", "tyres gravel");
    return vehicle;
}

// The trailer is painted as its truck.
void build_cargo(Engine& e, SceneObject& truck, const TrailerContent& t, glm::vec3 paint,
                 ParticleCloud& effects) {
    SceneObject& trailer = e.create_object("cargoTrailer");
    trailer.set_active(false);
    auto& body = trailer.add_component<VehicleBody>(trailer_settings_of(t));
    body.player_controlled = false;
    auto& watcher = trailer.add_component<BreakJoint>();
    dress_vehicle(trailer, VehicleLook::kCargoTrailer, paint, trailer_settings_of(t)).set_tag("burnBodyAI");
    for (const char* name : {"Fire1", "Fire2"}) {
        SceneObject& fire = hidden(trailer.create_child(name));
        fire.set_local_position({0.0F, t.size.y * 0.5F + 1.0F, name[4] == '1' ? 2.0F : -2.0F});
        fire.set_local_scale({2.0F, 2.5F, 2.0F});
        fire.add_component<Renderer>("fire", glm::vec4(1.0F, 0.5F, 0.1F, 1.0F));
    }
    watcher.fir1 = trailer.find_child("Fire1");
    watcher.fire2 = trailer.find_child("Fire2");
    auto& smoke = trailer.add_component<VehicleEffects>();
    smoke.cloud = &effects;
    smoke.has_exhaust = false;
    smoke.fires = {watcher.fir1, watcher.fire2};
    if (SceneObject* cab = truck.find_child("Body")) {
        cab->set_tag("burnBody");
    }
    auto& hitch = truck.add_component<CargoHitch>();
    hitch.trailer = &trailer;
    hitch.break_force = t.break_force;
}

// A dialog button calling an operation of the level controller; with `forward` the focus
// opens on it when its dialog does.
void controller_button(Engine& e, SceneObject& dialog, GameController& gc, const std::string& name,
                       const Place& where, const std::string& label, void (GameController::*op)(),
                       bool forward = false) {
    bind(make(e, &dialog, name, where, label), gc, op).forward = forward;
}

// The on-screen driving controls and the pause button take no keyboard or pad focus: while
// the level is driven the keys and the pad drive (and the back key or Start pause).
void leave_out_of_focus(SceneObject& object) {
    if (auto* button = object.get_component<UiButton>()) {
        button->focusable = false;
    }
    for (const auto& child : object.children()) {
        leave_out_of_focus(*child);
    }
}

void build_controls(Engine& e, GameController& gc) {
    // The schemes' restart buttons sit under the cash, clear of a banner at the top centre.
    const Place kRestartPlace = at({0.0F, 0.0F}, {20.0F, 90.0F}, {220.0F, 56.0F});
    SceneObject& controls = e.create_object("controls");
    SceneObject& bridge = e.create_object("CarUiControls");
    auto& car = bridge.add_component<CarUiControls>();
    auto& pedals = bridge.add_component<VehicleController>();
    // The bridges' handlers drive nothing: the buttons drive through the vehicle package's
    // own on-screen controls, which the player's vehicle reads while the panel is shown.
    auto& touch = controls.add_component<TouchDrivingControls>();
    auto drives = [&touch](UiButton& button, TouchControlButton::Control control) {
        auto& hold = button.object().add_component<TouchControlButton>();
        hold.touch = &touch;
        hold.control = control;
    };
    using Control = TouchControlButton::Control;

    // Scheme 0: arrow buttons.
    SceneObject& arrows = hidden(controls.create_child("ButtonControls"));
    struct ArrowButton {
        const char* name;
        const char* label;
        glm::vec2 offset;
        void (CarUiControls::*down)();
        void (CarUiControls::*up)();
        Control control;
    };
    const std::array<ArrowButton, 5> arrow_buttons{{
        {"accelButton",
         "Gas",
         {-40.0F, -40.0F},
         &CarUiControls::accelButtonDown,
         &CarUiControls::accelButtonUp,
         Control::kGas},
        {"reverseButton",
         "Brake",
         {-200.0F, -40.0F},
         &CarUiControls::reverseButtonDown,
         &CarUiControls::reverseButtonUp,
         Control::kBrake},
        {"LeftTrunButton",
         "<",
         {40.0F, -40.0F},
         &CarUiControls::LeftTrunButtonDown,
         &CarUiControls::LeftTrunButtonUp,
         Control::kLeft},
        {"RigtTrunButton",
         ">",
         {200.0F, -40.0F},
         &CarUiControls::RigtTrunButtonDown,
         &CarUiControls::RigtTrunButtonUp,
         Control::kRight},
        {"handBrake",
         "Handbrake",
         {-360.0F, -40.0F},
         &CarUiControls::handBrakeDown,
         &CarUiControls::handBrakeUp,
         Control::kHandbrake},
    }};
    for (const auto& [name, label, offset, down, up, control] : arrow_buttons) {
        const bool left = offset.x > 0.0F;
        auto& button =
            bind(make(e, &arrows, name, at({left ? 0.0F : 1.0F, 1.0F}, offset, {140.0F, 110.0F}), label), car,
                 down);
        drives(bind_released(button, car, up), control);
    }
    bind(make(e, &arrows, "restartlevel", kRestartPlace, "Restart"), car, &CarUiControls::restartlevel);

    // Scheme 1: the steering wheel with pedals.
    SceneObject& wheel = hidden(controls.create_child("SteeringWheelControls"));
    SceneObject& steering_wheel =
        make(e, &wheel, "SteeringWheel", at({0.0F, 1.0F}, {40.0F, -40.0F}, {240.0F, 240.0F}), "");
    steering_wheel.add_component<UiImage>("steering_wheel");
    steering_wheel.add_component<UiButton>();
    steering_wheel.add_component<SteeringWheelControl>().touch = &touch;
    drives(bind_released(bind(make(e, &wheel, "RacePressed",
                                   at({1.0F, 1.0F}, {-40.0F, -40.0F}, {140.0F, 160.0F}), "Gas"),
                              pedals, &VehicleController::RacePressed),
                         pedals, &VehicleController::RaceRelease),
           Control::kGas);
    drives(bind_released(bind(make(e, &wheel, "BreakPressed",
                                   at({1.0F, 1.0F}, {-200.0F, -40.0F}, {140.0F, 120.0F}), "Brake"),
                              pedals, &VehicleController::BreakPressed),
                         pedals, &VehicleController::BreakReleased),
           Control::kBrake);
    bind(make(e, &wheel, "Restart", kRestartPlace, "Next vehicle"), pedals, &VehicleController::Restart);

    // Scheme 2: tilt, with only the brake on screen.
    SceneObject& tilt = hidden(controls.create_child("TiltControls"));
    drives(
        bind(make(e, &tilt, "handBrakeTilt", at({1.0F, 1.0F}, {-40.0F, -40.0F}, {160.0F, 120.0F}), "Brake"),
             car, &CarUiControls::handBrakeDown),
        Control::kBrake);

    gc.controlsArray = {Ref<SceneObject>(&arrows), Ref<SceneObject>(&wheel), Ref<SceneObject>(&tilt)};
    // The horn, with every scheme: above the left-hand controls.
    if (SoundManager* sound = gc.sound_manager.get()) {
        bind(make(e, &controls, "HornButton", at({0.0F, 1.0F}, {40.0F, -300.0F}, {130.0F, 60.0F}), "Horn"),
             *sound, &SoundManager::playHornSound);
    }
    controller_button(e, controls, gc, "pauseButtonPress", at({1.0F, 0.0F}, {-20.0F, 20.0F}, {120.0F, 60.0F}),
                      "Pause", &GameController::pauseButtonPress);
    leave_out_of_focus(controls);
}

// The recover action: shown beside the pause button only while the vehicle is stuck.
void build_recovery(Engine& e) {
    auto& recovery = e.create_object("VehicleRecovery").add_component<VehicleRecovery>();
    recovery.road_half_width = kRoadWidth * 0.5F;
    SceneObject& button = hidden(
        make(e, nullptr, "RecoverButton", at({1.0F, 0.0F}, {-160.0F, 20.0F}, {150.0F, 60.0F}), "Recover"));
    Ref<VehicleRecovery> ref(&recovery);
    button.add_component<UiButton>().bind_pressed([ref] {
        if (VehicleRecovery* r = ref.get()) {
            r->recover();
        }
    });
    recovery.recoverButton = &button;
}

}  // namespace

void build_level_screen(Engine& e, const GameContent& content) {
    // The level's march: one of two, by the level to be played.
    const bool odd_level = e.prefs().get_int(progress::kLevelNo, 1) % 2 != 0;
    SoundManager& sound =
        layout::sound_manager(e, false, odd_level ? "level music march a" : "level music march b");
    // The settings overlay's menu comes before the controller, so that while it is open it
    // answers the back key before the controller's pause and resume see it.
    auto& settings = e.create_object("SettingsMenu").add_component<SettingsMenu>();
    settings.sound = &sound;

    SceneObject& controller = e.create_object("GameController");
    auto& gc = controller.add_component<GameController>();
    controller.add_component<LevelClock>();
    controller.add_component<LevelAnalytics>().controller = &gc;
    gc.sound_manager = &sound;
    gc.last_level = static_cast<int>(content.levels.size()) - 1;

    SceneObject& canvas = e.create_object("Canvas");
    auto& canvas_flags = canvas.add_component<AnimationFlags>();
    gc.canvasAnimator = &canvas_flags;

    // The instruments.
    make(e, nullptr, "CashLabel", at({0.0F, 0.0F}, {20.0F, 20.0F}, {90.0F, 56.0F}), "Cash");
    SceneObject& cash =
        make(e, nullptr, "CashValue", at({0.0F, 0.0F}, {110.0F, 20.0F}, {150.0F, 56.0F}), "0");
    gc.cashValue = cash.get_component<UiText>();
    auto& cash_anim = cash.add_component<AnimationFlags>();
    SceneObject& time_text =
        make(e, nullptr, "TimeText", at({0.5F, 0.0F}, {0.0F, 70.0F}, {200.0F, 56.0F}), "");
    time_text.add_component<UiText>();
    // The dial sits above the right-hand pedals, clear of every control scheme's buttons.
    SceneObject& speedometer = panel(e.create_object("Speedometer"),
                                     at({1.0F, 1.0F}, {-40.0F, -215.0F}, {170.0F, 170.0F}), "speedometer");
    SceneObject& needle = panel(speedometer.create_child("SpeedNeedle"),
                                at({1.0F, 1.0F}, {-40.0F, -215.0F}, {170.0F, 170.0F}), "needle");
    SceneObject& speed_text =
        make(e, &speedometer, "SpeedText", at({1.0F, 1.0F}, {-85.0F, -240.0F}, {80.0F, 40.0F}), "0");
    SceneObject& speed_unit =
        make(e, &speedometer, "SpeedUnit", at({1.0F, 1.0F}, {-85.0F, -212.0F}, {80.0F, 28.0F}), "km/h");
    speed_unit.get_component<UiRect>()->font_size = 20.0F;

    // The way to the next checkpoint: an arrow with the distance under the timer, and a map
    // of the course on the right, between the pause button and the speedometer.
    SceneObject& arrow =
        panel(e.create_object("CheckpointArrow"), at({0.5F, 0.0F}, {0.0F, 128.0F}, {64.0F, 64.0F}), "arrow");
    SceneObject& distance =
        make(e, nullptr, "CheckpointDistance", at({0.5F, 0.0F}, {0.0F, 192.0F}, {160.0F, 40.0F}), "");
    distance.add_component<UiText>();
    distance.get_component<UiRect>()->font_size = 26.0F;
    SceneObject& map =
        panel(e.create_object("Minimap"), at({1.0F, 0.0F}, {-20.0F, 96.0F}, {230.0F, 230.0F}), "minimap");
    auto& minimap = map.add_component<Minimap>();
    // Dust, smoke and spray of the vehicles, drawn among the scene's translucent things.
    auto& effects = e.create_object("Effects").add_component<ParticleCloud>();
    SceneObject& flash = hidden(e.create_object("PickupFlash"));
    flash.add_component<Renderer>("glow", glm::vec4(1.0F, 0.85F, 0.35F, 0.8F));

    build_controls(e, gc);
    build_recovery(e);

    SceneObject& timer_holder = e.create_object("Timer");
    auto& timer = timer_holder.add_component<Timer>();
    timer.LevelTime.assign(kLevelTimeMinutes.begin(), kLevelTimeMinutes.end());
    timer.time = &time_text;
    timer.controls = e.find("controls");

    // The levels, then the vehicles that the level setup places on them.
    SceneObject& levels = e.create_object("LevelManager");
    auto& manager = levels.add_component<LevelManager>();
    // Only the stored level is played on this screen, so only its land (the costly part of a
    // level) is made now; another level's is made should it be switched on instead.
    const int stored_level = e.prefs().get_int(progress::kLevelNo);
    for (std::size_t i = 0; i < content.levels.size(); ++i) {
        build_level(levels, content.levels[i]);
        SceneObject& level = *levels.child(levels.child_count() - 1);
        if (static_cast<int>(i) == stored_level) {
            build_land(level, content.levels[i]);
        }
        manager.levels.emplace_back(&level);
    }
    manager.prepare_level =
        [holder = Ref<SceneObject>(&levels),
         contents = std::make_shared<const std::vector<LevelContent>>(content.levels)](SceneObject& level) {
            SceneObject* parent = holder.get();
            if (parent == nullptr || level.find_child("Scenery") != nullptr) {
                return;
            }
            for (std::size_t i = 0; i < parent->child_count() && i < contents->size(); ++i) {
                if (parent->child(i) == &level) {
                    build_land(level, (*contents)[i]);
                    return;
                }
            }
        };
    const LevelHud hud{&gc,
                       &sound,
                       &cash_anim,
                       needle.get_component<UiImage>(),
                       speed_text.get_component<UiText>(),
                       &arrow,
                       distance.get_component<UiText>(),
                       &minimap,
                       &flash,
                       &effects};
    for (const VehicleContent& v : content.vehicles) {
        SceneObject& vehicle = build_vehicle(e, v, hud);
        manager.activeVehicle.emplace_back(&vehicle);
        gc.objectives.push_back(VehicleObjective{Ref<SceneObject>(&vehicle), v.objective});
        if (v.trailer) {
            build_cargo(e, vehicle, *v.trailer, v.paint, effects);
        }
    }

    // The driving camera: the intro circles the vehicle, then the camera controller follows it.
    // It stands at the stored level's intro viewpoint from the first frame, where the intro
    // moves it a moment in, so that the level's first frames show what the intro does.
    SceneObject& camera = e.create_object("DrivingCamera");
    if (const int stored = e.prefs().get_int(progress::kLevelNo);
        stored >= 0 && static_cast<std::size_t>(stored) < content.levels.size()) {
        pose(camera, content.levels[static_cast<std::size_t>(stored)].intro_camera.position,
             content.levels[static_cast<std::size_t>(stored)].intro_camera.rotation);
    }
    camera.add_component<Camera>();
    camera.add_component<AudioListener>();
    manager.rc_cam = &camera.add_component<DrivingCamera>();
    camera.add_component<CameraController>().set_enabled(false);
    camera.add_component<ChaseFraming>();
    auto& intro = camera.add_component<rotateCam>();
    intro.canvasAnimator = &canvas_flags;

    // Dialogs go over the instruments, so they come last, over the shade that dims the
    // screen while one of them is up (a rectangle larger than any window).
    DialogShade& shading = add_dialog_shade(e);
    SceneObject& objective = hidden(panel(e.create_object("ObjectiveDialogue"), centred(0, 0, 760, 320)));
    gc.obj_text =
        &make(e, &objective, "ObjectiveText", centred(0, -60, 700, 120), "").add_component<UiText>();
    controller_button(e, objective, gc, "okButtonObjectiveDialogue", centred(0, 100, 200, 64), "OK",
                      &GameController::okButtonObjectiveDialogue, true);
    intro.objectiveDialogue = &objective;
    auto& objective_panel = canvas.add_component<ObjectivePanel>();
    objective_panel.canvas = &canvas_flags;
    objective_panel.panel = &objective;
    objective_panel.controller = &gc;

    // The win dialog stands above the middle, so that the rate-us dialog (every second win)
    // fits under it; its three buttons keep a gap between them.
    SceneObject& win = hidden(panel(e.create_object("LevelCompleteDialog"), centred(0, -85, 760, 330)));
    make(e, &win, "LevelCompleteText", centred(0, -195, 600, 70), "Level complete");
    controller.add_component<EarningsText>().text =
        &make(e, &win, "EarningsText", centred(0, -125, 600, 50), "").add_component<UiText>();
    controller_button(e, win, gc, "LevelCompleteRestartButton", centred(-240, -20, 200, 64), "Replay",
                      &GameController::LevelCompleteRestartButton);
    controller_button(e, win, gc, "menuButton", centred(0, -20, 200, 64), "Menu",
                      &GameController::menuButton);
    controller_button(e, win, gc, "nextButton", centred(240, -20, 200, 64), "Next",
                      &GameController::nextButton, true);
    gc.game_win_dialogue = &win;

    SceneObject& fail = hidden(panel(e.create_object("LevelFailDialog"), centred(0, 0, 700, 360)));
    make(e, &fail, "LevelFailText", centred(0, -100, 600, 70), "Level failed");
    gc.failReasonText =
        &make(e, &fail, "LevelFailReason", centred(0, -30, 600, 50), "").add_component<UiText>();
    controller_button(e, fail, gc, "restartButton", centred(-150, 80), "Restart",
                      &GameController::restartButton, true);
    controller_button(e, fail, gc, "menuButton", centred(150, 80), "Menu", &GameController::menuButton);
    gc.game_fail_dialogue = &fail;

    SceneObject& pause = hidden(panel(e.create_object("PauseDialog"), centred(0, 0, 760, 420)));
    make(e, &pause, "PauseText", centred(0, -150, 600, 60), "Paused");
    auto& scheme_text = controller.add_component<ControlSchemeText>();
    scheme_text.controller = &gc;
    scheme_text.text =
        &make(e, &pause, "ControlSchemeText", centred(0, 70, 600, 40), "").add_component<UiText>();
    controller_button(e, pause, gc, "resumeButton", centred(-250, 0), "Resume", &GameController::resumeButton,
                      true);
    controller_button(e, pause, gc, "restartButton", centred(0, 0), "Restart",
                      &GameController::restartButton);
    controller_button(e, pause, gc, "menuButton", centred(250, 0), "Menu", &GameController::menuButton);
    Ref<GameController> ref(&gc);
    for (int scheme = 0; scheme < 3; ++scheme) {
        static constexpr std::array<const char*, 3> kLabels{"Buttons", "Wheel", "Tilt"};
        make(e, &pause, "activeControl" + std::to_string(scheme),
             centred(-250.0F + 250.0F * static_cast<float>(scheme), 120),
             kLabels[static_cast<std::size_t>(scheme)])
            .add_component<UiButton>()
            .bind_pressed([ref, scheme] {
                if (GameController* g = ref.get()) {
                    g->activeControl(scheme);
                }
            });
    }
    gc.pauseDialogue = &pause;

    SceneObject& rate = hidden(panel(e.create_object("RateUsDialoge"), centred(0, 200, 700, 180)));
    make(e, &rate, "RateUsText", centred(0, 150, 600, 50), "Enjoying the convoy?");
    controller_button(e, rate, gc, "RateusLikeIt", centred(-150, 230), "Rate us",
                      &GameController::RateusLikeIt);
    controller_button(e, rate, gc, "RateUsNotNow", centred(150, 230), "Not now",
                      &GameController::RateUsNotNow);
    gc.RateUsDialoge = &rate;

    // The settings, over the pause dialog; leaving them shows the pause dialog again.
    SceneObject& settings_panel = hidden(e.create_object("SettingsPanel"));
    build_settings_panel(e, settings, settings_panel);
    settings.overlay = &settings_panel;
    // On an object of its own: it watches the panel while the panel is hidden too.
    auto& clearance = e.create_object("MediumRectClearance").add_component<MediumRectClearance>();
    clearance.panel = &settings_panel;
    clearance.under = &pause;
    settings.onControlScheme = [ref](int scheme) {
        if (GameController* g = ref.get()) {
            g->activeControl(scheme);
        }
    };
    Ref<SettingsMenu> settings_ref(&settings);
    make(e, &pause, "openSettings", centred(0, -75, 240, 56), "Settings")
        .add_component<UiButton>()
        .bind_pressed([settings_ref] {
            if (SettingsMenu* m = settings_ref.get()) {
                m->open();
            }
        });
    if (SceneObject* pause_button = e.find("pauseButtonPress")) {
        canvas.add_component<PauseOnFocusLoss>().pauseButton = pause_button->get_component<UiButton>();
    }
    shading.dialogs = {Ref<SceneObject>(&win), Ref<SceneObject>(&fail), Ref<SceneObject>(&pause),
                       Ref<SceneObject>(&rate), Ref<SceneObject>(&settings_panel)};
}

}  // namespace convoy
