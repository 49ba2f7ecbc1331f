// The service's own words where they enter a step report or a file that a window shows. A report
// goes whole into a message box, which lays out one label per line: an error page of a portal or
// a proxy would otherwise hold the window (and the end of the session) for minutes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cloud {

// Characters (code points) of outside text that one report line or the recorded version keeps.
inline constexpr size_t kOutsideTextLimit = 200;

// At most `limit` characters of `text`, the last of them "…" when the text was longer. A
// character is a code point; a cut never falls inside a UTF-8 sequence, and each byte that
// starts no valid sequence counts as one U+FFFD.
std::string cut_text(std::string_view text, size_t limit = kOutsideTextLimit);

// The same on one line: line breaks and other control characters (C0, DEL, C1, U+2028, U+2029)
// become blanks before the cut.
std::string report_excerpt(std::string_view text, size_t limit = kOutsideTextLimit);

}  // namespace cloud
