#pragma once

#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/timed_sequence.h"

namespace convoy {

class SceneObject;
class UiText;

// Types its text element's text letter by letter (a letter, one frame, then `letterPause`
// seconds of scaled time); at the last letter it switches the screen over to the animal
// camera and its controls.
class TextTyper final : public Component {
public:
    // Seconds of scaled time after each letter.
    float letterPause = 0.2F;
    // Camera shown at the end of typing.
    Ref<SceneObject> animal_camera;
    // Object hidden at the end of typing.
    Ref<SceneObject> man;

    void start() override;

private:
    TimedSequence TypeText();
    void switch_over();

    std::string message;
    Ref<UiText> textComp;
    int stringLength = 0;
    int char_counter = 0;
    Ref<SceneObject> animalControls;
    Ref<SceneObject> joystick1;
    Ref<SceneObject> joystick2;
};

// The characters of UTF-8 text, each as its own string (a broken byte stands alone).
[[nodiscard]] std::vector<std::string> split_characters(const std::string& text);

}  // namespace convoy
