/*
 * Keeps the screens in the order they were added and checks load requests; an accepted one is only
 * stored in pending_, and no builder runs here.
 */
#include "platform/engine/screen_list.h"

#include <utility>

#include "platform/core/debug_log.h"

namespace convoy {

int ScreenList::add(std::string name, Builder builder) {
    screens_.push_back({std::move(name), std::move(builder)});
    return size() - 1;
}

bool ScreenList::load(int index) {
    // reload() before the first load arrives here with -1 and is refused.
    if (index < 0 || index >= size()) {
        log_.write("screen load refused: index " + std::to_string(index) +
                   " is not in the screen list (0 to " + std::to_string(size() - 1) +
                   "); staying on screen " + std::to_string(current_));
        return false;
    }
    pending_ = index;
    return true;
}

}  // namespace convoy
