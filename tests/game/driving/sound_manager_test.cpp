/*
 * Loads a level screen with a sound manager and checks, through an audio backend that records
 * events, what can be heard after its calls. SetUp runs a frame so that the components have
 * started, then clears the recording, so the tests count just the sounds they cause. Muting works
 * on the master volume, which belongs to the engine and not to the screen.
 */
#include "game/driving/sound_manager.h"

#include <gtest/gtest.h>

#include "support/level_controller_fixture.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using Kind = RecordingAudioBackend::Event::Kind;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.add_screen("level", testing::build_level_controller_screen);
        ASSERT_TRUE(t->load_screen_now(0));
        t.step_frames(1);
        sound = t->find("SoundManager")->get_component<SoundManager>();
        t.audio().clear();
    }
    // Returns copies in the order of the recording, so they stay valid when later calls add
    // events.
    std::vector<RecordingAudioBackend::Event> heard(const std::string& clip) {
        std::vector<RecordingAudioBackend::Event> out;
        for (const auto& e : t.audio().events()) {
            if (e.clip == clip) {
                out.push_back(e);
            }
        }
        return out;
    }
    testing::TestEngine t;
    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, ClipsPlayOnceOnRccCam) {
    sound->ButtonClickSound();
    sound->CheckPointPickSound();
    sound->playHornSound();
    const auto& events = t.audio().events();
    ASSERT_EQ(events.size(), 3U);
    for (const auto& e : events) {
        EXPECT_EQ(e.kind, Kind::kOneShot);
        EXPECT_EQ(e.source, "rccCam");
        EXPECT_TRUE(e.audible());
    }
    EXPECT_EQ(events[0].clip, "click");
    EXPECT_EQ(events[1].clip, "pick");
    EXPECT_EQ(events[2].clip, "horn");
}

TEST_F(SoundManagerTest, ClicksAreInaudibleFromMuteUntilOnSound) {
    sound->muteSound();
    EXPECT_FALSE(t->find("Music")->get_component<AudioSource>()->is_playing());
    sound->ButtonClickSound();
    ASSERT_EQ(heard("click").size(), 1U);
    // A muted click is still recorded as an event; it is audible() that turns false.
    EXPECT_FALSE(heard("click")[0].audible());
    sound->onSound();
    sound->ButtonClickSound();
    EXPECT_TRUE(heard("click").back().audible());
    // The music starts again from its beginning.
    ASSERT_EQ(heard("music").size(), 1U);
    EXPECT_EQ(heard("music")[0].kind, Kind::kPlay);
}

TEST_F(SoundManagerTest, OnSoundEnablesEveryListenerOfTheScreen) {
    auto* listener = t->find("Camera")->get_component<AudioListener>();
    listener->set_enabled(false);
    sound->onSound();
    EXPECT_TRUE(listener->enabled());
    ASSERT_EQ(sound->listeners().size(), 1U);
    EXPECT_EQ(sound->listeners()[0].get(), listener);
}

TEST_F(SoundManagerTest, MasterVolumeOutlivesTheScreen) {
    sound->muteSound();
    // The new screen holds a single plain object and no sound manager, so nothing in it sets the
    // volume back.
    t->screens().add("other", [](Engine& e) { e.create_object("quiet"); });
    ASSERT_TRUE(t->screens().load(1));
    t.step_frames(1);
    EXPECT_FLOAT_EQ(t->audio().master_volume(), 0.0F);
}

}  // namespace
}  // namespace convoy
