// Openers of the record dialogs, the focus record dialog (D5_TomatoEditDialog) and the record
// list dialog (D4_DailyNoteDialog), for the main window's focus list and time bar. Each shows
// its dialog modally and destroys it; tests put their own openers in to see what is opened.
#pragma once

#include <functional>

#include "core/value.h"

class D0_MainFrame;

namespace records {

struct RecordDialogs {
    // Shows the focus record dialog modally on the record and returns its result. The record is
    // the stored one itself (its node is shared, so edits reach it); a period may close while the
    // dialog is open, so the dialog finds it again by C_T_ID rather than by its place.
    std::function<int(D0_MainFrame& parent, core::Value record)> edit_record;
    // Shows the record list dialog modally ("专注时间记录", 752 x 464, no resize border).
    std::function<void(D0_MainFrame& parent)> list_records;
};

// The openers in use; replaceable.
RecordDialogs& record_dialogs();

}  // namespace records
