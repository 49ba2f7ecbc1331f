// Row selection, the note box and the add button on the real main window.
#include <wx/textctrl.h>

#include "list_gui_fixture.h"

using core::Value;

namespace {

class NoteTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        set("show_task_preview_area", Value(true));
    }
    std::string box() const { return ui::utf8(frame->PanelTxtTodayNote->GetValue()); }
    // Typing: the box's text changes and its event runs, as a keystroke does.
    void type(const std::string& text) { frame->PanelTxtTodayNote->SetValue(ui::text(text)); }
};

TEST_F(NoteTest, TheNoteBoxEditsTheTaskItShowsAfterARefill) {
    start({{.name = "a", .note = "A 的日志\n第二行", .uuid = "u-a", .updated = 5},
           {.name = "b", .note = "B 的日志", .uuid = "u-b", .updated = 6}});
    EXPECT_FALSE(frame->PanelTxtTodayNote->IsEnabled());
    select(row_of("a"));
    EXPECT_TRUE(frame->PanelTxtTodayNote->IsEnabled());
    EXPECT_EQ(box(), "A 的日志\n第二行");
    EXPECT_EQ(core::slot(task("u-a"), core::C_UPDATED_TIME), Value(5));  // loading is not typing

    // A re-sort puts b where a stood.
    core::set_slot(task("u-b"), core::C_MUST_TODAY, Value("2024,05,10,0,0,0"));
    frame->SortRefresh();
    ASSERT_EQ(text(0, 0), "b");
    type("A 改过了");
    EXPECT_EQ(core::slot(task("u-a"), core::C_ACTION_NOTE), Value("A 改过了"));
    EXPECT_EQ(core::slot(task("u-a"), core::C_UPDATED_TIME), Value(static_cast<int64_t>(kNow)));
    EXPECT_EQ(core::slot(task("u-b"), core::C_ACTION_NOTE), Value("B 的日志"));
    EXPECT_EQ(core::slot(task("u-b"), core::C_UPDATED_TIME), Value(6));

    // Setting the pin now, with no row selected since the refill, keeps the box on a and
    // stores no pin: never a's text under b.
    click(frame->PanelStickNote, true);
    EXPECT_EQ(frame->uuid_of_window_note, "u-a");
    EXPECT_EQ(frame->setting("stick_note_task_UUID"), Value(""));

    // The list emptied: typing writes nothing, the next load disables the box.
    frame->tasks = Value::list();
    type("写不进去");
    frame->WindowLoadNote();
    EXPECT_FALSE(frame->PanelTxtTodayNote->IsEnabled());
}

TEST_F(NoteTest, ThePinHoldsTheNoteTaskAndSurvivesARestart) {
    start({{.name = "a", .note = "A", .uuid = "u-a"}, {.name = "b", .note = "B", .uuid = "u-b"}});
    select(row_of("a"));
    click(frame->PanelStickNote, true);
    EXPECT_EQ(frame->setting("stick_note_task_UUID"), Value("u-a"));
    select(row_of("b"));
    EXPECT_EQ(box(), "A");
    deselect(row_of("b"));
    EXPECT_EQ(frame->currentItem, -1);
    EXPECT_EQ(box(), "A");

    // Released with b selected: the box follows b at once and the stored pin is cleared.
    select(row_of("b"));
    click(frame->PanelStickNote, false);
    EXPECT_EQ(box(), "B");
    EXPECT_EQ(frame->setting("stick_note_task_UUID"), Value(""));

    // A restart with a stored pin: the box shows it, the pin box is ticked.
    select(row_of("a"));
    click(frame->PanelStickNote, true);
    settings = frame->settings;
    tasks = frame->tasks;
    frame->Destroy();
    flush();
    write_files();
    build();
    EXPECT_TRUE(frame->PanelStickNote->GetValue());
    EXPECT_EQ(frame->uuid_of_window_note, "u-a");
    EXPECT_EQ(box(), "A");
    frame->clock = [this] { return kNow; };
    select(row_of("b"));
    EXPECT_EQ(box(), "A");
}

