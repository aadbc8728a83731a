#include "platform/audio/sdl_audio_backend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "platform/audio/clip_synth.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/horn_sound.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/vehicle_test_scene.h"
#include "support/shipped_game.h"
#include "support/sound_analysis.h"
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

// Puts the engine's audio through SDL's mixer (on whatever driver the caller chose) and
// returns that mixer, which the engine owns from then on.
SdlAudioBackend& mix_through_sdl(Engine& engine) {
    auto owned = std::make_unique<SdlAudioBackend>(engine.log());
    SdlAudioBackend& audio = *owned;
    engine.audio().set_backend(std::move(owned));
    return audio;
}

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

    SdlAudioBackend& audio = mix_through_sdl(t.engine());
    ASSERT_TRUE(audio.mixing());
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
    SdlAudioBackend& audio = mix_through_sdl(t.engine());
    ASSERT_TRUE(audio.mixing());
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

double rms(const std::vector<std::int16_t>& samples) {
    double sum = 0.0;
    for (std::int16_t v : samples) {
        sum += static_cast<double>(v) * v;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// A tanker on the real physics world with its engine and air horn, as the level screen
// gives them, heard through SDL's dummy driver.
struct HeardVehicle {
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    testing::DrivingScene scene;
    SdlAudioBackend* audio = nullptr;
    VehicleBody* body = nullptr;
    EngineSound* engine_sound = nullptr;
    HornSound* horn = nullptr;

    HeardVehicle() {
        audio = &mix_through_sdl(scene.t.engine());
        VehicleSettings s;
        s.mass = 8000.0F;
        s.size = {2.5F, 3.2F, 9.0F};
        s.wheel_radius = 0.55F;
        s.top_speed = 22.0F;
        s.engine_force = 24000.0F;
        s.brake_force = 48000.0F;
        body = &scene.vehicle("tanker", s);
        SceneObject& o = body->object();
        auto looping = [&o](const char* name, const char* clip) {
            auto& source = o.create_child(name).add_component<AudioSource>();
            source.clip = std::make_shared<const AudioClip>(AudioClip{clip, 1.0});
            source.loop = true;
            return &source;
        };
        engine_sound = &o.add_component<EngineSound>();
        engine_sound->idle_source = looping("EngineIdle", "engine idling tanker");
        engine_sound->revving_source = looping("EngineRevving", "engine revving tanker");
        horn = &o.add_component<HornSound>();
        horn->source = looping("Horn", "air horn loop");
        // Added at run time they woke at once, before their sources were wired.
        engine_sound->set_enabled(false);
        engine_sound->set_enabled(true);
    }
    // What the mixer puts out once it has mixed a while at the state the game is in now.
    std::vector<std::int16_t> listen() {
        EXPECT_TRUE(wait_for_buffers(*audio, 12));
        return audio->recent_output(8192);
    }
};

// The engine's note follows its revs: standing it idles at the voice's firing rate; driven
// on, its loudest frequency climbs with the revs (and falls back with them at a change up).
TEST(SdlAudioBackend, EnginesDominantFrequencyRisesWithTheRevs) {
    HeardVehicle v;
    ASSERT_TRUE(v.audio->mixing());
    v.scene.t.step_seconds(1.0);
    const double firing = engine_firing_hz("engine idling tanker");
    struct Heard {
        float revs;
        double hz;
    };
    std::vector<Heard> heard;
    heard.push_back({v.engine_sound->revs(), testing::dominant_hz(v.listen(), 20.0, 160.0, 0.5)});
    EXPECT_NEAR(heard[0].hz, firing, 2.0) << "idling";
    DrivingInput full;
    full.throttle = 1.0F;
    v.body->hold_input(full);
    for (int i = 0; i < 4; ++i) {
        v.scene.t.step_seconds(0.6);
        heard.push_back({v.engine_sound->revs(), testing::dominant_hz(v.listen(), 20.0, 160.0, 0.5)});
    }
    float highest = 0.0F;
    for (const Heard& h : heard) {
        // The note is the firing rate raised by the pitch the revs give.
        const double expected = firing * (1.0 + v.engine_sound->pitch_range * h.revs);
        EXPECT_NEAR(h.hz, expected, expected * 0.06 + 1.0) << "at revs " << h.revs;
        highest = std::max(highest, h.revs);
    }
    EXPECT_GT(highest, 0.5F) << "the engine never revved up";
    for (const Heard& a : heard) {
        for (const Heard& b : heard) {
            if (b.revs > a.revs + 0.15F) {
                EXPECT_GT(b.hz, a.hz) << "revs " << a.revs << " and " << b.revs;
            }
        }
    }
}

// The air horn sounds from the moment its control goes down, for as long as it is held,
// and falls silent once it is let go.
TEST(SdlAudioBackend, AirHornSoundsForAsLongAsItIsHeld) {
    HeardVehicle v;
    ASSERT_TRUE(v.audio->mixing());
    v.engine_sound->set_enabled(false);  // the horn alone
    v.scene.t.step_seconds(0.5);
    const double quiet = rms(v.listen());
    DrivingInput horn;
    horn.horn = horn.horn_pressed = true;
    v.body->hold_input(horn);
    for (int i = 0; i < 5; ++i) {
        v.scene.t.step_seconds(0.3);
        EXPECT_TRUE(v.horn->sounding());
        EXPECT_GT(rms(v.listen()), quiet + 2000.0)
            << "the held horn went quiet after " << 0.3 * (i + 1) << " s";
        horn.horn_pressed = false;
        v.body->hold_input(horn);
    }
    v.body->hold_input(DrivingInput{});
    v.scene.t.step_seconds(0.3);
    EXPECT_FALSE(v.horn->sounding());
    EXPECT_LT(rms(v.listen()), quiet + 200.0) << "the horn sounded on after it was let go";
}

// The player's music and effects volumes: a playing music loop falls silent at music 0 while
// an effects loop plays on, and comes back when the music volume does.
TEST(SdlAudioBackend, MusicVolumeReachesOnlyTheMusicAndAPlayingLoop) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TestEngine t;
    SdlAudioBackend& audio = mix_through_sdl(t.engine());
    ASSERT_TRUE(audio.mixing());
    auto& music = t->create_object("Music").add_component<AudioSource>();
    music.clip = std::make_shared<const AudioClip>(AudioClip{"background music", 1.0});
    music.loop = true;
    music.group = AudioGroup::kMusic;
    music.play();
    t->audio().set_mix(AudioMix{1.0F, 0.0F, 1.0F});
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    audio.reset_heard();
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    EXPECT_EQ(audio.heard_peak(), 0) << "music at volume 0 was heard";
    auto& engine = t->create_object("Engine").add_component<AudioSource>();
    engine.clip = std::make_shared<const AudioClip>(AudioClip{"engine idling", 1.0});
    engine.loop = true;
    engine.play();
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    EXPECT_GT(audio.heard_peak(), 1000) << "the effects were silenced with the music";
    engine.stop();
    t->audio().set_mix(AudioMix{1.0F, 1.0F, 1.0F});
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    audio.reset_heard();
    ASSERT_TRUE(wait_for_buffers(audio, 4));
    EXPECT_GT(audio.heard_peak(), 1000) << "raising the music volume did not reach the playing loop";
    music.stop();
}

}  // namespace
}  // namespace convoy
