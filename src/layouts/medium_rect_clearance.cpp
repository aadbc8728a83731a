/*
 * Compares the panel's visibility with the last update and turns only a change into a request to
 * the ad layer.
 */
#include "layouts/medium_rect_clearance.h"

#include "ads/mediation/ads_manager.h"
#include "platform/engine/scene_object.h"

namespace convoy {

namespace {
bool shown(const Ref<SceneObject>& object) {
    const SceneObject* o = object.get();
    return o != nullptr && o->active_in_hierarchy();
}
}  // namespace

void MediumRectClearance::update() {
    const bool now = shown(panel);
    if (now == panel_shown_) {
        return;
    }
    // Stored before the early return below, so one change is handled once even when there is no
    // AdsManager.
    panel_shown_ = now;
    AdsManager* ads = AdsManager::instance();
    if (ads == nullptr) {
        return;
    }
    if (now) {
        ads->HideBanner_MediumRect();
    } else if (shown(under)) {
        ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    }
}

}  // namespace convoy
