/*
 * Each frame is a round of use() calls closed by one end_frame(). An element's look is live while
 * new, rendered into a layer the second frame running, and reused after that; end_frame() returns
 * the elements that went undrawn.
 */
#include "platform/render/ui_layer_plan.h"

#include <gtest/gtest.h>

namespace convoy {
namespace {

using Use = UiLayerPlan::Use;

TEST(UiLayerPlan, AStillLookIsDrawnIntoItsLayerOnceAndAChangedOneAsItIsUntilItHolds) {
    UiLayerPlan plan;
    std::vector<Use> dial;
    std::vector<Use> readout;
    // The return to "a" at frame 7 is live again: an earlier look is not remembered once another
    // has replaced it.
    const std::vector<std::string> dial_keys{"a", "a", "a", "a", "b", "b", "b", "a", "a"};
    for (std::size_t frame = 0; frame < dial_keys.size(); ++frame) {
        dial.push_back(plan.use(1, dial_keys[frame]));
        readout.push_back(plan.use(2, std::to_string(frame)));  // a new look every frame
        EXPECT_TRUE(plan.end_frame().empty());
    }
    EXPECT_EQ(dial, (std::vector<Use>{Use::kLive, Use::kRender, Use::kReuse, Use::kReuse, Use::kLive,
                                      Use::kRender, Use::kReuse, Use::kLive, Use::kRender}));
    EXPECT_EQ(readout, std::vector<Use>(dial_keys.size(), Use::kLive));
}

TEST(UiLayerPlan, AnElementNotDrawnInAFrameLosesItsLayerAndStartsAfresh) {
    UiLayerPlan plan;
    EXPECT_EQ(plan.use(1, "a"), Use::kLive);
    EXPECT_EQ(plan.use(2, "b"), Use::kLive);
    EXPECT_TRUE(plan.end_frame().empty());
    EXPECT_EQ(plan.use(1, "a"), Use::kRender);
    // Element 2 is reported although its one use so far was live.
    EXPECT_EQ(plan.end_frame(), std::vector<std::uintptr_t>{2});
    EXPECT_EQ(plan.use(1, "a"), Use::kReuse);
    EXPECT_EQ(plan.use(2, "b"), Use::kLive);  // back, with nothing kept of it
    EXPECT_TRUE(plan.end_frame().empty());
}

}  // namespace
}  // namespace convoy
