// Pages of the product web site that the settings dialog and the About box open. They live
// under the web service's own base address.
#pragma once

#include <string>

namespace preferences {

std::string help_page_url();      // the settings help page
std::string urgency_page_url();   // "imporgency.html?from=" and the version
std::string history_page_url();   // "history.html?ver=" and the version
std::string home_page_url();      // the home page with "?ver=" and the version
std::string site_host();          // the site's host name, the About box's link text

}  // namespace preferences
