#pragma once

namespace convoy {

// The part of the display that a window may cover (its usable bounds: the desktop less the
// panels and docks), in window pixels. The window front end registers one in
// engine.services() once its window is open and keeps it up to date as the window moves
// to another display; headless runs and tests that register none know no display.
struct DisplayArea {
    int usable_width = 0;
    int usable_height = 0;
};

}  // namespace convoy
