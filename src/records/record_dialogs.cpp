#include "records/record_dialogs.h"

#include <wx/defs.h>

namespace records {

RecordDialogs& record_dialogs() {
    static RecordDialogs dialogs{
        [](D0_MainFrame&, core::Value) { return static_cast<int>(wxID_CANCEL); },
        [](D0_MainFrame&) {},
    };
    return dialogs;
}

}  // namespace records
