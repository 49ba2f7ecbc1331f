#include "app/layout_rules.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <algorithm>

namespace {

using layout::Item;

const layout::Cell* find(const layout::Grid& g, Item item) {
    auto it = std::find_if(g.cells.begin(), g.cells.end(), [&](const layout::Cell& c) { return c.item == item; });
    return it == g.cells.end() ? nullptr : &*it;
}

struct VariantCase {
    bool focus_list, note;
    int bar_row;
    std::vector<std::pair<int, int>> growable_rows;
    int focus_cols, note_col, note_cols;  // 0 when absent
};

TEST(MainGrid, FourVariants) {
    const VariantCase cases[] = {
        {true, true, 4, {{1, 55}, {3, 34}}, 4, 4, 2},
        {true, false, 4, {{1, 55}, {3, 34}}, 6, 0, 0},
        {false, true, 4, {{1, 55}}, 0, 0, 6},
        {false, false, 3, {{1, 55}}, 0, 0, 0},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "focus list " << c.focus_list << ", note " << c.note);
        const layout::Grid g = layout::main_grid(c.focus_list, c.note);
        const layout::Cell* bar = find(g, Item::time_bar);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->row, c.bar_row);
        EXPECT_EQ(bar->col, 0);
        EXPECT_EQ(bar->cols, 6);
        EXPECT_EQ(bar->flags, wxALIGN_BOTTOM | wxEXPAND);
        EXPECT_EQ(g.growable_rows, c.growable_rows);
        const layout::Cell* focus = find(g, Item::focus_list);
        EXPECT_EQ(focus ? focus->cols : 0, c.focus_cols);
        if (focus) {
            EXPECT_EQ(focus->row, 3);
        }
        const layout::Cell* note = find(g, Item::note);
        EXPECT_EQ(note ? note->cols : 0, c.note_cols);
        if (note) {
            EXPECT_EQ(note->col, c.note_col);
        }
        EXPECT_EQ(g.growable_cols, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 1}, {3, 0}, {4, 1}, {5, 1}}));
    }
}

TEST(MainGrid, OnlyTheMinutesBoxKeepsItsNaturalWidth) {
    for (const layout::Cell& c : layout::main_grid(true, false).cells) {
        if (c.row > 2) continue;
        if (c.item == Item::minutes) {
            EXPECT_EQ(c.flags, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        } else {
            EXPECT_TRUE(c.flags & wxEXPAND) << static_cast<int>(c.item);
        }
    }
    // Named: find() points into the grid, which must outlive the checks.
    const layout::Grid bare = layout::main_grid(false, false);
    const layout::Cell* hbox1 = find(bare, Item::hbox1);
    ASSERT_NE(hbox1, nullptr);
    EXPECT_EQ(hbox1->border, 1);
    EXPECT_EQ(hbox1->flags, wxLEFT | wxEXPAND);
}

TEST(Areas, EachSettingHasItsOwnTest) {
    using core::Value;
    struct Case {
        Value value;
        bool equals_true, equals_false, truthy;
    };
    const Case cases[] = {
        {Value(true), true, false, true}, {Value(1), true, false, true},   {Value(1.0), true, false, true},
        {Value(false), false, true, false}, {Value(0), false, true, false}, {Value(""), false, false, false},
        {Value(), false, false, false},   {Value("yes"), false, false, true}, {Value(2), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.debug_string());
        Value s = Value::dict();
        s.as_dict().set("show_task_preview_area", c.value);
        s.as_dict().set("show_focus_list", c.value);
        s.as_dict().set("compact_switch", c.value);
        const layout::Areas a = layout::areas_from(s);
        EXPECT_EQ(a.note_area, c.equals_true);
        EXPECT_EQ(a.focus_list, c.equals_true);
        EXPECT_EQ(a.clickable_bar, c.equals_false);
        EXPECT_EQ(a.compact_switch, c.truthy);
    }
}

}  // namespace
