#include "cloud/account_block.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/button.h>
#include <wx/utils.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textdlg.h>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "platform/session_end.h"

namespace cloud {
namespace {

constexpr const char* kEntryTitle = "同步云端任务";

void relabel(wxDialog& d, wxWindowID id, const char* label) {
    if (auto* button = wxDynamicCast(d.FindWindow(id), wxButton)) button->SetLabel(ui::text(label));
}

// The toolkit's stock labels follow the locale; the box closed by Esc or its title bar answers
// Cancel even where it has no Cancel button, so the close box never logs in.
void prepare(wxTextEntryDialog& d) {
    relabel(d, wxID_OK, "确定");
    relabel(d, wxID_CANCEL, "取消");
    d.SetEscapeId(wxID_CANCEL);
    d.Bind(wxEVT_CHAR_HOOK, ui::guarded("text entry Esc", [&d](wxKeyEvent& e) {
               if (e.GetKeyCode() == WXK_ESCAPE)
                   d.EndModal(wxID_CANCEL);
               else
                   e.Skip();
           }));
    d.Fit();
    d.Centre();
}

}  // namespace

core::Value& FrameAccountHost::settings() { return frame_.settings; }
core::Value& FrameAccountHost::tasks() { return frame_.tasks; }
void FrameAccountHost::sort_refresh() { frame_.SortRefresh(); }
void FrameAccountHost::show_all_categories() {
    if (frame_.PanelFilter) frame_.PanelFilter->SetStringSelection(ui::text(core::C_FILTER_ALL));
}
background::Handle FrameAccountHost::start_sync(bool watching_lock) { return frame_.CloudGoSync(watching_lock); }
bool FrameAccountHost::collect_sync_results() { return frame_.CloudCheckInBoxTasks(); }
void FrameAccountHost::write_user_data() { frame_.WriteUserData(); }
bool FrameAccountHost::ending() {
    // A signal marks the end before the loop can deliver it: a request it cut short returns first.
    return frame_.shutdown || frame_.closing() || platform::session_end_requested();
}

DialogAccountView::DialogAccountView(wxWindow* dialog, wxWindow* login_label, wxCheckBox* keep_sync,
                                     std::function<void()> set_login_sync_btn)
    : dialog_(dialog), login_label_(login_label), keep_sync_(keep_sync),
      set_login_sync_btn_(std::move(set_login_sync_btn)) {}

std::optional<std::string> DialogAccountView::ask_account_name(const std::string& stored) {
    wxTextEntryDialog d(dialog_, ui::text("请输入岚禾·时光账户名"), ui::text(kEntryTitle), ui::text(stored),
                        wxOK | wxCANCEL | wxCENTRE);
    prepare(d);
    if (d.ShowModal() != wxID_OK) return std::nullopt;
    return ui::utf8(d.GetValue());
}

std::optional<std::string> DialogAccountView::ask_password() {
    wxPasswordEntryDialog d(dialog_, ui::text("请输入您的密码"), ui::text(kEntryTitle), wxString(), wxOK | wxCENTRE);
    prepare(d);
    if (d.ShowModal() != wxID_OK) return std::nullopt;
    return ui::utf8(d.GetValue());
}

void DialogAccountView::show_message(const std::string& text, const std::string& title) {
    ui::MessageBox box(dialog_, text, title, wxOK);
    box.ShowModal();
}

bool DialogAccountView::ask_yes_no(const std::string& text, const std::string& title) {
    ui::MessageBox box(dialog_, text, title, wxYES_NO);
    return box.ShowModal() == wxID_YES;
}

void DialogAccountView::set_login_label(const std::string& label) {
    if (!login_label_) return;
    login_label_->SetLabel(ui::text(label));
    // One line or two: the grid makes room for the new size.
    login_label_->InvalidateBestSize();
    if (dialog_) dialog_->Layout();
    login_label_->Refresh();
}

void DialogAccountView::update_block() {
    if (set_login_sync_btn_) set_login_sync_btn_();
}

bool DialogAccountView::keep_sync_ticked() { return keep_sync_ && keep_sync_->IsChecked(); }

void DialogAccountView::set_keep_sync_ticked(bool ticked) {
    if (keep_sync_) keep_sync_->SetValue(ticked);
}

void DialogAccountView::set_busy(bool busy) {
    if (!busy) {
        wxEndBusyCursor();
        return;
    }
    wxBeginBusyCursor();
    // The wait that follows holds this thread, and every repaint with it: let the screen catch up
    // first. Otherwise the box the user has just closed stays on the screen for the whole wait, and
    // the busy cursor does not show, since the toolkit puts it only on a window that it has seen
    // the pointer enter. The yield takes neither the user's input nor a timer; the toolkit paints
    // at its next frame, a few milliseconds on.
    if (!dialog_) return;
    dialog_->Update();  // waits for the display, so the events of the close are in
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        for (int i = 0; i < 20; ++i) {
            loop->YieldFor(wxEVT_CATEGORY_UI);
            wxMilliSleep(2);
        }
    dialog_->Update();
}

}  // namespace cloud
