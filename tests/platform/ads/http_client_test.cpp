/*
 * Runs the threaded HTTP client against a small server on the loopback address and checks what
 * each kind of answer turns into. The server works on its own thread, while the client hands its
 * completion to the engine's main thread, so frames must be stepped before a result is seen. The
 * cases cover success, an error status, a refused connection, a timeout, a URL that is not HTTP,
 * and a client destroyed during a transfer.
 */
#include "platform/ads/http_client.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// A tiny HTTP server on 127.0.0.1 for one test: "/ok" answers 200 with a body, "/missing"
// 404, "/slow" never answers. It stops by itself when the test ends.
class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for any free port, so parallel test runs do not collide;
        // getsockname then reads back the port that was chosen.
        address.sin_port = 0;
        // EXPECT is used because ASSERT returns from the function, which GoogleTest does not allow
        // in a constructor.
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 8), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, since serve reads the listener as soon as it runs.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // The order matters: raise the flag, wait for the thread, then close the listener. Closing
        // it earlier would leave serve polling a descriptor that may already belong to something
        // else.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    [[nodiscard]] std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void serve() {
        // Bounded: at most a few seconds and a handful of connections.
        for (int round = 0; round < 500 && !stop_; ++round) {
            pollfd p{listener_, POLLIN, 0};
            // Waiting 10 ms at a time lets the loop notice the stop flag soon; 500 idle rounds
            // make about 5 seconds.
            if (::poll(&p, 1, 10) <= 0) {
                continue;
            }
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            char buffer[2048] = {};
            const ssize_t n = ::recv(client, buffer, sizeof buffer - 1, 0);
            // A closed connection gives 0 and an error gives -1; both become an empty request,
            // which matches no path and ends up in the last branch.
            const std::string request(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
            std::string reply;
            // The space after the path is part of the match, so a longer path such as "/okay" is
            // not taken for "/ok".
            if (request.find("GET /ok ") == 0) {
                reply = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
            } else if (request.find("GET /missing ") == 0) {
                reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            } else {
                // "/slow": hold the connection until the client gives up or the test ends.
                while (!stop_) {
                    pollfd c{client, POLLIN, 0};
                    // Further bytes from the client are read and ignored; a result of 0 or less
                    // means it has gone away, which ends the wait.
                    if (::poll(&c, 1, 10) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) {
                        break;
                    }
                }
            }
            // The silent path leaves the reply empty and closes without an answer. MSG_NOSIGNAL
            // keeps a client that has already left from ending the whole test process with
            // SIGPIPE.
            if (!reply.empty()) {
                (void)::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the test's thread sets it while the server's thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs frames until the completion has arrived; the wall-clock bound only guards the test.
std::optional<HttpResponse> run_get(TestEngine& t, HttpClient& http, const std::string& url,
                                    HttpOptions options = {}) {
    std::optional<HttpResponse> result;
    http.get(
        url, [&](const HttpResponse& r) { result = r; }, options);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result && std::chrono::steady_clock::now() < give_up) {
        // The completion runs on the main thread during a frame, so waiting without stepping would
        // never see it. The short sleep leaves the transfer time to progress.
        t.step_frames(1);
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
    // The status survives the failure, so a caller can tell a server's refusal from a connection
    // that never gave an answer, where it is 0.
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
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
}

TEST(ThreadedHttp, SilentServerTimesOut) {
    TestEngine t;
    LoopbackServer server;
    HttpClient http(t->main_thread());
    HttpOptions options;
    // Far below the 10 seconds run_get waits, so it is the client's own limit that ends the
    // request.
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
    // An empty body shows that nothing of the local file was handed over, even though the
    // completion did arrive.
    EXPECT_TRUE(r->body.empty());

    LoopbackServer server;
    bool called = false;
    {
        HttpClient doomed(t->main_thread());
        doomed.get(server.url("/slow"), [&](const HttpResponse&) { called = true; });
    }  // returns at once: the transfer is aborted
    // Frames run after the client is gone, so a completion that was still queued would have its
    // chance to set the flag.
    t.step_frames(2);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace convoy
