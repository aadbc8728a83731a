#include "game/menus/vehicle_selection_w.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/stored_progress.h"
#include "game/menus/screen_flow.h"
#include "platform/engine/scene_object.h"
#include "support/menu_layouts.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Indices of the shown children of `holder`, or of their child `sub` when given.
std::vector<int> shown_entries(TestEngine& t, const std::string& holder, int sub = -1) {
    std::vector<int> on;
    SceneObject* h = t->find(holder);
    for (std::size_t i = 0; h != nullptr && i < h->child_count(); ++i) {
        SceneObject* o = sub < 0 ? h->child(i) : h->child(i)->child(static_cast<std::size_t>(sub));
        if (o->active_self()) {
            on.push_back(static_cast<int>(i));
        }
    }
    return on;
}

TEST(vehicleSelectionW, OpensOnTheStoredVehicleWithItsPanelAndNameMarkerAndStepsLeaveThem) {
    TestEngine t;
    t.prefs().set_int(progress::kVehicle, 3);
    testing::VehicleSelectionLayout layout;
    layout.wide = true;
    testing::add_challenge_road(t.engine(), {}, layout);
    ASSERT_TRUE(t->load_screen_now(screen_index::kVehicleSelection));
    t.step_frames(1);
    EXPECT_EQ(shown_entries(t, "Vehicles"), std::vector<int>{3});
    EXPECT_EQ(shown_entries(t, "Properties"), std::vector<int>{3});
    EXPECT_EQ(shown_entries(t, "PlayerNames", 1), std::vector<int>{3});
    // The entries' other children are not markers and stay as laid out.
    EXPECT_EQ(shown_entries(t, "PlayerNames", 0), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(t.log().contains("vehicle no = 3"));

    ASSERT_TRUE(t.press("NextVehicle"));
    EXPECT_EQ(shown_entries(t, "Vehicles"), std::vector<int>{4});
    EXPECT_EQ(shown_entries(t, "Properties"), std::vector<int>{3});
    EXPECT_EQ(shown_entries(t, "PlayerNames", 1), std::vector<int>{3});

    auto* screen = t->find_component<vehicleSelectionW>();
    ASSERT_NE(screen, nullptr);
    screen->CycleSelect(1);
    EXPECT_EQ(shown_entries(t, "Vehicles"), std::vector<int>{1});
    EXPECT_EQ(shown_entries(t, "Properties"), std::vector<int>{1});
    EXPECT_EQ(shown_entries(t, "PlayerNames", 1), std::vector<int>{1});
}

}  // namespace
}  // namespace convoy
