/*
 * Builds placed UI objects and a screen's sound service out of engine components. Creation runs
 * through make, which hands the new object to place for its rectangle and optional text; panel
 * also goes through place, then adds the image. The object builders return the object they worked
 * on, so calls can nest, as in hidden(panel(...)).
 */
#include "layouts/layout_kit.h"

#include <memory>

#include "game/driving/sound_manager.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

namespace convoy::layout {

// Negative y lies above the middle: centred(0, -85, 760, 330) gives a 760 by 330 rectangle offset
// 85 reference pixels upwards.
Place centred(float x, float y, float w, float h, float font_size) {
    return Place{{0.5F, 0.5F}, {x, y}, {w, h}, font_size};
}

SceneObject& hidden(SceneObject& object) {
    object.set_active(false);
    return object;
}

SceneObject& place(SceneObject& object, const Place& where, const std::string& text) {
    auto& rect = object.add_component<UiRect>(where.anchor, where.position, where.size);
    rect.font_size = where.font_size;
    // Empty text adds no UiText, so a caller that fills the line later must add one itself.
    if (!text.empty()) {
        object.add_component<UiText>(text);
    }
    return object;
}

SceneObject& panel(SceneObject& object, const Place& where, const std::string& sprite) {
    place(object, where);
    object.add_component<UiImage>(sprite);
    return object;
}

SceneObject& make(Engine& engine, SceneObject* parent, const std::string& name, const Place& where,
                  const std::string& label) {
    SceneObject& object = parent != nullptr ? parent->create_child(name) : engine.create_object(name);
    return place(object, where, label);
}

SoundManager& sound_manager(Engine& engine, bool with_listener, const std::string& music_clip) {
    SceneObject& holder = engine.create_object("SoundManager");
    auto& sound = holder.add_component<SoundManager>();
    sound.click_sound = std::make_shared<AudioClip>(AudioClip{"click", 0.1});
    sound.PickSound = std::make_shared<AudioClip>(AudioClip{"checkpoint pick", 0.6});
    sound.hornSound = std::make_shared<AudioClip>(AudioClip{"horn", 0.8});
    sound.rccCam = &holder.create_child("rccCam").add_component<AudioSource>();
    auto& music = holder.create_child("BackgroundMusic").add_component<AudioSource>();
    music.clip = std::make_shared<AudioClip>(AudioClip{music_clip, 60.0});
    music.loop = true;
    // Puts this source in the music group, while rccCam keeps its default group.
    music.group = AudioGroup::kMusic;
    sound.Background = &music;
    if (with_listener) {
        holder.create_child("AudioListener").add_component<AudioListener>();
    }
    return sound;
}

}  // namespace convoy::layout
