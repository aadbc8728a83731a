/*
 * Checks how long a handler stays in an SDK callback list: bind returns a Connection, and the
 * handler is called for as long as that Connection holds it. The tests end connections by scope,
 * reset, move and destruction of the list, also in the middle of an emit, and then look at which
 * handlers were still reached. The last test does the same for a list whose handlers answer yes or
 * no.
 */
#include "platform/ad_sdks/sdk_event.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace convoy {
namespace {

TEST(Connection, UnbindsWhenDestroyedOrReset) {
    SdkEvent<int> event;
    std::vector<std::string> got;
    Connection kept = event.bind([&](int v) { got.push_back("kept " + std::to_string(v)); });
    {
        Connection scoped = event.bind([&](int v) { got.push_back("scoped " + std::to_string(v)); });
        event.emit(1);
    }
    // The scoped handler left with its block, so 2 reaches only the kept one, and 3 reaches
    // nobody.
    event.emit(2);
    kept.reset();
    event.emit(3);
    EXPECT_EQ(got, (std::vector<std::string>{"kept 1", "scoped 1", "kept 2"}));
    EXPECT_TRUE(event.empty());
}

TEST(Connection, MoveAssignUnbindsTheOverwrittenHandler) {
    SdkEvent<> event;
    int first = 0;
    int second = 0;
    Connection c = event.bind([&] { ++first; });
    Connection moved_from = event.bind([&] { ++second; });
    c = std::move(moved_from);  // the first handler goes, the second stays with `c`
    moved_from.reset();         // a moved-from connection unbinds nothing
    event.emit();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Move construction hands the binding over without adding a second one, so the next emit
    // raises `second` by one, from 1 to 2.
    Connection constructed(std::move(c));
    event.emit();
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(c.connected());
    EXPECT_TRUE(constructed.connected());
}

TEST(Connection, OutlivingItsListIsHarmless) {
    Connection connection;
    {
        auto event = std::make_unique<SdkEvent<>>();
        connection = event->bind([] {});
        EXPECT_TRUE(connection.connected());
    }
    EXPECT_FALSE(connection.connected());
    connection.reset();  // the list is gone: nothing to touch
}

TEST(Connection, AHandlerMayUnbindItselfAndALaterOne) {
    SdkEvent<> event;
    std::vector<std::string> got;
    Connection later;
    Connection self = event.bind([&] {
        got.emplace_back("self");
        // The lambda still reads its captures after this line, so emit has to keep a running
        // handler alive until it returns, even once it is unbound.
        self.reset();
        later.reset();
    });
    later = event.bind([&] { got.emplace_back("later"); });
    event.emit();  // `later` was unbound by an earlier handler of the same call: skipped
    event.emit();
    EXPECT_EQ(got, std::vector<std::string>{"self"});
}

TEST(Connection, AHandlerMayDestroyTheListItIsCalledFrom) {
    auto event = std::make_unique<SdkEvent<>>();
    int calls = 0;
    Connection first = event->bind([&] {
        ++calls;
        event.reset();
    });
    Connection second = event->bind([&] { ++calls; });
    event->emit();
    EXPECT_EQ(calls, 2);  // the call goes on over the list as it was
    EXPECT_FALSE(first.connected());
}

TEST(SdkQuestion, YesUnlessAHandlerSaysNoAndUnbindsLikeAnEvent) {
    SdkQuestion<const std::string&> question;
    EXPECT_TRUE(question.ask("Default"));
    Connection yes = question.bind([](const std::string&) { return true; });
    // The optional lets the test destroy this Connection early. For "Default" this handler says no
    // and outvotes the other; for "Other" both say yes.
    std::optional<Connection> no = question.bind([](const std::string& l) { return l != "Default"; });
    EXPECT_FALSE(question.ask("Default"));
    EXPECT_TRUE(question.ask("Other"));
    no.reset();
    EXPECT_TRUE(question.ask("Default"));
    EXPECT_EQ(question.size(), 1U);
}

}  // namespace
}  // namespace convoy
