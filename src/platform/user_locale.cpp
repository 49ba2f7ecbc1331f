#include "platform/user_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include <wx/translation.h>
#include <wx/uilocale.h>

namespace platform {

namespace {

// Whether the characters of the locale the environment names are UTF-8. Every text of ours is,
// and a system text in another set (strerror's, in a message of ours) would empty the whole
// message when the toolkit reads it as UTF-8.
bool user_characters_are_utf8() {
    const locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (!user) return false;  // a locale the system lacks
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0;
    freelocale(user);
    return utf8;
}

}  // namespace

void take_user_locale() {
    if (!user_characters_are_utf8()) return;
    // The toolkit's own locale object, so that its date and time controls follow the same locale
    // as GTK and the C library.
    wxUILocale::UseDefault();
    std::setlocale(LC_NUMERIC, "C");
}

void use_toolkit_translations() {
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->AddStdCatalog();
}

}  // namespace platform
