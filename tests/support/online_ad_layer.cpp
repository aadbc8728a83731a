/*
 * Prepares the services and the AdsManager template, then steps a test engine until the ad layer
 * allows its splash. The install step must come first, because the second function asks for the
 * instance that the template configures.
 */
#include "support/online_ad_layer.h"

#include <chrono>
#include <memory>
#include <thread>

#include "ads/mediation/ads_manager.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/net/connectivity.h"
#include "platform/net/http_client.h"
#include "support/loopback_http_server.h"
#include "support/test_engine.h"

namespace convoy::testing {

void install_online_ad_layer(TestEngine& t, const LoopbackServer& server) {
    t->services().set(std::make_unique<AdmobSdk>(t.engine(), SimOptions{}));
    t->services().set(std::make_unique<Connectivity>("/", Reachability::kViaLocalNetwork));
    t->services().set(std::make_unique<HttpClient>(t->main_thread()));
    const std::string probe = server.url("/ok");
    // The probe address is captured by value, so the template does not depend on the server
    // reference or the local string.
    AdsManager::register_template(t.engine(), [probe](AdsManager& ads) {
        ads.debugLogEnable = true;
        ads.probe_url = probe;
        SceneObject& splash = ads.object().create_child("LoadingSplash");
        splash.set_active(false);
        ads.loadingAd_splash = &splash;
    });
}

AdsManager* online_ad_layer(TestEngine& t) {
    AdsManager* ads = AdsManager::instance();
    if (ads == nullptr) {
        return nullptr;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each pass runs a frame and then sleeps briefly to give the worker time; the return rechecks,
    // so approval during the last pass still counts.
    while (!ads->splash_allowed() && std::chrono::steady_clock::now() < deadline) {
        t.step_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ads->splash_allowed() ? ads : nullptr;
}

}  // namespace convoy::testing
