#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/audio.h"

namespace convoy {
namespace {

// What the backend hears as its master volume: the game's mute switch times the player's
// master volume, and nothing while the window is in the background.
TEST(AudioService, TheGamesMuteWorksOnTopOfThePlayersVolumesAndTheBackgroundSilences) {
    auto owned = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend& backend = *owned;
    AudioService audio(std::move(owned));
    audio.set_mix(AudioMix{0.5F, 0.2F, 0.7F});
    EXPECT_FLOAT_EQ(backend.master_volume_sent(), 0.5F);
    EXPECT_FLOAT_EQ(backend.group_volume(AudioGroup::kMusic), 0.2F);
    EXPECT_FLOAT_EQ(backend.group_volume(AudioGroup::kEffects), 0.7F);
    audio.set_master_volume(0.0F);  // the sound service mutes the level
    EXPECT_FLOAT_EQ(backend.master_volume_sent(), 0.0F);
    audio.set_mix(AudioMix{1.0F, 1.0F, 1.0F});
    EXPECT_FLOAT_EQ(backend.master_volume_sent(), 0.0F) << "the player's volume undid the game's mute";
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.0F);
    audio.set_master_volume(1.0F);
    EXPECT_FLOAT_EQ(backend.master_volume_sent(), 1.0F);
    audio.set_foreground(false);
    EXPECT_FLOAT_EQ(backend.master_volume_sent(), 0.0F);
    audio.set_master_volume(1.0F);  // a screen's start while in the background
    EXPECT_FLOAT_EQ(backend.master_volume_sent(), 0.0F);
    audio.set_foreground(true);
    EXPECT_FLOAT_EQ(backend.master_volume_sent(), 1.0F);
    // A new backend starts with what is in force.
    audio.set_mix(AudioMix{0.25F, 0.5F, 2.0F});
    auto next = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend& fresh = *next;
    audio.set_backend(std::move(next));
    EXPECT_FLOAT_EQ(fresh.master_volume_sent(), 0.25F);
    EXPECT_FLOAT_EQ(fresh.group_volume(AudioGroup::kMusic), 0.5F);
    EXPECT_FLOAT_EQ(fresh.group_volume(AudioGroup::kEffects), 1.0F) << "not clamped";
}

}  // namespace
}  // namespace convoy
