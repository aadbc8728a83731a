#include "layouts/game_screens.h"

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "ads/mediation/ads_manager.h"
#include "game/level/break_joint.h"
#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "layouts/game_services.h"
#include "platform/engine/audio.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/horn_sound.h"
#include "platform/vehicle/tyre_sound.h"
#include "platform/vehicle/vehicle_body.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

std::shared_ptr<GameSetup> install_game(TestEngine& t) {
    return testing::install_shipped_game(t);
}

TEST(GameScreens, StartUpPlacesEveryListenerBeforeTheAdLayerAndAsksForConsentOnAFirstLaunch) {
    TestEngine t;
    install_game(t);
    EXPECT_EQ(t->screens().size(), 8);
    ASSERT_TRUE(t->load_screen_now(0));
    SceneObject* holder = t->find("Adsmanager");
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(t->survives_loads(*holder));
    // The listeners are the first children, so they wake before the ad layer's own hooks.
    for (const char* name : {"AdmobEvent", "UnityAdsEventListener", "ApplovinCustomEvents", "ChartboostEvent",
                             "AdcolonyCallbackEvents"}) {
        EXPECT_NE(holder->find_child(name), nullptr) << name;
    }
    EXPECT_NE(holder->get_component<AdsManager>(), nullptr);
    t.step_frames(2);
    EXPECT_TRUE(t->find("GDPRDialoge") != nullptr);
    EXPECT_TRUE(t.press("GDPRAgree"));
    EXPECT_EQ(t.prefs().get_int("GDPRPolicy"), 1);
    t.step_seconds(3.5);
    EXPECT_EQ(t->screens().current(), 1);
    EXPECT_NE(t->find("Adsmanager"), nullptr);
}

// A screen loaded without the start-up screen before it (a test, a tool) still finds the
// configured ad layer with its listeners through the template, which starts the networks
// with the stored consent and then leaves the screen where it is.
TEST(GameScreens, TheAdLayerTemplateCarriesTheConfigurationAndTheListenersAndStaysOnTheScreen) {
    TestEngine t;
    auto setup = install_game(t);
    t.prefs().set_int("GDPRPolicy", 1);
    ASSERT_TRUE(t->load_screen_now(3));
    AdsManager* ads = AdsManager::instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->AdmobBanner_Id, setup->config.ads_manager.at("AdmobBanner_Id").get<std::string>());
    EXPECT_FALSE(ads->AdmobBanner_Id.empty());
    for (const char* name : {"AdmobEvent", "UnityAdsEventListener", "ApplovinCustomEvents", "ChartboostEvent",
                             "AdcolonyCallbackEvents"}) {
        EXPECT_NE(ads->object().find_child(name), nullptr) << name;
    }
    t.step_seconds(8);
    EXPECT_EQ(t->screens().current(), 3);
}

