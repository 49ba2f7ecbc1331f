// Closing the main window: by the user after a question, or at the end of the session without
// one. Destroying the window ends the event loop.
#include <cstdio>
#include <filesystem>

#include <wx/app.h>
#include <wx/dialog.h>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/tray_icon.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/task_rules.h"

namespace {

bool period_running(const core::Value& curr_tomato) { return !core::slot(curr_tomato, core::C_T_START).is_none(); }

bool task_file_exists() {
    std::error_code ec;
    return std::filesystem::exists(core::data_path("tasks.t"), ec);
}

}  // namespace

bool D0_MainFrame::closing() const { return wxTheApp && wxTheApp->IsScheduledForDestruction(const_cast<D0_MainFrame*>(this)); }

void D0_MainFrame::OnWindowClose(wxCloseEvent&) { OnWindowClose(CloseForm::ask); }

void D0_MainFrame::OnWindowEndSession(wxCloseEvent&) {
    // Bound on the application object, outside guarded(): catch here.
    try {
        OnWindowClose(CloseForm::session_end);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta: end of session: %s\n", e.what());
    }
    shutdown = true;
}

void D0_MainFrame::OnWindowClose(CloseForm form) {
    if (shutdown || closing()) return;
    // After the settings dialog wiped the data (or a first start that never saved): nothing to
    // keep, nothing to ask.
    if (!task_file_exists()) {
        TimerRefresh.Stop();
        remove_tray_icon();
        destroy_window();
        return;
    }
    if (form == CloseForm::session_end) {
        close_session_end();
        return;
    }
    push_sync_if_due();
    ui::MessageBox ask(this, "您确定要退出吗？", "退出", wxYES_NO | wxICON_WARNING);
    const int answer = ask.ShowModal();
    // The session may have ended while the question was open; that close has done everything.
    if (shutdown || closing() || answer != wxID_YES) return;
    if (period_running(curr_tomato)) CountDownClose();
    FinishRecordSaves();  // a record.json written in the background is told before the rest
    TimerRefresh.Stop();
    if (!save_or_quit_anyway()) {
        // The user stays: the window goes on working as before the close.
        TimerRefresh.Start(1000);
        return;
    }
    remove_tray_icon();
    destroy_window();
}

// The session may end at any moment after the notice: record and save before anything that
// can wait, and open no dialog.
void D0_MainFrame::close_session_end() {
    end_open_modal_dialogs();
    if (period_running(curr_tomato)) CountDownClose(true);
    wait_for_record_saves();  // every record is in record.json before the process may end
    TimerRefresh.Stop();
    try {
        WriteUserData();
    } catch (const std::exception& e) {
        // Nobody can be asked now; the previous files are still whole.
        std::fprintf(stderr, "orvanta: saving at the end of the session failed: %s\n", e.what());
    }
    push_sync_if_due();
    remove_tray_icon();
    destroy_window();
}

void D0_MainFrame::push_sync_if_due() {
    if (!core::truthy(setting("keep_sync"))) return;
    const core::Value newest = core::GetLastModifiedTime(tasks);
    if (newest.is_number() && newest.to_double() > last_time_sync_2_cloud) CloudGoSync();
}

// True when the files were written or the user chose to quit without them.
bool D0_MainFrame::save_or_quit_anyway() {
    try {
        WriteUserData();
        return true;
    } catch (const std::exception& e) {  // core::SaveError, or anything else that stopped the save
        ui::MessageBox box(this, (std::string("数据保存失败：\n") + e.what() + "\n\n是否不保存直接退出？"),
                            "保存失败", wxYES_NO | wxNO_DEFAULT | wxICON_ERROR);
        return box.ShowModal() == wxID_YES;
    }
}

// The frame is deleted at the next idle time, which only an event brings; a close started by a
// signal or the session manager brings none, so ask for one.
void D0_MainFrame::destroy_window() {
    Destroy();
    wxWakeUpIdle();
}

void D0_MainFrame::remove_tray_icon() {
    if (!tbIcon) return;
    tbIcon->RemoveIcon();
    tbIcon->Destroy();
    tbIcon = nullptr;
}

// A dialog left open under the window would outlive it; its opener sees a cancel.
void D0_MainFrame::end_open_modal_dialogs() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* d = dynamic_cast<wxDialog*>(w);
        if (d && d->IsModal()) d->EndModal(wxID_CANCEL);
    }
}
