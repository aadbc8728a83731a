#pragma once

namespace convoy {

class Engine;

// The ad test screen: one button per operation of AdsButtoncalling (each object named after
// its operation), in columns by format, with the network switches and the screen moves.
void build_ad_test_panel(Engine& engine);

}  // namespace convoy
