// Texts between our UTF-8 strings and wxWidgets. Every literal and stored text goes through
// these: wxString's own narrow conversion follows the locale, and under LANG=C (CI, many session
// managers) it turns Chinese into empty strings.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

namespace ui {

inline wxString text(std::string_view utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

inline std::string utf8(const wxString& s) {
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

}  // namespace ui
