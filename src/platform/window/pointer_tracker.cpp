#include "platform/window/pointer_tracker.h"

#include <algorithm>
#include <utility>

namespace convoy {

glm::vec2 hold_point_in(const ScreenRect& rect, glm::vec2 point) {
    const glm::vec2 half = rect.size() * 0.5F;
    const glm::vec2 centre = (rect.min + rect.max) * 0.5F;
    glm::vec2 out{0.0F};
    for (int axis = 0; axis < 2; ++axis) {
        if (half[axis] > 0.0F) {
            out[axis] = (point[axis] - centre[axis]) / half[axis];
        }
    }
    return out;
}

PointerTracker::PointerTracker(RunHandlers run) : run_(std::move(run)) {}

const PointerTracker::Hold* PointerTracker::owner_of(const UiButton& button) const {
    const auto it =
        std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.button.get() == &button; });
    return it == holds_.end() ? nullptr : &*it;
}

bool PointerTracker::holds(const UiButton& button) const {
    return owner_of(button) != nullptr;
}

void PointerTracker::down(PointerId id, UiButton* button, const ScreenRect& rect, glm::vec2 point) {
    up(id);
    if (button == nullptr) {
        return;
    }
    const bool already_held = holds(*button);
    holds_.push_back(Hold{id, button, rect, point});
    if (already_held) {
        return;
    }
    // The hold point is set before the press, so that a pressed handler reads where the
    // pointer went down (an on-screen steering wheel turns at once).
    button->hold_at(hold_point_in(rect, point));
    run_(*button, true);
}

void PointerTracker::move(PointerId id, glm::vec2 point) {
    const auto it = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.id == id; });
    if (it == holds_.end()) {
        return;
    }
    it->point = point;
    UiButton* button = it->button.get();
    if (button != nullptr && owner_of(*button) == &*it) {
        button->hold_at(hold_point_in(it->rect, point));
    }
}

void PointerTracker::up(PointerId id) {
    const auto it = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.id == id; });
    if (it == holds_.end()) {
        return;
    }
    const Ref<UiButton> ref = it->button;
    holds_.erase(it);
    UiButton* button = ref.get();
    if (button == nullptr) {
        return;  // gone with its screen: nothing to release
    }
    if (const Hold* next = owner_of(*button)) {
        // Another pointer still holds it: it stays held and follows that pointer.
        button->hold_at(hold_point_in(next->rect, next->point));
        return;
    }
    run_(*button, false);
}

void PointerTracker::release_all() {
    // A release handler cannot reach the tracker, but the list is emptied first so that
    // every pointer lets go exactly once whatever the handlers do to the scene.
    std::vector<Hold> holds = std::move(holds_);
    holds_.clear();
    for (const Hold& h : holds) {
        UiButton* button = h.button.get();
        if (button == nullptr) {
            continue;
        }
        // Several pointers on one button release it once.
        const bool first = std::find_if(holds.begin(), holds.end(), [&](const Hold& other) {
                               return other.button.get() == button;
                           })->id == h.id;
        if (first) {
            run_(*button, false);
        }
    }
}

}  // namespace convoy
