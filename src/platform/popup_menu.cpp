#include "platform/popup_menu.h"

#include <gtk/gtk.h>
#include <wx/menu.h>

namespace platform {

void close_popup_menu(wxMenu& menu) {
    // wxGTK's PopupMenu waits for the menu's "hide", which this sends.
    if (menu.m_menu && gtk_widget_get_visible(menu.m_menu)) gtk_menu_popdown(GTK_MENU(menu.m_menu));
}

}  // namespace platform
