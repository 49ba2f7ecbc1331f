#include "preferences/site_links.h"

#include "core/constants.h"

// The blog page that explains the settings; a deployment with its own site sets its own.
#ifndef ORVANTA_SETTINGS_HELP_PAGE
#define ORVANTA_SETTINGS_HELP_PAGE "1"
#endif

namespace preferences {

namespace {

std::string base() { return std::string(core::C_URL); }
std::string version() { return std::string(core::C_VERSION); }

}  // namespace

std::string help_page_url() { return base() + "show_blog_page.html?no=" + ORVANTA_SETTINGS_HELP_PAGE; }
std::string urgency_page_url() { return base() + "imporgency.html?from=" + version(); }
std::string history_page_url() { return base() + "history.html?ver=" + version(); }
std::string home_page_url() { return base() + "?ver=" + version(); }

std::string site_host() {
    std::string s = base();
    const size_t scheme = s.find("://");
    if (scheme != std::string::npos) s.erase(0, scheme + 3);
    const size_t end = s.find_first_of("/:?#");
    if (end != std::string::npos) s.erase(end);
    return s;
}

}  // namespace preferences
