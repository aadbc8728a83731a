#include "layouts/earnings_text.h"

#include <charconv>
#include <iterator>

#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_text.h"

namespace convoy {

void EarningsText::start() {
    cash_at_start_ = engine().prefs().get_int(progress::kCash);
}

void EarningsText::late_update() {
    if (UiText* t = text.get()) {
        // Subtracted in 64 bits: the stored values are any 32-bit integers.
        const long long earned =
            static_cast<long long>(engine().prefs().get_int(progress::kCash)) - cash_at_start_;
        // Written into the text's own storage, so a steady frame allocates nothing.
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), earned).ptr;
        t->text.assign("You earned ");
        t->text.append(digits, end);
        t->text.append(" cash");
    }
}

}  // namespace convoy
