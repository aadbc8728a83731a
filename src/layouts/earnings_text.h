#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class UiText;

// On the level screen: the win dialog's line of what the level paid, "You earned N cash":
// the stored cash now less the stored cash when the screen started (the checkpoints' pay
// and the win's).
class EarningsText final : public Component {
public:
    Ref<UiText> text;
    void start() override;
    void late_update() override;

private:
    int cash_at_start_ = 0;
};

}  // namespace convoy
