/*
 * Collects reset callbacks as they are constructed and replays them for a given engine.
 */
#include "platform/core/class_field_reset.h"

#include <utility>
#include <vector>

namespace convoy {

namespace {
std::vector<std::function<void(Engine*)>>& resets() {
    // Built on first use, since namespace-scope registrations in other files may run before this
    // file's own statics.
    static std::vector<std::function<void(Engine*)>> all;
    return all;
}
}  // namespace

ClassFieldReset::ClassFieldReset(std::function<void(Engine* engine)> reset) {
    resets().push_back(std::move(reset));
}

void ClassFieldReset::run_all(Engine* engine) {
    for (auto& reset : resets()) {
        reset(engine);
    }
}

}  // namespace convoy
