// What the toolkit itself has to say, its log and its failed assertions, goes to standard error.
// wxWidgets would show it in native boxes of its own: labelled by the locale, opened outside any
// handler, and out of reach of the end of the session, which cannot end them.
#pragma once

namespace ui {

// Call once, right after the toolkit has started.
void send_toolkit_messages_to_stderr();

}  // namespace ui
