/*
 * Turns a task row into the list control's own row: texts are moved out of it, icon indices
 * copied, and the colour looked up as a ready wxColour.
 */
#include "tasklist/task_list_source.h"

#include "app/ui_text.h"

namespace tasklist {

const wxColour& row_background(RowColour c) {
    // Indexed by the enum's value, so the entries must stay in RowColour's order.
    static const wxColour colours[] = {wxColour(), wxColour(ui::text(colour_text(RowColour::pink))),
                                       wxColour(ui::text(colour_text(RowColour::white))),
                                       wxColour(ui::text(colour_text(RowColour::light_grey))),
                                       wxColour(ui::text(colour_text(RowColour::grey)))};
    return colours[static_cast<int>(c)];
}

TaskListCtrl::ListRow to_list_row(TaskRow&& r) {
    TaskListCtrl::ListRow out;
    for (size_t i = 0; i < out.texts.size(); ++i) out.texts[i] = std::move(r.texts[i]);
    out.images = r.images;
    out.background = row_background(r.colour);
    return out;
}

}  // namespace tasklist
