/*
 * Compares each slot's key with its previous one, so a steady look passes from kLive through
 * kRender to kReuse; end_frame() must follow all of a frame's use() calls.
 */
#include "platform/render/ui_layer_plan.h"

namespace convoy {

UiLayerPlan::Use UiLayerPlan::use(std::uintptr_t slot, std::string_view key) {
    Entry& e = entries_[slot];
    e.seen = true;
    if (e.key != key) {
        e.key.assign(key);
        e.drawn = false;
        return Use::kLive;
    }
    if (e.drawn) {
        return Use::kReuse;
    }
    // Marked before the caller has drawn: it must fill the layer now, since the next call with
    // this key returns kReuse.
    e.drawn = true;
    return Use::kRender;
}

std::vector<std::uintptr_t> UiLayerPlan::end_frame() {
    std::vector<std::uintptr_t> gone;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.seen) {
            gone.push_back(it->first);
            it = entries_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
    return gone;
}

}  // namespace convoy
