/*
 * Presses buttons by object name and replays a timed list of such presses and back keys. The
 * script merges both kinds into one list ordered by time, and before each frame it works off those
 * that have come due, moving an index that only goes forward. An event that can't be carried out
 * is logged and dropped, not retried.
 */
#include "app/replay.h"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_button.h"

namespace convoy {

namespace {

// Searches depth first, the object before its children. An inactive object hides its whole
// subtree, while a matching name without an enabled button doesn't end the search, so a later
// namesake can still be found.
UiButton* find_button(SceneObject& object, const std::string& name) {
    if (!object.active_in_hierarchy()) {
        return nullptr;
    }
    if (object.name() == name) {
        auto* button = object.get_component<UiButton>();
        if (button != nullptr && button->enabled()) {
            return button;
        }
    }
    for (const auto& child : object.children()) {
        if (UiButton* found = find_button(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

bool press_button(Engine& engine, const std::string& name) {
    for (SceneObject* root : engine.root_objects()) {
        if (UiButton* button = find_button(*root, name)) {
            // The handlers may load a screen or destroy the button: the release goes to a
            // button that is still there.
            Ref<UiButton> ref(button);
            // The first button found decides the result; if it refuses the press, no namesake is
            // tried.
            const bool pressed = button->press();
            if (UiButton* still = ref.get()) {
                still->release();
            }
            return pressed;
        }
    }
    return false;
}

ReplayScript::ReplayScript(std::vector<TimedPress> presses, std::vector<double> backs) {
    for (TimedPress& p : presses) {
        events_.push_back({p.at, std::move(p.name)});
    }
    for (double at : backs) {
        // An empty name marks the back key; parse_timed_press refuses empty names, so parsed
        // presses can't be mistaken for it.
        events_.push_back({at, {}});
    }
    // Being stable, the sort keeps events of equal time in the order added: presses as given, then
    // back keys.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
}

void ReplayScript::before_frame(Engine& engine) {
    const double now = engine.time().real_time();
    // The small allowance absorbs rounding in the clock: an event at 2.0 s still runs when the
    // time reads 1.9999999999. After a long frame several events may run at once.
    while (next_ < events_.size() && events_[next_].at <= now + 1e-9) {
        const Event& event = events_[next_++];
        // A full-screen ad covers the game, as in the window: neither a press nor the back
        // key reaches it.
        if (!visible_overlays(engine.services()).empty()) {
            engine.log().write(fmt::format(
                "replay: {} at {} s is under a full-screen ad; skipped",
                event.press.empty() ? std::string("the back key") : "the press of \"" + event.press + "\"",
                event.at));
            continue;
        }
        if (event.press.empty()) {
            engine.input().queue_key_down(Key::kBack);
        } else if (!press_button(engine, event.press)) {
            engine.log().write(
                fmt::format("replay: no active object named \"{}\" with a button at {} s; skipped",
                            event.press, event.at));
        }
    }
}

}  // namespace convoy
