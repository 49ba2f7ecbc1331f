// libcurl, opened at the first request rather than at every start of the program: it brings some
// twenty libraries (TLS, Kerberos, LDAP, SSH, HTTP/2 …) that a start without a sync never uses,
// and that would lengthen every symbol lookup the toolkit's libraries make at load time.
#pragma once

#include <curl/curl.h>

namespace cloud {

// The functions the requests use, from a library opened with RTLD_LOCAL.
struct CurlLibrary {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;  // checked by the callers' own types
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_escape) easy_escape = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_mime_init) mime_init = nullptr;
    decltype(&curl_mime_addpart) mime_addpart = nullptr;
    decltype(&curl_mime_name) mime_name = nullptr;
    decltype(&curl_mime_filename) mime_filename = nullptr;
    decltype(&curl_mime_data) mime_data = nullptr;
    decltype(&curl_mime_free) mime_free = nullptr;
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_global_cleanup) global_cleanup = nullptr;
};

// The library, its global set-up done once (from whichever thread asks first); null when it
// cannot be opened or lacks a function, and every request then fails as without a network.
const CurlLibrary* curl_library();

// The global clean-up, when the library was opened; once no request runs any more.
void close_curl_library();

}  // namespace cloud
