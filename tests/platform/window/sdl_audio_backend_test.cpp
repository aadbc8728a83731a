#include "platform/window/sdl_audio_backend.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/scene_object.h"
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

}  // namespace
}  // namespace convoy
