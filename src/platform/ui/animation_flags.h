#pragma once

#include <map>
#include <string>

#include "platform/engine/component.h"

namespace convoy {

// The named boolean parameters of an object's animation state machine (the objective
// panel's "isObjectiveDown", a gate's "isopen"). Unset flags read false.
class AnimationFlags final : public Component {
public:
    void set_bool(const std::string& name, bool value) { flags_[name] = value; }
    [[nodiscard]] bool get_bool(const std::string& name) const {
        auto it = flags_.find(name);
        return it != flags_.end() && it->second;
    }
    [[nodiscard]] const std::map<std::string, bool>& flags() const { return flags_; }

private:
    std::map<std::string, bool> flags_;
};

// A plain animation player (spinning props, menu decorations); enabling it plays it.
class Animation final : public Component {
public:
    std::string clip;
};

}  // namespace convoy
