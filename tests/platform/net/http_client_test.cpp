/*
 * Checks HttpClient against a loopback server, and with URLs that no server answers, by looking at
 * the response its completion delivers. run_get starts a request and steps engine frames until the
 * callback has filled the result. Each test creates the engine before the client, which takes its
 * main thread object, so the client is destroyed first.
 */
#include "platform/net/http_client.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "support/loopback_http_server.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::LoopbackServer;
using testing::TestEngine;

// Runs frames until the completion has arrived; the wall-clock bound only guards the test.
std::optional<HttpResponse> run_get(TestEngine& t, HttpClient& http, const std::string& url,
                                    HttpOptions options = {}) {
    std::optional<HttpResponse> result;
    http.get(
        url, [&](const HttpResponse& r) { result = r; }, options);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result && std::chrono::steady_clock::now() < give_up) {
        t.step_frames(1);
        // The transfer runs in real time, so the pause gives it some; at the ten-second bound the
        // result is still empty and the caller's ASSERT_TRUE ends the test before reading it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

TEST(ThreadedHttp, SuccessCarriesStatusAndBody) {
    TestEngine t;
    LoopbackServer server;
    HttpClient http(t->main_thread());
    auto r = run_get(t, http, server.url("/ok"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "hello");
}

TEST(ThreadedHttp, ErrorStatusIsAFailure) {
    TestEngine t;
    LoopbackServer server;
    HttpClient http(t->main_thread());
    auto r = run_get(t, http, server.url("/missing"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(r->error, "HTTP status 404");
}

TEST(ThreadedHttp, RefusedConnectionIsAFailure) {
    TestEngine t;
    std::string url;
    {
        LoopbackServer closed;  // its port is free again once it is gone
        url = closed.url("/ok");
    }
    HttpClient http(t->main_thread());
    auto r = run_get(t, http, url);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    // No response was received, so there is no status to report; the 404 case is a failure too but
    // keeps its code.
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
}

TEST(ThreadedHttp, SilentServerTimesOut) {
    TestEngine t;
    LoopbackServer server;
    HttpClient http(t->main_thread());
    HttpOptions options;
    // Far below run_get's ten seconds, so the completion comes from the client's own limit, not
    // from the loop giving up.
    options.timeout_seconds = 0.3;
    auto r = run_get(t, http, server.url("/slow"), options);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    // The first letter is left out so that both "Timeout" and "timeout" match.
    EXPECT_NE(r->error.find("imeout"), std::string::npos) << r->error;
}

TEST(ThreadedHttp, OnlyHttpUrlsAreFetchedAndDestroyingTheClientDropsCompletions) {
    TestEngine t;
    HttpClient http(t->main_thread());
    auto r = run_get(t, http, "file:///etc/passwd");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_TRUE(r->body.empty());

    LoopbackServer server;
    bool called = false;
    {
        HttpClient doomed(t->main_thread());
        doomed.get(server.url("/slow"), [&](const HttpResponse&) { called = true; });
    }  // returns at once: the transfer is aborted
    // These frames would deliver a completion that had outlived the client.
    t.step_frames(2);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace convoy
