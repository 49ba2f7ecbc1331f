#include "cloud/curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace cloud {

namespace {

struct Loaded {
    CurlLibrary lib;
    bool ok = false;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

std::once_flag& opened() {
    static std::once_flag once;
    return once;
}

template <class F>
bool find(void* handle, const char* name, F& into) {
    into = reinterpret_cast<F>(dlsym(handle, name));
    return into != nullptr;
}

void open_library() {
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "orvanta: the network library could not be opened: %s\n", dlerror());
        return;
    }
    CurlLibrary c;
    const bool all = find(handle, "curl_easy_init", c.easy_init) && find(handle, "curl_easy_cleanup", c.easy_cleanup) &&
                     find(handle, "curl_easy_setopt", c.easy_setopt) &&
                     find(handle, "curl_easy_perform", c.easy_perform) &&
                     find(handle, "curl_easy_getinfo", c.easy_getinfo) &&
                     find(handle, "curl_easy_escape", c.easy_escape) && find(handle, "curl_free", c.free) &&
                     find(handle, "curl_slist_append", c.slist_append) &&
                     find(handle, "curl_slist_free_all", c.slist_free_all) &&
                     find(handle, "curl_mime_init", c.mime_init) && find(handle, "curl_mime_addpart", c.mime_addpart) &&
                     find(handle, "curl_mime_name", c.mime_name) &&
                     find(handle, "curl_mime_filename", c.mime_filename) &&
                     find(handle, "curl_mime_data", c.mime_data) && find(handle, "curl_mime_free", c.mime_free) &&
                     find(handle, "curl_global_init", c.global_init) &&
                     find(handle, "curl_global_cleanup", c.global_cleanup);
    // The library stays loaded to the end of the process: handles may be in use on any thread.
    if (!all || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "orvanta: the network library could not start\n");
        return;
    }
    loaded().lib = c;
    loaded().ok = true;
}

}  // namespace

const CurlLibrary* curl_library() {
    std::call_once(opened(), open_library);
    return loaded().ok ? &loaded().lib : nullptr;
}

void close_curl_library() {
    // Opened by now or never: a request that opens it later has no worker left to run it.
    if (loaded().ok) loaded().lib.global_cleanup();
}

}  // namespace cloud
