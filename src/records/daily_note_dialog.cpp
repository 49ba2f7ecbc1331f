/*
 * Fills a list with focus records and opens an editor on the one double-clicked. load_focus_list
 * shows the rows and notes in tomato_index which record identity each row has; on_double_click
 * goes back from the row through that map to the record in the main window's data. The editor's
 * result code then decides between refilling the list and ending this dialog with the same code.
 */
#include "records/daily_note_dialog.h"

#include <wx/gbsizer.h>
#include <wx/weakref.h>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/ui_text.h"
#include "records/focus_list_ctrl.h"
#include "records/focus_rows.h"
#include "records/record_edit.h"
#include "records/tomato_edit_dialog.h"

// frame_ has to be set and FocusList created before ResetColumns, because that call already loads
// the records.
D4_DailyNoteDialog::D4_DailyNoteDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title,
                                       const wxSize& size, const wxPoint& pos, long style, const wxString& name)
    : frame_(parent) {
    Create(parent, id, title, pos, size, style, name);
    auto* sizer = new wxGridBagSizer(2, 2);
    FocusList = new records::FocusListCtrl(this);
    FocusList->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                    ui::guarded("D4_DailyNoteDialog::on_double_click", [this](wxListEvent& e) { on_double_click(e); }));
    sizer->Add(FocusList, wxGBPosition(0, 0), wxGBSpan(1, 8), wxEXPAND, 0);
    ResetColumns();
    for (int col = 0; col < 8; ++col) sizer->AddGrowableCol(col);
    sizer->AddGrowableRow(0);
    SetSizer(sizer);
    SetAutoLayout(true);
    Layout();
    CentreOnParent();
    // No buttons, and wxWidgets' own Esc would look for a cancel button: Esc closes the way the
    // close box does.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, ui::guarded("D4_DailyNoteDialog::on_char_hook", [this](wxKeyEvent& evt) {
        if (evt.GetKeyCode() == WXK_ESCAPE && evt.GetModifiers() == wxMOD_NONE) {
            Close();
            return;
        }
        // Without Skip the other keys would stop here and not reach the list.
        evt.Skip();
    }));
}

void D4_DailyNoteDialog::ResetColumns() {
    FocusList->DeleteAllColumns();
    for (size_t i = 0; i < records::kFocusHeaders.size(); ++i)
        FocusList->InsertColumn(static_cast<long>(i), ui::text(records::kFocusHeaders[i]));
    // Widths are set by column index, so the columns must exist first.
    SetColumnWidth();
    load_focus_list();
}

void D4_DailyNoteDialog::SetColumnWidth() {
    const std::array<int, 6> widths = records::list_dialog_widths(GetSize().x);
    for (size_t i = 0; i < widths.size(); ++i) FocusList->SetColumnWidth(static_cast<int>(i), widths[i]);
}

void D4_DailyNoteDialog::load_focus_list() {
    const std::vector<records::FocusRow> rows =
        records::focus_rows(records::listed_records(frame_->tomatos), frame_->now(), {.keep_item_line_feeds = true});
    // Every row goes first, so no selection or focus carries over to another record.
    FocusList->show_rows({});
    FocusList->show_rows(rows);
    for (size_t k = 0; k < rows.size(); ++k) tomato_index[static_cast<long>(k)] = rows[k].id;
}

void D4_DailyNoteDialog::on_double_click(wxListEvent& event) { on_double_click(event.GetIndex()); }

void D4_DailyNoteDialog::on_double_click(long row) {
    const auto shown = tomato_index.find(row);
    if (shown == tomato_index.end()) return;
    // The record is looked up by identity at the moment of the click, since records may have been
    // added or removed after the rows were filled.
    const core::Value* record = records::find_recent(frame_->tomatos, frame_->curr_tomato, shown->second);
    if (!record) return;
    // The end of the session may take this dialog and its child while the child runs.
    const wxWeakRef<D4_DailyNoteDialog> self(this);
    wxWeakRef<D5_TomatoEditDialog> editor(new D5_TomatoEditDialog(this, *record));
    const int result = editor->ShowModal();
    // The weak reference turns null when the window is destroyed, so an editor that is already
    // gone is not destroyed again.
    if (editor) editor->Destroy();
    if (!self) return;
    if (result == wxID_APPLY || result == wxID_DELETE) {
        load_focus_list();
    } else if (result == wxID_EXECUTE || result == wxID_FORWARD) {
        // EndModal is valid only while a modal loop runs; a dialog shown without one keeps the
        // result as its return code instead.
        if (IsModal()) {
            EndModal(result);
        } else {
            SetReturnCode(result);
            Close();
        }
    }
}
