/*
 * Replaces a text element's content with the same text typed out over time. start() saves and
 * clears the text, counts its characters and starts TypeText(), which appends one character per
 * step. When the counter reaches the saved length, switch_over() hides the typer and turns on the
 * animal's controls, camera and sound.
 */
#include "game/level/text_typer.h"

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_text.h"

namespace convoy {

// The lead byte gives the expected length: 0xC3 shifted right by 5 is 6, so two bytes are
// expected. Continuation bytes are taken only while they match, so a cut-off character yields a
// shorter piece. Each pass takes at least one byte, so the loop ends, and the joined pieces equal
// the input.
std::vector<std::string> split_characters(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 1;
        std::size_t n = 1;
        while (n < length && i + n < text.size() &&
               (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

void TextTyper::start() {
    Engine& e = engine();
    textComp = object().get_component<UiText>();
    UiText* text = textComp.get();
    if (text == nullptr) {
        e.log().write("TextTyper: \"" + object().name() + "\" has no text element to type into");
        return;
    }
    message = text->text;
    // Counted with the same split that TypeText() uses; a byte count would be too high for
    // accented letters, and the counter would never meet it.
    stringLength = static_cast<int>(split_characters(message).size());
    text->text.clear();
    char_counter = 0;
    start_sequence(TypeText());
    animalControls = e.find("AnimController");
    joystick1 = e.find("Joystick1");
    joystick2 = e.find("Joystick2");
    set_active(joystick1, false);
    set_active(joystick2, false);
}

void TextTyper::switch_over() {
    Engine& e = engine();
    e.log().write("animal active");
    set_active(animalControls, true);
    object().set_active(false);
    set_active(man, false);
    set_active(animal_camera, true);
    set_active(joystick1, true);
    set_active(joystick2, true);
    SceneObject* animal = e.find_with_tag("animal");
    if (auto* source = animal != nullptr ? animal->get_component<AudioSource>() : nullptr) {
        source->set_enabled(true);
    } else {
        e.log().write("TextTyper: no object tagged \"animal\" with an audio source");
    }
}

TimedSequence TextTyper::TypeText() {
    // A copy: the sequence may outlive a later change of the message.
    std::vector<std::string> letters = split_characters(message);
    for (const std::string& letter : letters) {
        if (UiText* text = textComp.get()) {
            text->text += letter;
        }
        ++char_counter;
        // For "Hi!" the counter reaches 3 as the "!" is added, so the switch comes at once,
        // without a last pause.
        if (char_counter == stringLength) {
            // Hiding the typer's own object ends this sequence at its next wait.
            switch_over();
        }
        engine().log().write("character no");
        co_await next_frame();
        co_await wait_seconds(letterPause);
    }
}

}  // namespace convoy