TEST(GameScreens, LevelScreenHoldsEveryLevelAndVehicleOfTheContentAsTheLevelSetupExpects) {
    TestEngine t;
    auto setup = install_game(t);
    t.prefs().set_int("levelno", 4);
    t.prefs().set_int("vehicle", 4);
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_frames(2);
    SceneObject* manager = t->find("LevelManager");
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->child_count(), setup->content.levels.size());
    for (std::size_t k = 0; k < manager->child_count(); ++k) {
        SceneObject* level = manager->child(k);
        EXPECT_EQ(level->active_self(), k == 4) << k;
        SceneObject* course = level->find_child("checkPoints");
        ASSERT_NE(course, nullptr);
        ASSERT_EQ(course->child_count(), setup->content.levels[k].checkpoints.size());
        for (std::size_t i = 0; i < course->child_count(); ++i) {
            EXPECT_EQ(course->child(i)->tag(), "checkPoint");
            EXPECT_EQ(course->child(i)->active_self(), i == 0);
        }
        EXPECT_NE(level->find_child("carPosition"), nullptr);
        EXPECT_NE(level->find_child("Waypoints Container"), nullptr);
        EXPECT_NE(level->find_child("armyMan"), nullptr);
    }
    // The stored vehicle (the cargo truck) is out, with its trailer hitched and the two
    // burn bodies the cargo watcher blackens.
    SceneObject* vehicle = t->find_with_tag("Vehicle");
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->name(), "newtruckTralier");
    SceneObject* trailer = t->find("cargoTrailer");
    ASSERT_NE(trailer, nullptr);
    EXPECT_NE(trailer->get_component<BreakJoint>(), nullptr);
    EXPECT_NE(t->find_with_tag("burnBody"), nullptr);
    EXPECT_NE(t->find_with_tag("burnBodyAI"), nullptr);
    EXPECT_EQ(t->find_all_with_tag("Vehicle").size(), 1U);
    // The intro hides the driving controls; the controller shows the stored control scheme.
    EXPECT_EQ(t->find("controls"), nullptr);
    ASSERT_NE(find_game_controller(t.engine()), nullptr);
    // The first frames, before the intro places its camera, are seen from where it starts.
    SceneObject* camera = t->find("DrivingCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_LT(glm::distance(camera->position(), setup->content.levels[4].intro_camera.position), 0.5F);
}

// The level screen makes at load only the land of the level stored then; a level stored
// after the load (before its first frame) gets its land before it is switched on, so its
// vehicle stands on ground rather than falling through the world.
TEST(GameScreens, ALevelStoredAfterTheScreenWasBuiltGetsItsLandBeforeItIsPlayed) {
    TestEngine t;
    install_game(t);
    t.prefs().set_int("levelno", 1);
    t.prefs().set_int("vehicle", 0);
    ASSERT_TRUE(t->load_screen_now(5));
    t.prefs().set_int("levelno", 3);
    t.step_seconds(3.0);
    SceneObject* manager = t->find("LevelManager");
    ASSERT_NE(manager, nullptr);
    SceneObject* level = manager->child(3);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->active_self());
    SceneObject* scenery = level->find_child("Scenery");
    ASSERT_NE(scenery, nullptr);
    EXPECT_NE(scenery->find_child("Ground"), nullptr);
    SceneObject* start = level->find_child("carPosition");
    SceneObject* vehicle = t->find_with_tag("Vehicle");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_GT(vehicle->position().y, start->position().y - 2.0F) << "it stands on the level's ground";
}

TEST(GameScreens, AdTestPanelComesAfterTheLevelScreenAndItsButtonsReachTheAdLayer) {
    TestEngine t;
    install_game(t);
    ASSERT_TRUE(t->load_screen_now(6));
    t.step_frames(1);
    AdsManager* ads = AdsManager::instance();
    ASSERT_NE(ads, nullptr);
    const bool admob_on = ads->Enable_AdmobAdNetwork;
    ASSERT_TRUE(t.press("OnAdmobToggle"));
    EXPECT_NE(ads->Enable_AdmobAdNetwork, admob_on);
    ASSERT_TRUE(t.press("NextScene"));  // the settings screen, the last of the list
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), 7);
    EXPECT_NE(t->find("SettingsPanel"), nullptr);
    ASSERT_TRUE(t->load_screen_now(6));
    ASSERT_TRUE(t.press("PrevScene"));
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), 5);
}

