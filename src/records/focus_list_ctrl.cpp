/*
 * Keeps ready-made texts and background colours for the rows and hands them over when wxWidgets
 * asks for them while painting. show_rows is the one place that changes the stored rows; the two
 * OnGet methods only read them by row index.
 */
#include "records/focus_list_ctrl.h"

#include "app/ui_text.h"

namespace records {

FocusListCtrl::FocusListCtrl(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES) {
    // The row format has three colours; reserving keeps the rows' pointers valid.
    attrs_.reserve(8);
}

wxItemAttr* FocusListCtrl::attr_for(std::string_view colour) {
    for (auto& [name, attr] : attrs_)
        if (name == colour) return &attr;
    if (attrs_.size() == attrs_.capacity()) return nullptr;  // never with the row format's colours
    wxItemAttr attr;
    attr.SetBackgroundColour(wxColour(ui::text(colour)));
    attrs_.emplace_back(std::string(colour), attr);
    return &attrs_.back().second;
}

void FocusListCtrl::show_rows(const std::vector<FocusRow>& rows) {
    rows_.resize(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        for (size_t col = 0; col < 6; ++col) rows_[k].cells[col] = ui::text(rows[k].cells[col]);
        rows_[k].attr = attr_for(rows[k].colour);
    }
    const long n = static_cast<long>(rows_.size());
    // rows_ is filled before this, because a virtual list may ask for items as soon as its count
    // changes. With an unchanged count the repaint below is enough.
    if (GetItemCount() != n) SetItemCount(n);
    if (n > 0) RefreshItems(0, n - 1);
}

wxString FocusListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size() || column < 0 || column >= 6) return wxString();
    return rows_[static_cast<size_t>(item)].cells[static_cast<size_t>(column)];
}

wxItemAttr* FocusListCtrl::OnGetItemAttr(long item) const {
    // A null attribute leaves the row in the list's default colours.
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) return nullptr;
    return rows_[static_cast<size_t>(item)].attr;
}

}  // namespace records
