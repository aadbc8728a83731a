#include "layouts/medium_rect_clearance.h"

#include <gtest/gtest.h>

#include "ads/mediation/ads_manager.h"
#include "platform/engine/scene_object.h"
#include "support/loopback_http_server.h"
#include "support/online_ad_layer.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

// The settings over the pause dialog: the medium rectangle goes while they are open and is
// asked for again when they close over the pause; closed with the pause gone, it stays away.
TEST(MediumRectClearance, PutsTheMediumRectangleAwayWhileThePanelIsShownAndBackAfterOverThePause) {
    testing::LoopbackServer server;
    testing::TestEngine t;
    testing::install_online_ad_layer(t, server);
    ASSERT_NE(testing::online_ad_layer(t), nullptr);
    SceneObject& pause = t->create_object("PauseDialog");
    SceneObject& panel = t->create_object("SettingsPanel");
    panel.set_active(false);
    auto& clearance = t->create_object("MediumRectClearance").add_component<MediumRectClearance>();
    clearance.panel = &panel;
    clearance.under = &pause;
    t.step_frames(2);
    t.log().clear();

    panel.set_active(true);
    t.step_frames(1);
    EXPECT_TRUE(t.log().contains("Hide Medium Rect Banner At Adsmanager"));
    EXPECT_FALSE(t.log().contains("Show Medium Rect Banner At Adsmanager"));
    t.log().clear();
    t.step_frames(3);
    EXPECT_FALSE(t.log().contains("Medium Rect Banner")) << "asked again while nothing changed";

    panel.set_active(false);
    t.step_frames(1);
    EXPECT_TRUE(t.log().contains("Show Medium Rect Banner At Adsmanager"));
    EXPECT_TRUE(t.log().contains("Request MediumRectBanner Admob At Adsmanager"));

    panel.set_active(true);
    t.step_frames(1);
    pause.set_active(false);
    panel.set_active(false);
    t.log().clear();
    t.step_frames(1);
    EXPECT_FALSE(t.log().contains("Show Medium Rect Banner At Adsmanager")) << "no pause under it any more";
}

}  // namespace
}  // namespace convoy
