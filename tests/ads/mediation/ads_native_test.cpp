/*
 * Follows a native AdMob ad from the request at start-up to a filled panel. The fixture hands the
 * layer a hidden panel with five child views, completes the SDK's start and so triggers the
 * request; a test then fills the loader and steps frames until the layer has copied the ad into
 * the views. Arrival and binding are separate steps with nativeLoaded between them, and neither
 * shows the panel: that takes a ShowNativeAd_Admob call after binding. The last test builds its
 * engine by hand to set the test mode.
 */
#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace convoy {
namespace {

using testing::count;

class AdsNative : public testing::AdsFixture {
protected:
    // Wires the panel while the layer is being built, ahead of the frames that start the networks.
    // The child names matter: they come back in the list of views registered with the ad.
    void configure(AdsManager& layer) override {
        SceneObject& p = t->create_object("NativePanel");
        p.set_active(false);
        panel = &p;
        icon = &p.create_child("Icon").add_component<UiImage>();
        choices = &p.create_child("AdChoices").add_component<UiImage>();
        headline = &p.create_child("Headline").add_component<UiText>();
        call = &p.create_child("CallToAction").add_component<UiText>();
        advertiser = &p.create_child("Advertiser").add_component<UiText>();
        layer.set_native_panel(panel, icon, choices, headline, call, advertiser);
    }
    void SetUp() override {
        build(1);
        t.step_frames(2);  // consent stored: AdMob starts on the frame after the first
        ASSERT_TRUE(admob.complete_start());
        t.step_frames(1);  // start-up completion requests the native ad
    }
    // The cast is valid only because kNative is asked for; the objects of other formats have other
    // types.
    AdmobAdLoader& loader() { return *static_cast<AdmobAdLoader*>(admob.latest(AdmobFormat::kNative)); }

    SceneObject* panel = nullptr;
    UiImage* icon = nullptr;
    UiImage* choices = nullptr;
    UiText* headline = nullptr;
    UiText* call = nullptr;
    UiText* advertiser = nullptr;
};

TEST_F(AdsNative, PanelStaysHiddenUntilTheAdArrivesThenShowsFilled) {
    auto created = calls_named(admob.calls(), "native.create");
    ASSERT_EQ(created.size(), 1U);
    EXPECT_EQ(created[0].arg("unit_id"), "admob-native");
    EXPECT_EQ(calls_named(admob.calls(), "native.load").at(0).arg("extra.npa"), "") << "no npa extra";
    ads->ShowNativeAd_Admob(true);
    EXPECT_FALSE(panel->active_self());

    ASSERT_TRUE(admob.fill(loader()));
    t.step_frames(2);  // arrives at the drain, bound in the frame's update
    ASSERT_NE(ads->adNative, nullptr);
    // The flag means an ad waiting to be bound, not an ad on hand, so it is false again once the
    // views are filled.
    EXPECT_FALSE(ads->nativeLoaded);
    EXPECT_EQ(headline->text, ads->adNative->headline_text());
    EXPECT_EQ(call->text, ads->adNative->call_to_action_text());
    EXPECT_EQ(advertiser->text, ads->adNative->advertiser_text());
    EXPECT_EQ(icon->sprite, ads->adNative->icon_image());
    EXPECT_EQ(choices->sprite, ads->adNative->adchoices_image());
    const std::vector<std::pair<std::string, std::string>> views = {{"icon", "Icon"},
                                                                    {"adchoices", "AdChoices"},
                                                                    {"headline", "Headline"},
                                                                    {"call_to_action", "CallToAction"},
                                                                    {"advertiser", "Advertiser"}};
    EXPECT_EQ(ads->adNative->registered_views(), views);
    // The earlier show call is not remembered; it has to be repeated after binding.
    ads->ShowNativeAd_Admob(true);
    EXPECT_TRUE(panel->active_self());
    ads->ShowNativeAd_Admob(false);
    EXPECT_FALSE(panel->active_self());
}

TEST_F(AdsNative, SwitchOffHidesTheBoundPanelAndHoldsTheBindingUntilBackOn) {
    ads->Enable_AdmobAdNetwork_NativeAd = false;
    ASSERT_TRUE(admob.fill(loader()));
    t.step_frames(2);
    EXPECT_TRUE(ads->nativeLoaded) << "the binding waits for the switch";
    EXPECT_EQ(headline->text, "");
    ads->ShowNativeAd_Admob(true);
    EXPECT_FALSE(panel->active_self());
    ads->Enable_AdmobAdNetwork_NativeAd = true;
    // No second fill is needed: the ad held back is bound in the next frame.
    t.step_frames(1);
    EXPECT_FALSE(ads->nativeLoaded);
    EXPECT_NE(headline->text, "");
}

TEST(AdsNativeTestMode, SampleUnitIsRequested) {
    testing::TestEngine t;
    auto& admob = t->services().set(std::make_unique<AdmobSdk>(t.engine(), SimOptions{}));
    t.prefs().set_int("GDPRPolicy", 0);
    t->begin_build();
    t->create_object("AdmobEvent").add_component<AdmobEvent>();
    AdsManager& ads = t->create_object("Adsmanager").add_component<AdsManager>();
    // Set before end_build, so the layer starts with test mode on and its first native request
    // already uses the sample unit.
    ads.TestAdsEnable = true;
    t->end_build();
    t.step_frames(2);
    ASSERT_TRUE(admob.complete_start());
    t.step_frames(1);
    EXPECT_EQ(calls_named(admob.calls(), "native.create").at(0).arg("unit_id"),
              "ca-app-pub-3940256099942544/2247696110");
}

}  // namespace
}  // namespace convoy
