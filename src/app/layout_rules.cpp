/*
 * Turns the stored settings into flags for the optional areas, and two of those flags into grid
 * positions. The flags pass between the two steps as plain bools, so main_grid never reads the
 * settings. Its result is data only; no window or sizer is created here.
 */
#include "app/layout_rules.h"

#include <wx/defs.h>

namespace layout {
namespace {

const core::Value& get(const core::Value& settings, std::string_view key) {
    // Static, because callers get a reference that must outlive the call.
    static const core::Value none;
    if (!settings.is_dict()) return none;
    const core::Value* v = settings.as_dict().find(key);
    return v ? *v : none;
}

}  // namespace

Areas areas_from(const core::Value& settings) {
    Areas a;
    a.note_area = core::equals_true(get(settings, "show_task_preview_area"));
    a.focus_list = core::equals_true(get(settings, "show_focus_list"));
    // Not the negation of focus_list: a value equal to neither true nor false leaves both off.
    a.clickable_bar = core::equals_false(get(settings, "show_focus_list"));
    a.compact_switch = core::truthy(get(settings, "compact_switch"));
    return a;
}

Grid main_grid(bool focus_list, bool note_area) {
    const int common = wxEXPAND | wxALIGN_CENTER_VERTICAL;
    const int bar = wxALIGN_BOTTOM | wxEXPAND;
    Grid g;
    g.cells = {
        {Item::focus_item, 0, 0, 1, 2, common, 0},
        {Item::filter, 0, 2, 1, 1, common, 0},
        {Item::minutes, 0, 3, 1, 1, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 0},
        {Item::start, 0, 4, 1, 1, common, 0},
        {Item::five_more, 0, 5, 1, 1, common, 0},
        {Item::task_list, 1, 0, 1, 6, wxEXPAND | wxALL, 0},
        {Item::hbox1, 2, 0, 1, 2, wxLEFT | wxEXPAND, 1},
        {Item::hbox2, 2, 2, 1, 1, common, 0},
        {Item::config, 2, 3, 1, 1, common, 0},
        {Item::hbox3, 2, 4, 1, 2, common, 0},
    };
    // Side by side in row 3: the list takes columns 0 to 3, the note 4 and 5.
    if (focus_list && note_area) {
        g.cells.push_back({Item::focus_list, 3, 0, 1, 4, wxEXPAND, 0});
        g.cells.push_back({Item::note, 3, 4, 1, 2, wxEXPAND, 0});
        g.cells.push_back({Item::time_bar, 4, 0, 1, 6, bar, 0});
    } else if (focus_list) {
        g.cells.push_back({Item::focus_list, 3, 0, 1, 6, wxEXPAND, 0});
        g.cells.push_back({Item::time_bar, 4, 0, 1, 6, bar, 0});
    } else if (note_area) {
        g.cells.push_back({Item::note, 3, 0, 1, 6, wxEXPAND, 0});
        g.cells.push_back({Item::time_bar, 4, 0, 1, 6, bar, 0});
    } else {
        g.cells.push_back({Item::time_bar, 3, 0, 1, 6, bar, 0});
    }
    // The proportions add up to 7: of 70 spare pixels column 0 gets 20, column 3 none.
    g.growable_cols = {{0, 2}, {1, 2}, {2, 1}, {3, 0}, {4, 1}, {5, 1}};
    g.growable_rows = {{1, 55}};
    // With the list, 89 spare pixels split 55 to row 1 and 34 to row 3; a note alone leaves row 3
    // ungrowable.
    if (focus_list) g.growable_rows.push_back({3, 34});
    return g;
}

}  // namespace layout