// The driven vehicle carries its own sounds: its engine and tyres run while it is out, and
// its air horn sounds from the moment the horn control goes down until it is let go.
TEST(GameScreens, LevelVehicleRunsItsEngineAndSoundsItsHornWhileHeld) {
    TestEngine t;
    install_game(t);
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_frames(2);
    SceneObject* vehicle = t->find_with_tag("Vehicle");
    ASSERT_NE(vehicle, nullptr);
    auto* engine_sound = vehicle->get_component<EngineSound>();
    ASSERT_NE(engine_sound, nullptr);
    ASSERT_TRUE(engine_sound->idle_source);
    EXPECT_TRUE(engine_sound->idle_source->is_playing());
    EXPECT_TRUE(engine_sound->revving_source->is_playing());
    ASSERT_NE(vehicle->get_component<TyreSound>(), nullptr);
    EXPECT_TRUE(vehicle->get_component<TyreSound>()->source->is_playing());

    // The vehicle is the player's after the intro: the horn control sounds its air horn.
    t.step_seconds(8.5);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    auto& input = t->services().set(std::make_unique<DrivingInput>());
    input.horn = input.horn_pressed = true;
    t.audio().clear();
    t.step_frames(1);
    input.horn_pressed = false;
    auto horn_events = [&t](RecordingAudioBackend::Event::Kind kind) {
        int n = 0;
        for (const auto& e : t.audio().events()) {
            n += e.source == "Horn" && e.kind == kind &&
                         (kind != RecordingAudioBackend::Event::Kind::kPlay ||
                          (e.clip == "air horn loop" && e.audible()))
                     ? 1
                     : 0;
        }
        return n;
    };
    EXPECT_EQ(horn_events(RecordingAudioBackend::Event::Kind::kPlay), 1);
    t.step_seconds(2.0);  // held: it goes on sounding, started once
    EXPECT_EQ(horn_events(RecordingAudioBackend::Event::Kind::kPlay), 1);
    EXPECT_EQ(horn_events(RecordingAudioBackend::Event::Kind::kStop), 0);
    EXPECT_GT(t.audio().source_volume("Horn"), 0.9F);
    input.horn = false;
    t.step_seconds(0.3);  // let go: it dies away and stops
    EXPECT_EQ(horn_events(RecordingAudioBackend::Event::Kind::kStop), 1);
    EXPECT_FALSE(vehicle->get_component<HornSound>()->sounding());

    // The on-screen horn plays the screen's horn once on its sound source.
    t->services().remove<DrivingInput>();
    t.audio().clear();
    ASSERT_TRUE(t.press("HornButton"));
    bool horn = false;
    for (const auto& e : t.audio().events()) {
        horn = horn || (e.clip == "horn" && e.source == "rccCam" && e.audible());
    }
    EXPECT_TRUE(horn);
}

// While a level dialog is up the screen behind it is dimmed by a shade (an image, so that
// the window's clicks stop at it); the shade goes with the dialog.
TEST(GameScreens, LevelDialogsDimTheScreenBehindThem) {
    TestEngine t;
    install_game(t);
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_frames(2);
    EXPECT_EQ(t->find("DialogShade"), nullptr);
    GameController* gc = find_game_controller(t.engine());
    ASSERT_NE(gc, nullptr);
    gc->pauseButtonPress();
    t.step_frames(1);
    SceneObject* shade = t->find("DialogShade");
    ASSERT_NE(shade, nullptr);
    EXPECT_NE(shade->get_component<UiImage>(), nullptr);
    gc->resumeButton();
    t.step_frames(1);
    EXPECT_EQ(t->find("DialogShade"), nullptr);
    gc->gameFailMessage();
    t.step_frames(1);
    EXPECT_NE(t->find("DialogShade"), nullptr);
}

// The level's on-screen controls drive the vehicle through the vehicle package's touch
// controls: the gas pedal while it is held, the wheel where it is held.
TEST(GameScreens, OnScreenPedalAndWheelDriveTheVehicle) {
    TestEngine t;
    install_game(t);
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_seconds(8.5);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    t.step_frames(1);
    auto* vehicle = t->find_with_tag("Vehicle")->get_component<VehicleBody>();
    ASSERT_NE(vehicle, nullptr);
    SceneObject* gas = t->find("RacePressed");
    SceneObject* wheel = t->find("SteeringWheel");
    ASSERT_TRUE(gas != nullptr && wheel != nullptr) << "the stored scheme is the wheel";
    ASSERT_TRUE(gas->get_component<UiButton>()->press());
    auto* steering = wheel->get_component<UiButton>();
    ASSERT_TRUE(steering->press());
    steering->hold_at({0.8F, 0.0F});
    t.step_seconds(0.5);
    EXPECT_GT(vehicle->controls().throttle, 0.5F);
    EXPECT_GT(vehicle->controls().steer, 0.5F);
    ASSERT_TRUE(gas->get_component<UiButton>()->release());
    ASSERT_TRUE(steering->release());
    t.step_seconds(0.5);
    EXPECT_EQ(vehicle->controls().throttle, 0.0F);
    EXPECT_LT(std::abs(vehicle->controls().steer), 0.1F);
}

}  // namespace
}  // namespace convoy

