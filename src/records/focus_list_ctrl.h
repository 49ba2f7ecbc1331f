// The main window's focus-record list: a virtual report list that shows the rows it was last
// given. A plain list measures the text of every cell it is handed (with a device context each
// time), which made a refill of 200 rows cost over 10 ms; here a refill only swaps the rows.
#pragma once

#include <array>
#include <vector>

#include <wx/listctrl.h>

#include "records/focus_rows.h"

namespace records {

class FocusListCtrl : public wxListCtrl {
public:
    // Report view with column headers and rules between rows and columns.
    explicit FocusListCtrl(wxWindow* parent);

    // The list grows or shrinks to the number of rows; the rows it keeps show the new texts and
    // colours. Selects, focuses and scrolls nothing.
    void show_rows(const std::vector<FocusRow>& rows);

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    struct Row {
        std::array<wxString, 6> cells;
        wxItemAttr* attr = nullptr;
    };
    wxItemAttr* attr_for(std::string_view colour);

    std::vector<Row> rows_;
    std::vector<std::pair<std::string, wxItemAttr>> attrs_;  // one per colour; rows point into it
};

}  // namespace records
