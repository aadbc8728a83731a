#pragma once

#include <array>
#include <string>

#include "ads/mediation/mediation_tracker.h"
#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class AdsManager;
class UiText;

// The mediation debugger of the ad test panel, as the networks' own inspectors show it: one
// row per network with its start state and latency and the consent it was sent, and per
// format (banner, medium rectangle, interstitial, rewarded, native) the state of its ad
// (none, loading, ready, showing, failed with the reason and the retry due, expired and
// reloading, torn down), the ad's age and this run's requests, fills, shows and expiries;
// above the networks whether the ads are test ads. Its texts are filled every frame from the ad
// layer's tracker; its status line says what the last pressed button did (the journal's
// entries since the press). The layout wires the texts.
class MediationDebugger final : public Component {
public:
    // Texts the layout places: the status line, one cell per network, one per network and
    // format (rows in the order of kAdNetworks, columns in the order of kAdFormats).
    Ref<UiText> status;
    Ref<UiText> mode;  // the networks' heading: "Network (test ads)" or "Network (live ads)"
    std::array<Ref<UiText>, 5> network_cells;
    std::array<std::array<Ref<UiText>, 5>, 5> format_cells;

    // The layout calls this from each button's press, with the button's label.
    void note_press(const std::string& label);

    void update() override;

private:
    std::string pressed_label_;
    double pressed_at_ = -1.0;  // real seconds; negative: nothing pressed yet
};

// The network's cell: its name (with "off" while its switch is off), start state and
// latency, and the consent sent. `now` in real seconds of the run.
[[nodiscard]] std::string debugger_network_cell(AdNetwork network, const NetworkStatus& status, bool enabled,
                                                double now);
// One format's cell: "ready, 12 s old" / "loading 0.4 s" / "expired 2 s ago, loading 0.4 s" /
// "failed: No fill, retry in 3 s" / "showing" / "torn down" / "none", then "3 req  2 fill
// 1 show" (and "1 exp" once one expired). "-" where the network serves no such ad.
[[nodiscard]] std::string debugger_format_cell(AdNetwork network, AdFormat format, const FormatStatus& status,
                                               double now);
// Whether the network's switch is on in `ads`.
[[nodiscard]] bool network_enabled(const AdsManager& ads, AdNetwork network);

}  // namespace convoy
