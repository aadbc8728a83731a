#pragma once

#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// Bridge between the level screen's driving buttons and the vehicle. The vehicle package
// does the driving with its own controls, so the button handlers do nothing; restartlevel
// reloads the level screen and leaves time scale, sound and ads alone.
class CarUiControls final : public Component {
public:
    void accelButtonDown() {}
    void accelButtonUp() {}
    void reverseButtonDown() {}
    void reverseButtonUp() {}
    void LeftTrunButtonDown() {}
    void LeftTrunButtonUp() {}
    void RigtTrunButtonDown() {}
    void RigtTrunButtonUp() {}
    void handBrakeDown() {}
    void handBrakeUp() {}
    void camControls(SceneObject& obj) { (void)obj; }
    void restartlevel();
};

}  // namespace convoy
