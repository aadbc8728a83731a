#pragma once

#include <optional>
#include <string>
#include <vector>

namespace convoy {

class AdsManager;
class Engine;
struct ConfigContent;

// Puts the configuration's ad layer settings ("AdsManager" block, "probe_url") on `ads`.
// Returns one message per problem, each naming the key; secrets are never quoted.
std::vector<std::string> configure_ad_layer(AdsManager& ads, const ConfigContent& config);

// Checks the configuration's ad layer settings without a run (on a detached ad layer),
// so that a bad key stops the program before any screen is built.
[[nodiscard]] std::vector<std::string> check_ad_settings(const ConfigContent& config);

// Replaces the engine's "Adsmanager" template (for the whole run, whatever
// screen comes first) with the start-up screen's ad layer and listeners, configured from
// `config`, without the start-up screen's dialogs; it moves to no other screen.
void register_ad_layer_template(Engine& engine, const ConfigContent& config);

// Screen 0, the start-up screen: the ad layer on "Adsmanager", configured from `config`,
// with (as its children, so they survive every screen load with it) the listeners of the
// five networks, made before the ad layer so that each is enabled before its network
// starts; the consent dialog "GDPRDialoge" (hidden until the ad layer shows it on a first
// launch) with "GDPRAgree" and "GDPRDecline"; the loading splash "LoadingAdSplash"; and the
// native ad panel "AdNativePanel" with its five parts. Once consent is settled the ad layer
// moves on to `next_screen` (unset: the main menu). Also registers the ad layer template.
void build_start_up(Engine& engine, const ConfigContent& config, std::optional<int> next_screen = {});

}  // namespace convoy
