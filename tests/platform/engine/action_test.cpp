#include "platform/engine/action.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace convoy {
namespace {

TEST(Action, DroppedOrResetConnectionUnsubscribes) {
    Action action;
    std::vector<std::string> got;
    Connection kept = action.bind([&] { got.push_back("kept"); });
    {
        Connection scoped = action.bind([&] { got.push_back("scoped"); });
        action.invoke();
    }
    action.invoke();
    EXPECT_TRUE(action.has_subscribers());
    kept.reset();
    action.invoke();
    EXPECT_EQ(got, (std::vector<std::string>{"kept", "scoped", "kept"}));
    EXPECT_FALSE(action.has_subscribers());
}

TEST(Action, MovedConnectionKeepsItsHandlerAndAssignmentDropsTheOld) {
    Action action;
    int first = 0;
    int second = 0;
    Connection c = action.bind([&] { ++first; });
    Connection other = action.bind([&] { ++second; });
    c = std::move(other);  // the first handler goes, the second stays with `c`
    other.reset();         // a moved-from connection unbinds nothing
    action.invoke();
    Connection moved(std::move(c));
    c.reset();
    action.invoke();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}

// A handler that unsubscribes itself and a later one during a call: both still run in
// that call (the call works on the handlers bound when it started), neither in the next;
// one subscribed during the call waits for the next call.
TEST(Action, UnsubscribingDuringACallTakesEffectFromTheNextCall) {
    Action action;
    std::vector<std::string> got;
    Connection first;
    Connection second;
    Connection added;
    first = action.bind([&] {
        got.push_back("first");
        first.reset();
        second.reset();
        if (!added.connected()) {
            added = action.bind([&] { got.push_back("added"); });
        }
    });
    second = action.bind([&] { got.push_back("second"); });
    action.invoke();
    action.invoke();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second", "added"}));
}

TEST(Action, ConnectionOutlivingItsActionOrAClearIsHarmless) {
    std::optional<Connection> outliving;
    {
        Action action;
        outliving = action.bind([] {});
        EXPECT_TRUE(outliving->connected());
    }
    EXPECT_FALSE(outliving->connected());
    outliving.reset();  // unbinds from nothing

    Action action;
    int calls = 0;
    Connection cleared = action.bind([&] { ++calls; });
    action.clear();
    EXPECT_FALSE(action.has_subscribers());
    Connection later = action.bind([&] { calls += 10; });
    cleared.reset();  // must not drop the handler subscribed after the clear
    action.invoke();
    EXPECT_EQ(calls, 10);
}

TEST(Action, HandlerMayDestroyTheActionItIsCalledFrom) {
    auto action = std::make_unique<Action>();
    std::vector<std::string> got;
    Connection destroyer = action->bind([&] {
        got.push_back("destroyer");
        action.reset();
    });
    Connection after = action->bind([&] { got.push_back("after"); });
    action->invoke();
    EXPECT_EQ(got, (std::vector<std::string>{"destroyer", "after"}));
}

}  // namespace
}  // namespace convoy
