/*
 * Polls the debug key and, once the key, the current screen and the ad layer's log switch all
 * allow it, loads the first screen named kAdTestPanelScreen; if the list has none, nothing
 * happens.
 */
#include "ads/testpanel/ad_debugger_shortcut.h"

#include "ads/mediation/ads_manager.h"
#include "platform/engine/engine.h"

namespace convoy {

void AdDebuggerShortcut::update() {
    Engine& e = engine();
    if (!e.input().key_down(Key::kDebugPanel)) {
        return;
    }
    ScreenList& screens = e.screens();
    const int current = screens.current();
    // The index is checked first, so name() is asked only about a screen in the list.
    if (current < 0 || current >= screens.size() || screens.name(current) != kMainMenuScreen) {
        return;
    }
    // A developer's tool: only while the ad layer writes its trace.
    const AdsManager* ads = e.find_component<AdsManager>();
    if (ads == nullptr || !ads->debugLogEnable) {
        return;
    }
    for (int index = 0; index < screens.size(); ++index) {
        if (screens.name(index) == kAdTestPanelScreen) {
            screens.load(index);
            return;
        }
    }
}

}  // namespace convoy