namespace convoy {
namespace {

// With the tilt scheme, whose throttle runs by itself, the vehicle stands through the intro
// and under the objective dialog; the objective's OK hands it to the player, and it drives
// off.
TEST(GameScreens, TheVehicleIsThePlayersOnlyAfterTheObjectivesOk) {
    TestEngine t;
    testing::install_shipped_game(t);
    t.prefs().set_int("steercontrol", 2);
    t->services().set(std::make_unique<DrivingInput>());  // a window's keys, none held
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_frames(2);
    SceneObject* vehicle = t->find_with_tag("Vehicle");
    ASSERT_NE(vehicle, nullptr);
    const glm::vec3 start = vehicle->position();
    t.step_seconds(9.0);  // the intro, then the objective dialog with time frozen
    EXPECT_LT(glm::length(vehicle->position() - start), 1.0F) << "it only settles on its wheels";
    EXPECT_EQ(vehicle->get_component<VehicleBody>()->controls().throttle, 0.0F);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    t.step_seconds(3.0);
    EXPECT_GT(glm::length(vehicle->position() - start), 3.0F);
}

}  // namespace
}  // namespace convoy

namespace convoy {
namespace {

std::string text_of(Engine& e, const char* name) {
    SceneObject* object = e.find(name);
    EXPECT_NE(object, nullptr) << name;
    const UiText* text = object != nullptr ? object->get_component<UiText>() : nullptr;
    return text != nullptr ? text->text : std::string();
}

// What the screens say: the consent dialog links the privacy policy; an owned vehicle shows
// no price; the level's cash and speed carry their label and unit, the pause dialog names
// the control scheme, the win dialog what the level paid.
TEST(GameScreens, TheScreensSayWhatTheyShow) {
    TestEngine t;
    testing::install_shipped_game(t);
    ASSERT_TRUE(t->load_screen_now(0));
    t.step_frames(2);
    ASSERT_TRUE(t.press("GDPRPrivacyPolicy"));
    EXPECT_EQ(t.device().links(), std::vector<std::string>{"https://example.com/convoy/privacy"});

    t.prefs().set_int("cash", 300);
    ASSERT_TRUE(t->load_screen_now(4));
    t.step_frames(2);
    EXPECT_EQ(t->find("PriceText"), nullptr) << "the owned vehicle has no price to show";
    ASSERT_TRUE(t.press("NextVehicle"));
    t.step_frames(2);
    EXPECT_NE(t->find("PriceText"), nullptr) << "a vehicle for sale shows its price";
    EXPECT_EQ(text_of(t.engine(), "CashLabel"), "Cash");

    t.prefs().set_int("steercontrol", 2);
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_seconds(8.5);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    EXPECT_EQ(text_of(t.engine(), "CashLabel"), "Cash");
    EXPECT_EQ(text_of(t.engine(), "SpeedUnit"), "km/h");
    ASSERT_TRUE(t.press("pauseButtonPress"));
    t.step_frames(1);
    EXPECT_EQ(text_of(t.engine(), "ControlSchemeText"), "Controls: Tilt");
    ASSERT_TRUE(t.press("resumeButton"));
    find_game_controller(t.engine())->gameWinMessage();
    t.step_frames(1);
    EXPECT_EQ(text_of(t.engine(), "EarningsText"), "You earned 1000 cash");
}

}  // namespace
}  // namespace convoy
