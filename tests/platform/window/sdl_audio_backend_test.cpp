#include "platform/window/sdl_audio_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/driving/sound_manager.h"
#include "layouts/content/content_loader.h"
#include "layouts/game_screens.h"
#include "layouts/game_services.h"
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_body.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// A machine without a sound device (here: a driver name that does not exist) still gets a
// working backend: it mixes into SDL's dummy driver, says so once, and every call works.
TEST(SdlAudioBackend, FallsBackToTheDummyDriverWithoutASoundDevice) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TestEngine t;
    {
        auto backend = std::make_unique<SdlAudioBackend>(t->log());
        EXPECT_TRUE(backend->mixing());
        EXPECT_EQ(t.log().lines().size(), 1U);
        ASSERT_FALSE(t.log().lines().empty());
        EXPECT_NE(t.log().lines()[0].find("audio: no sound device"), std::string::npos);
        t->audio().set_backend(std::move(backend));
    }
    SceneObject& o = t->create_object("Speaker");
    auto& source = o.add_component<AudioSource>();
    source.clip = std::make_shared<const AudioClip>(AudioClip{"engine", 1.0});
    source.loop = true;
    source.play();
    source.play_one_shot(std::make_shared<const AudioClip>(AudioClip{"click", 0.05}));
    t->audio().set_master_volume(0.0F);
    source.play_one_shot(std::make_shared<const AudioClip>(AudioClip{"who knows", 0.1}));
    t->audio().set_master_volume(1.0F);
    source.stop();
    source.stop();  // stopping twice is harmless
    o.destroy();
    t.step_frames(1);
    if (saved.empty()) {
        ::unsetenv("SDL_AUDIODRIVER");
    } else {
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* before = std::getenv(name);
        had_ = before != nullptr;
        saved_ = had_ ? before : "";
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_.c_str(), saved_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string saved_;
    bool had_ = false;
};

// The mixer runs on its own thread: waits (up to a generous limit) until it has put out
// `count` more buffers.
bool wait_for_buffers(const SdlAudioBackend& audio, long long count) {
    const long long until = audio.buffers_mixed() + count;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (audio.buffers_mixed() < until) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The level screen's sounds as the player hears them: the sound manager's click, checkpoint
// pick and horn, its background music, and the driven vehicle's horn and engine loops. Each one
// reaches the mixer, is made into a sound that is not silent, and is heard; at master
// volume 0 the same sounds put out nothing but silence.
TEST(SdlAudioBackend, MakesAndPlaysEveryLevelScreenSoundAndMasterVolumeZeroSilencesThem) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TestEngine t;
    testing::install_shipped_game(t);
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_frames(2);

    auto owned = std::make_unique<SdlAudioBackend>(t->log());
    SdlAudioBackend& audio = *owned;
    ASSERT_TRUE(audio.mixing());
    t->audio().set_backend(std::move(owned));
    SoundManager* sound = t->find_component<SoundManager>();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->click_sound && sound->PickSound && sound->hornSound && sound->Background.get());
    SceneObject* vehicle = t->find_with_tag("Vehicle");
    ASSERT_NE(vehicle, nullptr);
    std::vector<AudioClipPtr> horns{sound->hornSound};
    if (auto* body = vehicle->get_component<VehicleBody>(); body != nullptr && body->horn) {
        horns.push_back(body->horn);
    }
    auto* engine_sound = vehicle->get_component<EngineSound>();
    ASSERT_NE(engine_sound, nullptr);
    std::vector<AudioSource*> engine_loops{engine_sound->idle_source.get(),
                                           engine_sound->revving_source.get()};
    ASSERT_TRUE(engine_loops[0] != nullptr && engine_loops[1] != nullptr);

    auto play_everything = [&] {
        sound->Background->play();
        for (AudioSource* loop : engine_loops) {
            loop->set_volume(1.0F);
            loop->play();
        }
        sound->ButtonClickSound();
        sound->CheckPointPickSound();
        sound->playHornSound();
        for (const AudioClipPtr& horn : horns) {
            sound->rccCam->play_one_shot(horn);
        }
    };

    t->audio().set_master_volume(1.0F);
    audio.reset_heard();
    play_everything();
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    const std::vector<std::string> made = audio.clips_made();
    std::vector<std::string> expected{sound->Background->clip->name, engine_loops[0]->clip->name,
                                      engine_loops[1]->clip->name, sound->click_sound->name,
                                      sound->PickSound->name};
    for (const AudioClipPtr& horn : horns) {
        expected.push_back(horn->name);
    }
    for (const std::string& name : expected) {
        EXPECT_NE(std::find(made.begin(), made.end(), name), made.end())
            << name << " never reached the mixer";
        EXPECT_GT(audio.clip_peak(name), 1000) << name << " was made silent";
    }
    EXPECT_GT(audio.heard_peak(), 1000) << "nothing was heard";

    t->audio().set_master_volume(0.0F);
    ASSERT_TRUE(wait_for_buffers(audio, 4));  // buffers mixed before the change have gone out
    audio.reset_heard();
    play_everything();
    ASSERT_TRUE(wait_for_buffers(audio, 8));
    EXPECT_EQ(audio.heard_peak(), 0) << "master volume 0 let sound through";
    EXPECT_EQ(audio.clips_made().size(), made.size()) << "each clip is made once";
}

// A source's own volume reaches its channel: a looping clip at volume 0 is silent under a
// full master volume, and heard again once its volume is raised while it plays.
TEST(SdlAudioBackend, SourceVolumeSilencesAndRestoresItsOwnClip) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TestEngine t;
    auto owned = std::make_unique<SdlAudioBackend>(t->log());
    SdlAudioBackend& audio = *owned;
    ASSERT_TRUE(audio.mixing());
    t->audio().set_backend(std::move(owned));
    auto& source = t->create_object("Engine").add_component<AudioSource>();
    source.clip = std::make_shared<const AudioClip>(AudioClip{"engine idling", 1.0});
    source.loop = true;
    source.set_volume(0.0F);
    source.play();
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    audio.reset_heard();
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    EXPECT_EQ(audio.heard_peak(), 0) << "a source at volume 0 was heard";
    source.set_volume(1.0F);
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    EXPECT_GT(audio.heard_peak(), 1000) << "raising the volume of a playing source did not reach it";
    source.stop();
}

}  // namespace
}  // namespace convoy
