#include "cloud/service_request.h"

#include <glib.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "cloud/curl_library.h"
#include "core/constants.h"
#include "platform/session_end.h"

namespace cloud {
namespace {

std::mutex endpoint_mutex;
ServiceEndpoint& endpoint_slot() {
    static ServiceEndpoint e;
    return e;
}

// Only called once post() has found the library.
const CurlLibrary& lib() { return *curl_library(); }

struct Received {
    std::string body;
    // A reply larger than this is no answer the page gives; the request fails rather than fill
    // the memory.
    size_t max_bytes = 0;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Received*>(user);
    const size_t n = size * count;
    if (r->body.size() + n > r->max_bytes) return 0;  // libcurl ends the transfer with an error
    r->body.append(data, n);
    return n;
}

using Clock = std::chrono::steady_clock;

// The wait for data, measured from the last byte either way. libcurl's own low-speed rule
// averages over a window that still holds the request's bytes, which nearly doubled the wait
// after a request with a body.
struct Silence {
    CURL* handle = nullptr;
    Clock::duration limit{};
    bool connected = false;  // before that the connect time-out rules
    curl_off_t down = -1, up = -1;
    Clock::time_point last;
};

// libcurl calls this at least once a second, and whenever data moves; non-zero ends the request.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    // Nobody waits for the answer once the session ends: the close must not wait for it.
    if (platform::session_end_requested()) return 1;
    auto* s = static_cast<Silence*>(user);
    const Clock::time_point now = Clock::now();
    if (!s->connected) {
        curl_off_t handshake_done = 0;
        if (lib().easy_getinfo(s->handle, CURLINFO_APPCONNECT_TIME_T, &handshake_done) != CURLE_OK ||
            handshake_done == 0)
            return 0;
        s->connected = true;
        s->last = now;
    }
    if (down != s->down || up != s->up) {
        s->down = down;
        s->up = up;
        s->last = now;
        return 0;
    }
    return now - s->last >= s->limit ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* c) const { lib().easy_cleanup(c); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { lib().mime_free(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { lib().slist_free_all(l); }
};

std::string user_agent() {
    const core::Value* ua = core::headers().find("User-Agent");
    return ua && ua->is_str() ? ua->as_str() : std::string();
}

// Every request's frame. Returns false when an option is refused, which fails the request.
bool set_frame(CURL* c, const std::string& url, int timeout, const ServiceEndpoint& ep, curl_slist* headers,
               Received& received, Silence& silence) {
    const long connect = ep.connect_seconds ? *ep.connect_seconds : timeout;
    silence.handle = c;
    silence.limit = std::chrono::seconds(ep.silence_seconds ? *ep.silence_seconds : timeout);
    bool ok = lib().easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // Only HTTPS, and no redirects: a reply is the page's own answer or no answer.
    ok = ok && lib().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (!ep.ca_file.empty()) ok = ok && lib().easy_setopt(c, CURLOPT_CAINFO, ep.ca_file.c_str()) == CURLE_OK;
    if (!ep.no_proxy.empty()) ok = ok && lib().easy_setopt(c, CURLOPT_NOPROXY, ep.no_proxy.c_str()) == CURLE_OK;
    // Signals would reach the whole process; the requests run on worker threads.
    ok = ok && lib().easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_XFERINFODATA, &silence) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(ep.total_seconds)) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_USERAGENT, user_agent().c_str()) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data) == CURLE_OK;
    ok = ok && lib().easy_setopt(c, CURLOPT_WRITEDATA, &received) == CURLE_OK;
    return ok;
}

// A large body would otherwise wait a second for the server's "100 Continue".
std::unique_ptr<curl_slist, ListDeleter> request_headers() {
    return std::unique_ptr<curl_slist, ListDeleter>(lib().slist_append(nullptr, "Expect:"));
}

std::optional<Reply> perform(CURL* c, Received& received) {
    if (lib().easy_perform(c) != CURLE_OK) return std::nullopt;
    long status = 0;
    if (lib().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0) return std::nullopt;
    return Reply{status, std::move(received.body)};
}

