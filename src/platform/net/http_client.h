#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace convoy {

class MainThreadQueue;

struct HttpResponse {
    bool ok = false;    // the transfer completed with a status below 400
    long status = 0;    // HTTP status; 0 when no response arrived
    std::string body;   // at most HttpOptions::max_body_bytes
    std::string error;  // why it failed ("HTTP status 404", "Couldn't connect to server")
};

struct HttpOptions {
    double connect_timeout_seconds = 5.0;
    double timeout_seconds = 10.0;  // the whole transfer
    std::size_t max_body_bytes = 1 << 20;
};

// HTTP GET on a worker thread (libcurl), completing on the main thread through the
// engine's main-thread queue. Only http and https URLs are fetched, redirects are not
// followed, and every request is bounded by its timeouts, so nothing waits for ever.
// Reached as an engine service: engine.services().set<HttpClient>(...).
// In the web build the browser does the transfer (emscripten's Fetch API, asynchronous on
// the main thread), completing through the same queue. There the browser follows
// redirects itself and the connect timeout is part of the whole-transfer timeout.
class HttpClient {
public:
    explicit HttpClient(MainThreadQueue& main_thread);
    // Abandons the requests in flight (their callbacks never run) and joins the worker.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `done` runs on the main thread at the first drain after the request ends.
    void get(const std::string& url, std::function<void(const HttpResponse&)> done, HttpOptions options = {});

private:
#ifndef __EMSCRIPTEN__
    struct Job {
        std::string url;
        HttpOptions options;
        std::function<void(const HttpResponse&)> done;
    };
    void worker_loop();
    [[nodiscard]] HttpResponse perform(const Job& job);
#endif

    MainThreadQueue& main_thread_;
    // Shared with the completions in the queue: they run only while the client lives.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
#ifndef __EMSCRIPTEN__
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::atomic<bool> abort_{false};
    std::thread worker_;
#endif
};

}  // namespace convoy
