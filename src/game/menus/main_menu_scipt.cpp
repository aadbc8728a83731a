/*
 * Drives the main menu's buttons, its exit dialog and its banner. start undoes a paused or muted
 * state and schedules the banner; after that, update handles the back key while the other methods
 * act as handlers for single actions. Requests to the ads manager are dropped when there is no
 * instance. `is_splash_screen` is static and so outlives the menu object, while `exitAdsOnce`
 * starts afresh with each one.
 */
#include "game/menus/main_menu_scipt.h"

#include "ads/mediation/ads_manager.h"
#include "game/driving/sound_manager.h"
#include "game/menus/screen_flow.h"
#include "platform/core/class_field_reset.h"
#include "platform/engine/engine.h"
#include "platform/ui/animation_flags.h"

namespace convoy {

bool MainMenuScipt::is_splash_screen = true;

namespace {
constexpr double kBannerDelaySeconds = 0.5;

// A new Engine is a new program run: the splash flag is raised again.
const ClassFieldReset kReset{[](Engine*) { MainMenuScipt::is_splash_screen = true; }};

AdsManager* ads() {
    return AdsManager::instance();
}
}  // namespace

void MainMenuScipt::start() {
    engine().time().set_time_scale(1.0);
    engine().audio().set_master_volume(1.0F);
    invoke("showBanner", kBannerDelaySeconds, [this] { showBanner(); });
}

void MainMenuScipt::update() {
    if (!engine().input().key_down(Key::kBack)) {
        return;
    }
    // Closing by key returns here, so it makes no click sound and asks for no ad; exitNo does play
    // the click.
    if (is_shown(exitDialogue)) {
        set_active(exitDialogue, false);
        return;
    }
    click(sound.get());
    set_active(exitDialogue, true);
    // Only this key path reads or sets the flag. Opening the dialog through exitDialogueMethod
    // asks for an interstitial each time and leaves the flag alone.
    if (!exitAdsOnce) {
        exitAdsOnce = true;
        show_interstitial(Ads_Network::applovin, Ads_Network::adcolony, AdPlacement::kExit);
    }
}

void MainMenuScipt::showBanner() {
    if (AdsManager* a = ads()) {
        a->ShowBanner();
    }
}

void MainMenuScipt::showSplashScreen() {
    engine().log().write("in falsee");
    set_active(splash_screen, false);
    // Lowered for the rest of the run: coming back to the menu does not raise it, only a new
    // Engine does.
    is_splash_screen = false;
}

void MainMenuScipt::buttonUnPress(SceneObject& obj) {
    scale_released(obj);
}

void MainMenuScipt::PlayClicked(SceneObject& obj) {
    scale_pressed(obj);
    click(sound.get());
    // The screen changes at the end of the frame, so the interstitial below is still requested
    // from this menu. The result is not looked at: the request goes out even when the move is
    // refused.
    move_screen(engine(), +1);
    show_interstitial(Ads_Network::Admob, Ads_Network::adcolony, AdPlacement::kMainMenu);
}

void MainMenuScipt::MoreApps(SceneObject& /*obj*/) {
    click(sound.get());
    if (AdsManager* a = ads()) {
        a->MoreApps();
    }
}

void MainMenuScipt::feedBack(SceneObject& /*obj*/) {
    click(sound.get());
    if (AdsManager* a = ads()) {
        a->RateUs();
    }
}

void MainMenuScipt::allAnim() {
    // Emptied first, or a second call would list the same animations twice.
    all_anim.clear();
    for (Animation* animation : engine().find_components<Animation>()) {
        all_anim.emplace_back(animation);
        animation->set_enabled(true);
    }
}

void MainMenuScipt::exitDialogueMethod() {
    click(sound.get());
    set_active(exitDialogue, true);
    show_interstitial(Ads_Network::applovin, Ads_Network::adcolony, AdPlacement::kExit);
}

void MainMenuScipt::exitYes() {
    click(sound.get());
    // The run ends after this frame; the frame's end and the engine's teardown write the
    // preferences to storage.
    engine().request_quit();
}

void MainMenuScipt::exitNo() {
    click(sound.get());
    set_active(exitDialogue, false);
}

void MainMenuScipt::openprivacy() {
    if (AdsManager* a = ads()) {
        a->PrivacyPolicy();
    }
}

}  // namespace convoy
