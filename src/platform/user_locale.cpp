#include "platform/user_locale.h"

#include <clocale>

#include <wx/translation.h>
#include <wx/uilocale.h>

namespace platform {

void take_user_locale() {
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