template <class Body>
std::optional<Reply> post(const std::string& url, int timeout, size_t max_reply, Body&& body) {
    try {
        if (platform::session_end_requested() || !curl_library()) return std::nullopt;
        const ServiceEndpoint ep = service_endpoint();
        std::unique_ptr<CURL, EasyDeleter> c(lib().easy_init());
        auto headers = request_headers();
        if (!c || !headers) return std::nullopt;
        Received received;
        received.max_bytes = max_reply;
        Silence silence;
        if (!set_frame(c.get(), url, timeout, ep, headers.get(), received, silence)) return std::nullopt;
        return body(c.get(), received);
    } catch (const std::exception&) {  // out of memory while building: no request was made
        return std::nullopt;
    }
}

}  // namespace

void set_service_endpoint(ServiceEndpoint endpoint) {
    std::lock_guard lock(endpoint_mutex);
    endpoint_slot() = std::move(endpoint);
}

ServiceEndpoint service_endpoint() {
    std::lock_guard lock(endpoint_mutex);
    return endpoint_slot();
}

std::string address(std::string_view page_url) {
    const std::string base = service_endpoint().base_url;
    if (base.empty() || page_url.substr(0, core::C_URL.size()) != core::C_URL) return std::string(page_url);
    return base + std::string(page_url.substr(core::C_URL.size()));
}

std::optional<Reply> post_form(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                               int timeout, size_t max_reply) {
    return post(url, timeout, max_reply, [&](CURL* c, Received& received) -> std::optional<Reply> {
        std::string form;
        for (const auto& [name, value] : fields) {
            char* n = lib().easy_escape(c, name.data(), static_cast<int>(name.size()));
            char* v = lib().easy_escape(c, value.data(), static_cast<int>(value.size()));
            const bool escaped = n && v;
            if (escaped) {
                if (!form.empty()) form += '&';
                form.append(n).append("=").append(v);
            }
            lib().free(n);
            lib().free(v);
            if (!escaped) return std::nullopt;
        }
        if (lib().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size())) != CURLE_OK ||
            lib().easy_setopt(c, CURLOPT_POSTFIELDS, form.c_str()) != CURLE_OK)
            return std::nullopt;
        return perform(c, received);
    });
}

std::optional<Reply> post_file_part(const std::string& url, const std::string& name, std::string_view bytes,
                                    int timeout, size_t max_reply) {
    return post(url, timeout, max_reply, [&](CURL* c, Received& received) -> std::optional<Reply> {
        std::unique_ptr<curl_mime, MimeDeleter> mime(lib().mime_init(c));
        curl_mimepart* part = mime ? lib().mime_addpart(mime.get()) : nullptr;
        if (!part || lib().mime_name(part, name.c_str()) != CURLE_OK ||
            lib().mime_filename(part, name.c_str()) != CURLE_OK ||
            lib().mime_data(part, bytes.data(), bytes.size()) != CURLE_OK ||
            lib().easy_setopt(c, CURLOPT_MIMEPOST, mime.get()) != CURLE_OK)
            return std::nullopt;
        return perform(c, received);
    });
}

std::optional<Reply> post_empty(const std::string& url, int timeout, size_t max_reply) {
    return post(url, timeout, max_reply, [&](CURL* c, Received& received) -> std::optional<Reply> {
        if (lib().easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L) != CURLE_OK ||
            lib().easy_setopt(c, CURLOPT_POSTFIELDS, "") != CURLE_OK)
            return std::nullopt;
        return perform(c, received);
    });
}

std::optional<std::string> reply_text(std::string_view body) {
    if (!g_utf8_validate_len(body.data(), body.size(), nullptr)) return std::nullopt;
    return std::string(body);
}

std::string reply_text_lossy(std::string_view body) {
    if (auto text = reply_text(body)) return *text;
    gchar* valid = g_utf8_make_valid(body.data(), static_cast<gssize>(body.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

}  // namespace cloud
