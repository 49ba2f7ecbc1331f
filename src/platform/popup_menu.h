// Taking down a popup menu from code. wxWidgets has no call for it: its PopupMenu runs a loop of
// its own until the menu is gone, a loop that is no dialog's and that EndModal cannot end.
#pragma once

class wxMenu;

namespace platform {

// Hides `menu` if it is popped up, as a click outside it would: its PopupMenu returns as soon as
// its loop runs again, with no item chosen. Nothing happens to a menu that is not shown.
void close_popup_menu(wxMenu& menu);

}  // namespace platform
