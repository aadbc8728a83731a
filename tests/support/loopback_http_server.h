/*
 * Serves canned HTTP replies from a background thread for as long as the object lives. The
 * constructor opens the listening socket and then starts serve(), which takes one connection at a
 * time; url() gives the address to call. The destructor raises stop_, which both loops in serve()
 * check, and waits for the thread before it closes the listener.
 */
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace convoy::testing {

// A tiny HTTP server on 127.0.0.1 for one test: "/ok" answers 200 with a body, "/missing"
// 404, "/slow" never answers. It stops by itself when the test ends.
class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so tests running side by side don't collide;
        // getsockname then tells which one it was.
        address.sin_port = 0;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 8), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, because serve() uses listener_ at once. A client that connects before the
        // first accept waits in the listen queue.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // Set before the join, so the thread leaves at its next check, at most about 10 ms after
        // an idle poll began.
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
            // An idle round waits up to 10 ms, so 500 idle rounds last about 5 seconds.
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) {
                continue;
            }
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            char buffer[2048] = {};
            const ssize_t n = ::recv(client, buffer, sizeof buffer - 1, 0);
            const std::string request(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
            std::string reply;
            // The space after the path makes the match exact: "GET /okay " is not taken for "/ok".
            // A request that matches neither path is held like "/slow".
            if (request.find("GET /ok ") == 0) {
                reply = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
            } else if (request.find("GET /missing ") == 0) {
                reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            } else {
                // "/slow": hold the connection until the client gives up or the test ends.
                while (!stop_) {
                    pollfd c{client, POLLIN, 0};
                    // A recv of 0 means the client has closed, and a negative one an error;
                    // further bytes are read and dropped.
                    if (::poll(&c, 1, 10) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) {
                        break;
                    }
                }
            }
            // A held connection has no reply and is closed without a byte sent. MSG_NOSIGNAL keeps
            // a client that has already hung up from ending the test program with SIGPIPE.
            if (!reply.empty()) {
                (void)::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }
    int listener_ = -1;
    int port_ = 0;
    // Written by the destructor's thread while serve() reads it on its own, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace convoy::testing
