#include "platform/net/http_client.h"

// libcurl on a worker thread; the web build fetches through the browser (http_client_web.cpp).
#ifndef __EMSCRIPTEN__

#include <mutex>
#include <string>
#include <utility>

#include <curl/curl.h>
#include <dlfcn.h>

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

// libcurl is opened with the first request, not linked: with its TLS, directory and
// compression libraries it is some thirty shared objects, which every run would otherwise map
// and relocate at start-up, and most runs fetch nothing.
constexpr const char* kCurlLibrary = "libcurl.so.4";

struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    // Why libcurl cannot be used (every request then fails with it); empty when it can.
    std::string error;
};

template <typename Function>
bool find_symbol(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// Opened and set up once per process, at the first call. The first call comes from get() on
// the main thread before any worker exists: libcurl's global set-up is not thread-safe.
const CurlLibrary& curl_library() {
    static const CurlLibrary curl = [] {
        CurlLibrary c;
        void* library = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = ::dlerror();
            c.error = std::string(kCurlLibrary) + " cannot be loaded (" + (why != nullptr ? why : "unknown") +
                      "); no HTTP request can be made";
            return c;
        }
        if (!(find_symbol(library, "curl_global_init", c.global_init) &&
              find_symbol(library, "curl_easy_init", c.easy_init) &&
              find_symbol(library, "curl_easy_setopt", c.easy_setopt) &&
              find_symbol(library, "curl_easy_perform", c.easy_perform) &&
              find_symbol(library, "curl_easy_getinfo", c.easy_getinfo) &&
              find_symbol(library, "curl_easy_cleanup", c.easy_cleanup) &&
              find_symbol(library, "curl_easy_strerror", c.easy_strerror))) {
            c.error =
                std::string(kCurlLibrary) + " lacks the functions of libcurl 7; no HTTP request can be made";
            return c;
        }
        c.global_init(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return curl;
}

bool http_url(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// libcurl's set-up (TLS libraries, their configuration) and the worker wait for the first
// request: most runs make none, and start-up should not pay for them.
HttpClient::HttpClient(MainThreadQueue& main_thread) : main_thread_(main_thread) {}

HttpClient::~HttpClient() {
    abort_ = true;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void HttpClient::get(const std::string& url, std::function<void(const HttpResponse&)> done,
                     HttpOptions options) {
    std::lock_guard lock(mutex_);
    if (!worker_.joinable()) {
        (void)curl_library();
        worker_ = std::thread([this] { worker_loop(); });
    }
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
    const CurlLibrary& lib = curl_library();
    if (!lib.error.empty()) {
        response.error = lib.error;
        return response;
    }
    CURL* curl = lib.easy_init();
    if (curl == nullptr) {
        response.error = "could not start an HTTP transfer";
        return response;
    }
    Sink sink{&response.body, job.options.max_body_bytes};
    lib.easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(job.options.connect_timeout_seconds * 1000.0));
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(job.options.timeout_seconds * 1000.0));
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);
    const CURLcode code = lib.easy_perform(curl);
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    lib.easy_cleanup(curl);
    if (code != CURLE_OK) {
        response.error = sink.overflow
                             ? "response larger than " + std::to_string(job.options.max_body_bytes) + " bytes"
                             : lib.easy_strerror(code);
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
