#include "records/record_dialogs.h"

#include <wx/weakref.h>

#include "app/main_frame.h"
#include "app/ui_text.h"
#include "records/daily_note_dialog.h"
#include "records/record_edit.h"
#include "records/tomato_edit_dialog.h"

namespace records {

namespace {

// Shows a dialog made with new modally and destroys it. At the end of the session the main
// window may take the dialog with it while it runs: then there is nothing left to destroy. A
// loop left by an exception leaves the dialog shown and still marked modal: it is ended first.
template <class Dialog>
int show_once(Dialog* dialog) {
    const wxWeakRef<Dialog> alive(dialog);
    struct Destroyer {
        const wxWeakRef<Dialog>& d;
        ~Destroyer() {
            if (!d) return;
            if (d->IsModal()) d->EndModal(wxID_CANCEL);
            d->Destroy();
        }
    } destroy{alive};
    return dialog->ShowModal();
}

int edit_record(D0_MainFrame& parent, core::Value record) {
    return show_once(new D5_TomatoEditDialog(&parent, std::move(record)));
}

void list_records(D0_MainFrame& parent) {
    show_once(new D4_DailyNoteDialog(&parent, wxID_ANY, ui::text(kRecordDialogTitle), wxSize(752, 464),
                                     wxDefaultPosition,
                                     wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMAXIMIZE_BOX | wxMINIMIZE_BOX));
}

}  // namespace

RecordDialogs& record_dialogs() {
    static RecordDialogs dialogs{edit_record, list_records};
    return dialogs;
}

}  // namespace records
