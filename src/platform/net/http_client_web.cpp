#include "platform/net/http_client.h"

// The browser's transfer; the desktop build uses libcurl (http_client.cpp).
#ifdef __EMSCRIPTEN__

#include <cstring>
#include <utility>

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include "platform/core/main_thread_queue.h"

// Why the Fetch API cannot take `url` here: 0 when it can, 1 when the browser cannot parse
// the URL, 2 when this runtime has no XMLHttpRequest (Node.js). XMLHttpRequest.open would
// throw in either case, and the exception would end the program.
// clang-format off
EM_JS(int, convoy_fetch_refusal, (const char* url), {
    if (typeof XMLHttpRequest === 'undefined') {
        return 2;
    }
    try {
        new URL(UTF8ToString(url));
        return 0;
    } catch (e) {
        return 1;
    }
});
// clang-format on

namespace convoy {
namespace {

bool http_url(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// One transfer in flight, owned by itself: the browser calls back exactly once (success,
// error or timeout), and the callback closes the fetch and deletes the request. Closing
// a fetch in flight does not stop its XMLHttpRequest (which would then write into the freed
// fetch), so a client that goes away only forgets its requests: their callbacks find `alive`
// expired and clean up without posting.
struct Request {
    MainThreadQueue* main_thread = nullptr;
    std::weak_ptr<char> alive;
    std::function<void(const HttpResponse&)> done;
    HttpOptions options;
    double started_ms = 0.0;
    bool overflow = false;
};

void post(MainThreadQueue& main_thread, std::weak_ptr<char> alive,
          std::function<void(const HttpResponse&)> done, HttpResponse response) {
    main_thread.post([alive = std::move(alive), done = std::move(done), response = std::move(response)] {
        if (!alive.expired() && done) {
            try {
                done(response);
            } catch (...) {
                // A completion handler must not take the frame down with it.
            }
        }
    });
}

// The body so far, as the browser counts it (the whole length when the server sent one).
bool too_large(const emscripten_fetch_t* fetch, std::size_t limit) {
    const auto loaded = static_cast<unsigned long long>(fetch->dataOffset + fetch->numBytes);
    const auto total = static_cast<unsigned long long>(fetch->totalBytes);
    return loaded > limit || total > limit;
}

void finish(emscripten_fetch_t* fetch, bool success) {
    auto* request = static_cast<Request*>(fetch->userData);
    if (!request->alive.expired()) {
        HttpResponse response;
        response.status = fetch->status;
        const bool overflow = request->overflow || fetch->numBytes > request->options.max_body_bytes;
        if (overflow) {
            response.error =
                "response larger than " + std::to_string(request->options.max_body_bytes) + " bytes";
        } else {
            if (fetch->data != nullptr && fetch->numBytes > 0) {
                response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
            }
            if (response.status >= 400) {
                response.error = "HTTP status " + std::to_string(response.status);
            } else if (success || response.status > 0) {
                // Below 400 but not 2xx (the browser follows redirects itself, so a 304 or
                // the like): as libcurl, a response below 400 is a success. A timeout or a
                // network error leaves the status at 0, whatever arrived before it.
                response.ok = true;
            } else {
                // No response: the browser gives no reason (a refused connection, a CORS
                // refusal and an unknown host look alike), but the clock tells a timeout.
                response.status = 0;
                const double elapsed_ms = emscripten_get_now() - request->started_ms;
                response.error = request->options.timeout_seconds > 0.0 &&
                                         elapsed_ms >= request->options.timeout_seconds * 1000.0
                                     ? "Timeout was reached"
                                     : "Couldn't connect to server";
            }
        }
        post(*request->main_thread, request->alive, std::move(request->done), std::move(response));
    }
    delete request;
    // Closing a fetch that it does not count as done calls its error handler again; this one
    // has ended (a timeout leaves its state short of done), so nothing may run twice.
    fetch->__attributes.onerror = nullptr;
    fetch->__attributes.onprogress = nullptr;
    emscripten_fetch_close(fetch);
}

void on_success(emscripten_fetch_t* fetch) {
    finish(fetch, true);
}
void on_error(emscripten_fetch_t* fetch) {
    finish(fetch, false);
}
void on_progress(emscripten_fetch_t* fetch) {
    auto* request = static_cast<Request*>(fetch->userData);
    if (too_large(fetch, request->options.max_body_bytes)) {
        request->overflow = true;
    }
}

}  // namespace

HttpClient::HttpClient(MainThreadQueue& main_thread) : main_thread_(main_thread) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(const std::string& url, std::function<void(const HttpResponse&)> done,
                     HttpOptions options) {
    if (!http_url(url)) {
        HttpResponse response;
        response.error = "only http and https URLs are fetched: " + url;
        post(main_thread_, alive_, std::move(done), std::move(response));
        return;
    }
    if (const int refusal = convoy_fetch_refusal(url.c_str()); refusal != 0) {
        HttpResponse response;
        response.error = refusal == 1 ? "URL the browser cannot parse: " + url
                                      : "no HTTP in this runtime (it has no XMLHttpRequest): " + url;
        post(main_thread_, alive_, std::move(done), std::move(response));
        return;
    }
    auto* request = new Request{&main_thread_, alive_, std::move(done), options, emscripten_get_now(), false};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    // Always from the network: without REPLACE the Fetch API would answer from its own
    // IndexedDB cache first.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs =
        options.timeout_seconds > 0.0 ? static_cast<unsigned>(options.timeout_seconds * 1000.0) : 0U;
    attr.userData = request;
    attr.onsuccess = on_success;
    attr.onerror = on_error;
    attr.onprogress = on_progress;
    if (emscripten_fetch(&attr, url.c_str()) == nullptr) {
        // Not started, so no callback will come.
        HttpResponse response;
        response.error = "could not start an HTTP transfer";
        post(main_thread_, alive_, std::move(request->done), std::move(response));
        delete request;
    }
}

}  // namespace convoy

#endif  // __EMSCRIPTEN__
