// Closing the main window: by the user after a question, or at the end of the session without
// one. Destroying the window ends the event loop.
#include <cstdio>
#include <filesystem>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/weakref.h>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/modal_dialogs.h"
#include "app/refresh_rules.h"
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

bool D0_MainFrame::closing() const {
    return destroy_requested_ || (wxTheApp && wxTheApp->IsScheduledForDestruction(const_cast<D0_MainFrame*>(this)));
}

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
        // The session ended while the save failure was shown: that close has done everything.
        if (shutdown || closing()) return;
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
    // The editors just ended return only after this close: a new task whose editor has not saved
    // it would be stored as a live one.
    drop_unsaved_new_task();
    if (period_running(curr_tomato)) CountDownClose(true);
    wait_for_record_saves();  // every record is in record.json before the process may end
    TimerRefresh.Stop();
    try {
        if (tomatos_unsaved) TomatosWrite();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta: saving the focus records at the end of the session failed: %s\n", e.what());
    }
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
    if (refresh::changed_since_sync(core::GetLastModifiedTime(tasks), last_time_sync_2_cloud)) CloudGoSync();
}

// True when the files were written or the user chose to quit without them. Focus records whose
// earlier write failed are written first; the task and settings files are tried either way.
bool D0_MainFrame::save_or_quit_anyway() {
    std::string failed;
    try {
        if (tomatos_unsaved) TomatosWrite();
    } catch (const std::exception& e) {
        failed += std::string(e.what()) + "\n";
    }
    try {
        WriteUserData();
    } catch (const std::exception& e) {  // core::SaveError, or anything else that stopped the save
        failed += std::string(e.what()) + "\n";
    }
    if (failed.empty()) return true;
    ui::MessageBox box(this, "数据保存失败：\n" + failed + "\n是否不保存直接退出？", "保存失败",
                       wxYES_NO | wxNO_DEFAULT | wxICON_ERROR);
    return box.ShowModal() == wxID_YES;
}

// The frame is deleted at the next idle time, which only an event brings; a close started by a
// signal or the session manager brings none, so ask for one. A dialog still returning (the session
// ended while it was open) may run that idle time inside its own loop, under the code that opened
// it: the frame waits until every such dialog has returned.
void D0_MainFrame::destroy_window() {
    destroy_requested_ = true;
    Hide();
    ui::after_modal_runs([frame = wxWeakRef<D0_MainFrame>(this)] {
        if (!frame) return;
        frame->Destroy();
        wxWakeUpIdle();
    });
}

void D0_MainFrame::discard() {
    TimerCount.Stop();
    TimerRefresh.Stop();
    remove_tray_icon();
    destroy_window();
}

void D0_MainFrame::remove_tray_icon() {
    if (!tbIcon) return;
    tbIcon->RemoveIcon();
    tbIcon->Destroy();
    tbIcon = nullptr;
}

// A dialog left open under the window would outlive it; its opener sees a cancel.
void D0_MainFrame::end_open_modal_dialogs() { ui::end_modal_dialogs(); }
