// The program as the end-to-end tests of the web service run it: the real main() and every
// library, with the service moved to the test's local stand-in and a hand that presses one
// button of the settings dialog, as a user would. Linked only into the test's copy of the
// program; the shipped one has neither.
//
//   ORVANTA_TEST_SERVICE_URL, ORVANTA_TEST_SERVICE_CA  the stand-in and its authority
//   ORVANTA_TEST_PRESS  "login": 登录账号, then "alice" and "secret" in its two boxes;
//                       "sync": 立即云同步
#include <glib.h>

#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textdlg.h>

#include "app/main_frame.h"
#include "cloud/service_request.h"
#include "preferences/settings_dialog.h"

namespace {

enum class Step { open_settings, press, answer_boxes, done };

std::string what_to_press;
Step step = Step::open_settings;

void click(wxButton* button) {
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
}

template <class Dialog>
Dialog* open_modal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal()) return d;
    return nullptr;
}

// A GLib timer: it also fires inside the dialogs' own loops. Each press goes through CallAfter,
// so the handler runs from the toolkit's queue as a click's would.
gboolean drive(gpointer) {
    if (!wxTheApp) return G_SOURCE_CONTINUE;
    switch (step) {
        case Step::open_settings: {
            auto* frame = dynamic_cast<D0_MainFrame*>(wxTheApp->GetTopWindow());
            if (!frame || !frame->IsShown() || !frame->PanelBtnConfig) break;
            step = Step::press;
            frame->CallAfter([frame] { click(frame->PanelBtnConfig); });
            break;
        }
        case Step::press: {
            D2_SettingsDialog* d = open_modal<D2_SettingsDialog>();
            if (!d) break;
            step = what_to_press == "login" ? Step::answer_boxes : Step::done;
            wxButton* button = what_to_press == "login" ? d->btnLogin : d->btnSync;
            d->CallAfter([button] { click(button); });
            break;
        }
        case Step::answer_boxes:
            // The password box is a text-entry box too: ask for it first.
            if (auto* password = open_modal<wxPasswordEntryDialog>()) {
                password->SetValue("secret");
                password->EndModal(wxID_OK);
                step = Step::done;
            } else if (auto* name = open_modal<wxTextEntryDialog>()) {
                name->SetValue("alice");
                name->EndModal(wxID_OK);
            }
            break;
        case Step::done: return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

const bool hooked = [] {
    if (const char* url = std::getenv("ORVANTA_TEST_SERVICE_URL")) {
        cloud::ServiceEndpoint ep;
        ep.base_url = url;
        if (const char* ca = std::getenv("ORVANTA_TEST_SERVICE_CA")) ep.ca_file = ca;
        ep.no_proxy = "127.0.0.1";
        cloud::set_service_endpoint(ep);
    }
    if (const char* press = std::getenv("ORVANTA_TEST_PRESS")) {
        what_to_press = press;
        g_timeout_add(100, drive, nullptr);
    }
    return true;
}();

}  // namespace
