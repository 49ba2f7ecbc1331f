#include "app/dialog_place.h"

namespace ui {

void centre_at_client_size(wxTopLevelWindow& dialog, wxSize client) {
    if (client == dialog.GetClientSize()) dialog.SetClientSize(client + wxSize(0, 1));
    dialog.SetClientSize(client);
    dialog.Layout();
    dialog.CentreOnParent();
}

}  // namespace ui
