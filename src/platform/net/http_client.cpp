#include "platform/net/http_client.h"

// libcurl on a worker thread; the web build fetches through the browser (http_client_web.cpp).
#ifndef __EMSCRIPTEN__

#include <mutex>
#include <utility>

#include <curl/curl.h>

#include "platform/core/main_thread_queue.h"

namespace convoy {
namespace {

struct Sink {
    std::string* body;
    std::size_t limit;
    bool overflow = false;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflow = true;
        return 0;  // stops the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool http_url(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

HttpClient::HttpClient(MainThreadQueue& main_thread) : main_thread_(main_thread) {
    // Global set-up is not thread-safe; do it once, before any worker exists.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    worker_ = std::thread([this] { worker_loop(); });
}

HttpClient::~HttpClient() {
    abort_ = true;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void HttpClient::get(const std::string& url, std::function<void(const HttpResponse&)> done,
                     HttpOptions options) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{url, options, std::move(done)});
    wake_.notify_all();
}

void HttpClient::worker_loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (stop_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse response = perform(job);
        std::weak_ptr<char> alive = alive_;  // alive_ itself is written only by the destructor, after join
        main_thread_.post([alive, done = std::move(job.done), response = std::move(response)] {
            if (!alive.expired() && done) {
                try {
                    done(response);
                } catch (...) {
                    // A completion handler must not take the frame down with it.
                }
            }
        });
    }
}

HttpResponse HttpClient::perform(const Job& job) {
    HttpResponse response;
    if (!http_url(job.url)) {
        response.error = "only http and https URLs are fetched: " + job.url;
        return response;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        response.error = "could not start an HTTP transfer";
        return response;
    }
    Sink sink{&response.body, job.options.max_body_bytes};
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(job.options.connect_timeout_seconds * 1000.0));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(job.options.timeout_seconds * 1000.0));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        response.error = sink.overflow
                             ? "response larger than " + std::to_string(job.options.max_body_bytes) + " bytes"
                             : curl_easy_strerror(code);
        return response;
    }
    if (response.status >= 400) {
        response.error = "HTTP status " + std::to_string(response.status);
        return response;
    }
    response.ok = true;
    return response;
}

}  // namespace convoy

#endif  // __EMSCRIPTEN__