TEST_F(NoteTest, WithoutTheNoteAreaSelectionOnlyTracksTheRow) {
    set("show_task_preview_area", Value(false));
    start({{.name = "a"}});
    select(0);
    EXPECT_EQ(frame->currentItem, 0);
    EXPECT_EQ(frame->uuid_of_window_note, "");
    deselect(0);
    EXPECT_EQ(frame->currentItem, -1);
}

class AddTest : public ListTest {};

TEST_F(AddTest, ACancelledNewTaskStaysAsDeleted) {
    set("filter_name", Value("<-全部->"));
    start({{.name = "a", .category = "工作"}, {.name = "b", .category = "工作"}});
    std::string uuid;
    frame->open_task_editor = [&](long row) {
        // While the editor is open: a placeholder row at the end, mapped to the new task.
        EXPECT_EQ(row, 2);
        EXPECT_EQ(list()->GetItemCount(), 3);
        EXPECT_EQ(text(2, 0), "新任务");
        EXPECT_EQ(image(2, 1), -1);
        EXPECT_EQ(frame->currentItem, 2);
        const Value& t = frame->tasks[static_cast<size_t>(frame->index_to_tasknum.at(row))];
        EXPECT_EQ(t.size(), 19u);
        EXPECT_EQ(core::slot(t, core::C_CATEGORY), Value(""));  // under "<-全部->"
        EXPECT_EQ(core::slot(t, core::C_CREATE_TIME), Value(static_cast<int64_t>(kNow)));
        uuid = core::slot(t, core::C_UUID).as_str();
        frame->SortRefresh();  // the refresh timer fires inside the modal editor
        return static_cast<int>(wxID_CANCEL);
    };
    wxCommandEvent click(wxEVT_BUTTON);
    frame->OnButtonAddIdea(click);
    ASSERT_EQ(frame->tasks.size(), 3u);
    EXPECT_EQ(core::slot(task(uuid), core::C_TASK_STATUS), Value("删除"));
    EXPECT_EQ(core::slot(task(uuid), core::C_UPDATED_TIME), Value(static_cast<int64_t>(kNow)));
    EXPECT_EQ(column0(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(frame->setting("filter_name"), Value("<-全部->"));
}

TEST_F(AddTest, ASavedNewTaskSelectsItsCategoryInTheFilter) {
    set("filter_name", Value("工作"));
    start({{.name = "a", .category = "工作"}, {.name = "z", .category = "其他"}});
    frame->open_task_editor = [&](long row) {
        Value& t = frame->tasks[static_cast<size_t>(frame->index_to_tasknum.at(row))];
        EXPECT_EQ(core::slot(t, core::C_CATEGORY), Value("工作"));
        // The editor changes the category; the opener re-sorts before it returns.
        core::set_slot(t, core::C_CATEGORY, Value("新类别"));
        frame->SortRefresh();
        return static_cast<int>(wxID_OK);
    };
    wxCommandEvent click(wxEVT_BUTTON);
    frame->OnButtonAddIdea(click);
    EXPECT_EQ(ui::utf8(frame->filter_value()), "新类别");
    EXPECT_EQ(frame->setting("filter_name"), Value("新类别"));
    EXPECT_EQ(column0(), (std::vector<std::string>{"新任务"}));
}

TEST_F(AddTest, ANewTaskGoneAfterTheEditorIsNotMarked) {
    start({{.name = "a"}});
    frame->open_task_editor = [&](long) {
        frame->tasks = Value::list({make_row({.name = "synced"})});  // a sync replaced the list
        return static_cast<int>(wxID_CANCEL);
    };
    wxCommandEvent click(wxEVT_BUTTON);
    frame->OnButtonAddIdea(click);
    ASSERT_EQ(frame->tasks.size(), 1u);
    EXPECT_EQ(core::slot(frame->tasks[0], core::C_TASK_STATUS), Value("待处理"));
    EXPECT_EQ(column0(), (std::vector<std::string>{"synced"}));
}

}  // namespace
