// The modal dialogs whose loop is running now, whichever code opened them, for the end of the
// session. A window deleted while such a dialog runs would be deleted under the code that opened
// it, which goes on once the dialog returns; and a dialog's loop can only be left while it is the
// innermost one.
#pragma once

#include <functional>

namespace ui {

// Runs fn once no ShowModal is on the stack (an ended dialog counts until it has returned): at once
// when none is, else right after the outermost one returns, before its caller goes on.
void after_modal_runs(std::function<void()> fn);

// Ends every running modal dialog with wxID_CANCEL: the innermost at once, each one below it as
// soon as the one above has returned.
void end_modal_dialogs();

}  // namespace ui
