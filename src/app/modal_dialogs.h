// The modal dialogs whose loop is running now, whichever code opened them, and the popup menus
// shown through PopupMenuRun, for the end of the session. A window deleted while such a loop runs
// would be deleted under the code that opened it, which goes on once the loop returns; and a
// dialog's loop can only be left while it is the innermost one.
#pragma once

#include <functional>

class wxMenu;

namespace ui {

// Runs fn once no ShowModal and no popup menu is on the stack (an ended one counts until it has
// returned): at once when none is, else right after the last of them returns, before its caller
// goes on.
void after_modal_runs(std::function<void()> fn);

// Ends every running modal dialog with wxID_CANCEL: the innermost at once, each one below it as
// soon as the one above has returned. Every popup menu goes down at once: its loop is no
// dialog's, it only waits for the menu to hide, wherever it stands.
void end_modal_dialogs();

// Marks a popup menu's loop for its lifetime: hold one around PopupMenu.
class PopupMenuRun {
public:
    explicit PopupMenuRun(wxMenu& menu);
    ~PopupMenuRun();
    PopupMenuRun(const PopupMenuRun&) = delete;
    PopupMenuRun& operator=(const PopupMenuRun&) = delete;

private:
    wxMenu& menu_;
};

}  // namespace ui
