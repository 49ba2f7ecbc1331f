// The task editor's opener: a task into the editor and, by the editor's result, back into the
// list. Timers keep firing while the editor is modal (a refresh re-sorts, a sync replaces tasks,
// a period closes), so no position or reference into tasks survives ShowModal; the task is found
// again by its C_UUID.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "core/task_rules.h"
#include "tasklist/task_dialog.h"
#include "tasklist/task_editor_rules.h"

namespace {

int position_in(const wxComboBox* box, const std::string& entry) {
    const wxString wanted = ui::text(entry);
    for (unsigned i = 0; i < box->GetCount(); ++i)
        if (box->GetString(i) == wanted) return static_cast<int>(i);
    return wxNOT_FOUND;
}

// The value setters raise none of the dialog's handlers; SetQuad runs once both levels are in.
void load_into(D1_TaskDialog& d, const tasklist::EditorLoad& t) {
    using ui::text;
    // ChangeValue leaves the name and the log unmodified: the close question asks about the
    // user's edits only.
    d.task_txt->ChangeValue(text(t.name));
    d.sponser->ChangeValue(text(t.sponsor));
    // An unknown status leaves the box on its first state, "待处理".
    if (const int at = position_in(d.progress_status, t.status); at != wxNOT_FOUND) d.progress_status->SetSelection(at);
    d.importance->SetValue(text(t.importance));
    d.urgency->SetValue(text(t.urgency));
    d.SetQuad();
    d.risk->SetSelection(t.risk);
    d.progress_num->SetValue(t.progress);
    d.auto_progress->SetValue(t.auto_progress);
    d.action_note->ChangeValue(text(t.note));
    d.task_category->ChangeValue(text(t.category));
    d.act_end_date = t.actual_end;
    d.pending_to_date = t.pending_to;
    if (t.plan_start) d.start->SetValue(*t.plan_start);
    if (t.plan_end) d.end->SetValue(*t.plan_end);
    d.today_complete->SetValue(t.pinned);
}

tasklist::EditorFields read_from(const D1_TaskDialog& d) {
    tasklist::EditorFields f;
    f.name = ui::utf8(d.task_txt->GetValue());
    f.sponsor = ui::utf8(d.sponser->GetValue());
    f.status = ui::utf8(d.progress_status->GetValue());
    f.importance = d.importance->GetValue();
    f.urgency = d.urgency->GetValue();
    f.risk = ui::utf8(d.risk->GetValue());
    f.auto_progress = d.auto_progress->GetValue();
    f.progress = d.progress_num->GetValue();
    f.note = ui::utf8(d.action_note->GetValue());
    f.category = ui::utf8(d.task_category->GetValue());
    f.plan_start = d.start->GetValue();
    f.plan_end = d.end->GetValue();
    f.actual_end = d.act_end_date;
    f.pending_to = d.pending_to_date;
    f.pinned = d.today_complete->GetValue();
    return f;
}

std::string uuid_text(const core::Value& task) {
    const core::Value& uuid = core::slot(task, core::C_UUID);
    return uuid.is_str() ? uuid.as_str() : std::string();
}

}  // namespace

int D0_MainFrame::OnTaskList_DoubleClick(wxListEvent& evt) { return OnTaskList_DoubleClick(evt.GetIndex()); }

int D0_MainFrame::OnTaskList_DoubleClick(long row) {
    currentItem = row;
    const long position = task_of_row(currentItem);
    if (position == -1) return wxID_CANCEL;
    // A copy of its own: a refresh during the editor may change the live row in place.
    const core::Value snapshot = tasks[static_cast<size_t>(position)].deep_copy();
    const std::string uuid = uuid_text(snapshot);

    int result = wxID_CANCEL;
    {
        const tasklist::EditorSize size = tasklist::editor_size(window_width);
        // On the stack: it is gone, and its delayed focus with it, before anything below runs.
        D1_TaskDialog dialog(this, wxID_ANY, ui::text("任务"), uuid, wxSize(size.width, size.height));
        load_into(dialog, tasklist::load_task(snapshot));
        dialog.SetShowPickDate();
        dialog.AutoFocus();
        result = dialog.ShowModal();
        // The session ended while the editor was open: its close has saved, and the window goes.
        if (shutdown || closing()) return wxID_CANCEL;

        const long i = core::GetTaskNumByUUID(tasks, uuid);
        if (i != -1) {
            core::Value& task = tasks[static_cast<size_t>(i)];
            const int64_t stamp = static_cast<int64_t>(now());
            if (result == wxID_OK) tasklist::write_back(task, read_from(dialog), core::str_today(std::nullopt, stamp), stamp);
            else if (result == wxID_REMOVE) tasklist::mark_removed(task, stamp);
        }
        // Saved or removed: a close from here on stores the editor's outcome.
        if (result != wxID_CANCEL && uuid == unsaved_new_task_) unsaved_new_task_.clear();
    }

    if (result != wxID_CANCEL) {
        SortRefresh();
        ReloadFilter();
    }
    // Also after a cancel: a folder chosen in the editor is in the settings.
    try {
        WriteUserData();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta: tasks.t or settings.t could not be written: %s\n", e.what());
        ui::MessageBox box(this, (std::string("任务数据保存失败：\n") + e.what() +
                                     "\n\n修改仍保留在程序中，下次保存时会一并写入。"),
                            "保存失败", wxOK | wxICON_ERROR);
        box.ShowModal();
    }
    if (has_note_area() && uuid_of_window_note == uuid) WindowLoadNote();
    return result;
}
