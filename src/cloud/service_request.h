// One request to the web service: an HTTPS POST with the program's User-Agent, answered by one
// reply or failing. The server is always authenticated against trusted authorities.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cloud {

// Where requests go and whom they trust. The program keeps the defaults: C_URL and the system's
// authorities. Tests point it at a local server whose authority they made themselves; nothing
// here can turn the verification off.
struct ServiceEndpoint {
    std::string base_url;  // replaces C_URL at the front of every page address; empty: C_URL
    std::string ca_file;   // PEM file of the authorities to trust; empty: the system's
    std::string no_proxy;  // hosts reached directly whatever the proxy variables say
    int total_seconds = 30;              // whole request, so a dripping server cannot hold it
    std::optional<int> connect_seconds;  // replaces every caller's connect time-out
    std::optional<int> silence_seconds;  // replaces every caller's wait for data
};
void set_service_endpoint(ServiceEndpoint endpoint);
ServiceEndpoint service_endpoint();

// A page address as a constant names it (C_URL_LOGIN …), moved to the endpoint's base.
std::string address(std::string_view page_url);

struct Reply {
    long status = 0;
    std::string body;
};

// The largest replies kept. The pages that answer a short text get no more than a page of a
// portal or a proxy would hold; the task download may bring a whole task list.
inline constexpr size_t kTextReplyBytes = size_t(1) << 20;
inline constexpr size_t kTaskReplyBytes = size_t(64) << 20;

// Each returns nullopt when no reply came: no connection, a time-out, a TLS failure, a reply
// larger than max_reply bytes, the end of the session, or any failure while building or sending
// the request. timeout is in seconds, for connecting and for each silence once connected: the
// time since the last byte went out or came in, so a server that takes the request and says
// nothing ends it then, while one that keeps sending is bounded only by the whole request's.
std::optional<Reply> post_form(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                               int timeout, size_t max_reply);
// A multipart body of one file part whose field name and file name are both `name`.
std::optional<Reply> post_file_part(const std::string& url, const std::string& name, std::string_view bytes,
                                    int timeout, size_t max_reply);
std::optional<Reply> post_empty(const std::string& url, int timeout, size_t max_reply);

// A reply body as text. The service declares no character set; it writes UTF-8. nullopt when
// the bytes are not UTF-8.
std::optional<std::string> reply_text(std::string_view body);
// The same, with every byte sequence that is not UTF-8 shown as U+FFFD, for texts that are only
// compared or shown.
std::string reply_text_lossy(std::string_view body);

}  // namespace cloud
