#pragma once

#include "platform/engine/component.h"

namespace convoy {

// Hands the level's "Waypoints Container" to the computer driver on this object before
// the first frame. When either is missing nothing is handed over.
class WayPointFinder final : public Component {
public:
    void start() override;
};

}  // namespace convoy
