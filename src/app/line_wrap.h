// Line breaks for a message box's text (window-free). wxWidgets' box lays out one label per line
// and never wraps, so a long line makes it wider than the screen; its own wrapper breaks only at
// blanks, which Chinese text has none of.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ui {

// The width of one line of UTF-8 text, in the unit of `width` below (pixels in a box).
using TextMeasure = std::function<int(std::string_view)>;

// `text` with line breaks inserted so that no line measures more than `width` where a break can
// help: only breaks are added, so removing them gives `text` back. A line breaks after a run of
// blanks (which stay at its end and are not measured), beside a wide (East Asian) character
// unless that would start a line with closing or end one with opening punctuation, and, where a
// word alone is too wide, between any two of its characters. A break never falls inside a UTF-8
// sequence nor before a combining mark or a joined character; each line keeps at least one
// character. The line breaks already in `text` stay; `width` of 0 or less wraps nothing.
std::string wrap_lines(std::string_view text, int width, const TextMeasure& measure);

}  // namespace ui
