/*
 * Keeps the keyboard and gamepad focus on one of the buttons that can be pressed in the current
 * frame. focus_targets() filters the drawn elements, update() stores that list and settles the
 * focus, and move() and focus() then shift it within the list. Buttons are matched by pointer, not
 * by position, so the list may be reordered between frames. The list has to be updated before the
 * other calls in a frame, as they all work on the stored one.
 */
#include "platform/window/focus_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/scene_object.h"

namespace convoy {

namespace {

glm::vec2 centre_of(const ScreenRect& r) {
    return (r.min + r.max) * 0.5F;
}

ScreenRect span_of(const ScreenRect& a, const ScreenRect& b) {
    return ScreenRect{glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

// How far apart two ranges lie: 0 when they overlap.
float gap(float a0, float a1, float b0, float b1) {
    // For ranges in order at most one difference is positive: 0..10 against 14..20 gives 4, while
    // 0..10 against 5..20 gives -5 and -20, hence 0.
    return std::max({0.0F, b0 - a1, a0 - b1});
}

}  // namespace

std::vector<FocusTarget> focus_targets(const std::vector<UiElement>& elements) {
    std::vector<FocusTarget> targets;
    for (const UiElement& e : elements) {
        UiButton* button = e.button.get();
        // The hit test uses the button's own rectangle, before any widening by its span, because
        // that is where a press has to land.
        if (button == nullptr || !button->focusable || !button->is_active_and_enabled() ||
            button_at(elements, centre_of(e.rect)) != button) {
            continue;
        }
        FocusTarget t{Ref<UiButton>(button), e.rect, button->forward};
        if (const SceneObject* span = button->focus_span.get()) {
            const auto it = std::find_if(elements.begin(), elements.end(), [span](const UiElement& other) {
                return other.object.get() == span;
            });
            // A span object that is not among the drawn elements is ignored, and the target keeps
            // the button's own rectangle.
            if (it != elements.end()) {
                t.rect = span_of(t.rect, it->rect);
            }
        }
        targets.push_back(std::move(t));
    }
    return targets;
}

void FocusNavigator::update(std::vector<FocusTarget> targets) {
    // A forward button that was not a forward target in the frame before has just opened.
    const FocusTarget* opened = nullptr;
    for (const FocusTarget& t : targets) {
        const bool before = std::any_of(targets_.begin(), targets_.end(), [&t](const FocusTarget& old) {
            return old.forward && old.button.get() == t.button.get();
        });
        // A button listed before without the forward flag counts as opened too. With several, the
        // first in the list wins.
        if (t.forward && !before) {
            opened = &t;
            break;
        }
    }
    // The comparison above needs the previous frame's list, so it is replaced only now. The move
    // hands over the vector's buffer, so `opened` still points at its element.
    targets_ = std::move(targets);
    if (opened != nullptr) {
        focused_ = opened->button;
        return;
    }
    if (index_of_focused()) {
        return;
    }
    // Cleared before the empty check, so a focus that was lost does not come back by itself when
    // its button reappears.
    focused_ = Ref<UiButton>();
    if (targets_.empty()) {
        return;
    }
    const auto forward =
        std::find_if(targets_.begin(), targets_.end(), [](const FocusTarget& t) { return t.forward; });
    focused_ = (forward != targets_.end() ? *forward : targets_.front()).button;
}

std::optional<std::size_t> FocusNavigator::index_of_focused() const {
    const UiButton* focused = focused_.get();
    for (std::size_t i = 0; focused != nullptr && i < targets_.size(); ++i) {
        if (targets_[i].button.get() == focused) {
            return i;
        }
    }
    return std::nullopt;
}

bool FocusNavigator::move(FocusMove move) {
    if (targets_.empty()) {
        return false;
    }
    const std::optional<std::size_t> at = index_of_focused();
    // Without a focused target there is nothing to measure from, so any move lands on the first
    // one.
    if (!at) {
        focused_ = targets_.front().button;
        return true;
    }
    const std::size_t n = targets_.size();
    if (move == FocusMove::kNext || move == FocusMove::kPrevious) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: from 0 of
        // 4, previous gives 3. With a single target the index stays the same and the move reports
        // false.
        const std::size_t next = move == FocusMove::kNext ? (*at + 1) % n : (*at + n - 1) % n;
        focused_ = targets_[next].button;
        return next != *at;
    }
    // Screen y grows downwards, so up is negative.
    const glm::vec2 dir = move == FocusMove::kUp     ? glm::vec2{0.0F, -1.0F}
                          : move == FocusMove::kDown ? glm::vec2{0.0F, 1.0F}
                          : move == FocusMove::kLeft ? glm::vec2{-1.0F, 0.0F}
                                                     : glm::vec2{1.0F, 0.0F};
    const bool vertical = dir.x == 0.0F;
    const ScreenRect& from = targets_[*at].rect;
    const glm::vec2 c = centre_of(from);
    // The nearest target whose centre lies beyond the focused one's edge that way: distance ahead plus twice
    // the gap across (a button in line beats a nearer one off to the side); then the one more in line.
    std::optional<std::size_t> best;
    float best_score = std::numeric_limits<float>::max();
    float best_offset = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < n; ++i) {
        if (i == *at) {
            continue;
        }
        const ScreenRect& r = targets_[i].rect;
        const glm::vec2 d = centre_of(r) - c;
        const float ahead = d.x * dir.x + d.y * dir.y;
        // Ahead means beyond the focused rect's edge: a button below and a little to the
        // right is below, not to the right.
        const float edge = vertical ? (dir.y > 0.0F ? from.max.y - c.y : c.y - from.min.y)
                                    : (dir.x > 0.0F ? from.max.x - c.x : c.x - from.min.x);
        // With a 100 by 40 button focused, a centre 30 to the right and 60 below fails for right
        // (30 < 50) and passes for down (60 >= 20). The floor of 1 rules out a target with the
        // same centre, even when the focused rectangle has no size.
        if (ahead < std::max(edge, 1.0F)) {
            continue;
        }
        const float across = vertical ? gap(from.min.x, from.max.x, r.min.x, r.max.x)
                                      : gap(from.min.y, from.max.y, r.min.y, r.max.y);
        const float score = ahead + 2.0F * across;
        const float offset = std::abs(vertical ? d.x : d.y);
        // Scores within half a pixel count as a tie, which the smaller sideways offset decides. A
        // button 100 ahead in line scores 100 and beats one 60 ahead with a gap of 30, which
        // scores 120.
        if (score < best_score - 0.5F || (std::abs(score - best_score) <= 0.5F && offset < best_offset)) {
            best = i;
            best_score = score;
            best_offset = offset;
        }
    }
    if (!best) {
        return false;
    }
    focused_ = targets_[*best].button;
    return true;
}

// Null or a button outside the stored list is refused, and the focus stays where it was.
bool FocusNavigator::focus(const UiButton* button) {
    for (const FocusTarget& t : targets_) {
        if (button != nullptr && t.button.get() == button) {
            focused_ = t.button;
            return true;
        }
    }
    return false;
}

UiButton* FocusNavigator::focused() const {
    // Checked against the list, so a button that is no longer a target is not handed out.
    return index_of_focused() ? focused_.get() : nullptr;
}

std::optional<ScreenRect> FocusNavigator::focused_rect() const {
    const std::optional<std::size_t> at = index_of_focused();
    return at ? std::optional<ScreenRect>(targets_[*at].rect) : std::nullopt;
}

}  // namespace convoy
