// Row selection, the note box under the list and the add button. The note task is held by its
// C_UUID only: positions change at every re-sort and the list may be replaced by a sync.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "app/task_list_ctrl.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "core/task_rules.h"
#include "tasklist/task_actions.h"
#include "tasklist/task_editor_rules.h"

namespace {

// Gives the present position of the note's task, good only until tasks is next re-sorted or
// replaced, so each handler asks again instead of keeping it.
long note_task(const D0_MainFrame& f) {
    if (f.uuid_of_window_note.empty()) return -1;
    return core::GetTaskNumByUUID(f.tasks, f.uuid_of_window_note);
}

// A C_UUID that is not a string becomes an empty text, which note_task takes as "no task", so the
// note box ends up disabled.
std::string uuid_text(const core::Value& task) {
    const core::Value& uuid = core::slot(task, core::C_UUID);
    return uuid.is_str() ? uuid.as_str() : std::string();
}

}  // namespace

void D0_MainFrame::OnTaskList_ItemSelected(wxListEvent& evt) {
    // Set before any early return, because the menu and the stick handler need the row even when
    // the note stays where it is.
    currentItem = evt.GetIndex();
    // The box exists for the whole run once built; the setting takes effect at the next start.
    if (!has_note_area() || PanelStickNote->GetValue()) return;
    const long pos = task_of_row(currentItem);
    if (pos == -1) return;
    uuid_of_window_note = uuid_text(tasks[static_cast<size_t>(pos)]);
    WindowLoadNote();
}

// Only the row is forgotten; uuid_of_window_note stays, so the box goes on showing and editing the
// same task.
void D0_MainFrame::OnTaskList_ItemDeSelected(wxListEvent&) { currentItem = -1; }

// Needs tasks and settings loaded and the note area built. It ticks the box but loads no text, so
// WindowLoadNote has to follow; SetValue sends no event, so the setting is not rewritten here.
void D0_MainFrame::RestoreStickNote() {
    uuid_of_window_note.clear();
    const core::Value& pinned = setting("stick_note_task_UUID");
    if (!pinned.is_str() || pinned.as_str().empty()) return;
    if (core::GetTaskNumByUUID(tasks, pinned.as_str()) == -1) return;
    uuid_of_window_note = pinned.as_str();
    PanelStickNote->SetValue(true);
}

void D0_MainFrame::WindowLoadNote() {
    if (!has_note_area()) return;
    const long pos = note_task(*this);
    // The old text stays visible but cannot be edited, as there is no task to take it.
    if (pos == -1) {
        PanelTxtTodayNote->Disable();
        return;
    }
    PanelTxtTodayNote->Enable();
    const core::Value& note = core::slot(tasks[static_cast<size_t>(pos)], core::C_ACTION_NOTE);
    // ChangeValue sends no text event: loading never counts as typing.
    PanelTxtTodayNote->ChangeValue(note.is_str() ? ui::text(note.as_str()) : wxString());
    PanelTxtTodayNote->ShowPosition(PanelTxtTodayNote->GetLastPosition());
}

void D0_MainFrame::OnWindowCheckStickNote(wxCommandEvent&) {
    const long pos = task_of_row(currentItem);
    // The event comes after the box has changed, so this is the unticked case: the note follows
    // the selected row at once, or keeps its task when no row is selected.
    if (!PanelStickNote->GetValue()) {
        if (pos != -1) uuid_of_window_note = uuid_text(tasks[static_cast<size_t>(pos)]);
        WindowLoadNote();
        settings.as_dict().set("stick_note_task_UUID", core::empty_text());
        return;
    }
    if (pos != -1) {
        uuid_of_window_note = uuid_text(tasks[static_cast<size_t>(pos)]);
        settings.as_dict().set("stick_note_task_UUID", core::Value(uuid_of_window_note));
    } else {
        // The note still stays put for this run, but RestoreStickNote will find nothing to restore
        // at the next start.
        settings.as_dict().set("stick_note_task_UUID", core::empty_text());
    }
}

// Writes the whole text into the task at each change. The list is not refilled here, since
// SortRefresh would drop the selection while the user types.
void D0_MainFrame::OnWindowTodayNoteChange(wxCommandEvent&) {
    const long pos = note_task(*this);
    if (pos == -1) return;
    core::Value& task = tasks[static_cast<size_t>(pos)];
    core::set_slot(task, core::C_ACTION_NOTE, core::Value(ui::utf8(PanelTxtTodayNote->GetValue())));
    core::set_slot(task, core::C_UPDATED_TIME, core::Value(static_cast<int64_t>(now())));
}

void D0_MainFrame::OnButtonAddIdea(wxCommandEvent&) {
    TaskListRow placeholder;
    placeholder.texts = {ui::text("新任务")};
    const long row = PanelList->AppendRow(std::move(placeholder));

    const std::string uuid = core::new_uuid4();
    const int64_t updated = static_cast<int64_t>(now());
    const int64_t created = static_cast<int64_t>(now());
    tasks.push_back(tasklist::new_task_record(ui::utf8(filter_value()), uuid, updated, created));
    index_to_tasknum[row] = static_cast<long>(tasks.size()) - 1;
    currentItem = row;

    unsaved_new_task_ = uuid;
    const int result = open_task_editor ? open_task_editor(row) : OnTaskList_DoubleClick(row);
    unsaved_new_task_.clear();
    // The session ended meanwhile: its close has stored the task and the window goes.
    if (shutdown || closing()) return;

    // The editor's opener and the refresh timer may have re-sorted tasks, and a sync replaced it.
    const long i = core::GetTaskNumByUUID(tasks, uuid);
    if (i != -1) {
        core::Value& task = tasks[static_cast<size_t>(i)];
        if (result == wxID_CANCEL) {
            core::set_slot(task, core::C_TASK_STATUS, core::Value(core::C_STATUS_DELETED));
            core::set_slot(task, core::C_UPDATED_TIME, core::Value(static_cast<int64_t>(now())));
        } else {
            const core::Value& category = core::slot(task, core::C_CATEGORY);
            ReloadFilter(category.is_str() ? category.as_str() : std::string());
        }
    }
    SortRefresh();
}

// What the editor's cancel would have done, for a close that cannot wait for the editor to return.
void D0_MainFrame::drop_unsaved_new_task() {
    if (unsaved_new_task_.empty()) return;
    const long i = core::GetTaskNumByUUID(tasks, unsaved_new_task_);
    unsaved_new_task_.clear();
    if (i != -1) tasklist::mark_removed(tasks[static_cast<size_t>(i)], static_cast<int64_t>(now()));
}
