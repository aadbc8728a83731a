#pragma once

namespace convoy {

class Engine;

// A small scene to try the front end with (the demo program and the window tests): ground,
// a road, water, a box vehicle with four wheels, a glowing gate, a fire, a camera behind
// the vehicle, a timer text, a cash text and a "PlayButton" that shrinks to 0.8 while it
// is held and counts its presses in "PressText", with a click sound. The vehicle drives
// with the DrivingInput service (W/A/S/D, a gamepad), and the camera follows it; without
// the service it stands still.
void build_toy_scene(Engine& engine);

}  // namespace convoy
