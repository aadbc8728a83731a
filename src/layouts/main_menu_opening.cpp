/*
 * Plays the menu's animations, then hides the splash at once or shows it and schedules its
 * removal; the delayed call holds a Ref, so it does nothing if the menu is gone.
 */
#include "layouts/main_menu_opening.h"

#include "game/menus/main_menu_scipt.h"
#include "platform/engine/scene_object.h"

namespace convoy {

void MainMenuOpening::start() {
    MainMenuScipt* m = menu.get();
    if (m == nullptr) {
        return;
    }
    m->allAnim();
    if (!MainMenuScipt::is_splash_screen) {
        set_active(m->splash_screen, false);
        return;
    }
    set_active(m->splash_screen, true);
    Ref<MainMenuScipt> ref = menu;
    invoke("showSplashScreen", splash_seconds, [ref] {
        if (MainMenuScipt* mm = ref.get()) {
            mm->showSplashScreen();
        }
    });
}

}  // namespace convoy
