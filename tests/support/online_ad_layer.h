#pragma once

#include <string>

namespace convoy {
class AdsManager;
}

namespace convoy::testing {

class LoopbackServer;
class TestEngine;

// Registers a scripted AdMob SDK, a reachable network and an HTTP client, and an
// "Adsmanager" template whose ad layer logs its trace lines, probes `server` and has a
// hidden loading splash ("LoadingSplash"). Call before anything reaches the ad layer.
void install_online_ad_layer(TestEngine& t, const LoopbackServer& server);

// Makes the ad layer (through its accessor) and runs frames until its connectivity check
// has allowed the loading splash (the probe runs on a worker, so this waits in real time,
// at most 5 s). Returns the ad layer, or null when the splash was not allowed.
AdsManager* online_ad_layer(TestEngine& t);

}  // namespace convoy::testing
