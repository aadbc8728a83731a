/*
 * Keeps the backdrop's visibility equal to whether a listed dialog is showing, by polling the list
 * on each late update. The component sits on a separate object, so hiding the backdrop cannot
 * switch off the code that has to show it again.
 */
#include "layouts/dialog_shade.h"

#include <algorithm>

#include "layouts/layout_kit.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

DialogShade& add_dialog_shade(Engine& engine) {
    SceneObject& shade = layout::hidden(
        layout::panel(engine.create_object("DialogShade"),
                      layout::Place{{0.5F, 0.5F}, {0.0F, 0.0F}, {10000.0F, 10000.0F}, 30.0F}, "backdrop"));
    auto& shading = engine.create_object("DialogShading").add_component<DialogShade>();
    shading.shade = &shade;
    return shading;
}

void DialogShade::late_update() {
    SceneObject* dimmer = shade.get();
    if (dimmer == nullptr) {
        return;
    }
    // An empty list or an unset reference counts as nothing showing.
    const bool any = std::any_of(dialogs.begin(), dialogs.end(), [](const Ref<SceneObject>& dialog) {
        return dialog && dialog->active_in_hierarchy();
    });
    if (dimmer->active_self() != any) {
        dimmer->set_active(any);
    }
}

}  // namespace convoy
