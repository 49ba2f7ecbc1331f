// The context menu on the real main window: what it offers, and which task its actions change.
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "app/loop.h"
#include "list_gui_fixture.h"
#include "platform/session_end.h"
#include "platform/shell_open.h"
#include "signals_taken.h"

using core::Value;

namespace {

class MenuTest : public ListTest {
protected:
    void TearDown() override {
        platform::set_launcher(nullptr);
        ListTest::TearDown();
    }
};

TEST_F(MenuTest, NoSelectedRowNoMenu) {
    start({{.name = "a"}});
    bool shown = false;
    right_click([&](wxMenu&) { shown = true; });
    EXPECT_FALSE(shown);
}

TEST_F(MenuTest, AnActionAfterARefillActsOnTheTaskTheMenuWasOpenedFor) {
    start({{.name = "first", .status = "已完成", .importance = "9", .uuid = "u-first"},
           {.name = "second", .status = "已完成", .importance = "1", .uuid = "u-second"}});
    select(row_of("first"));
    right_click([&](wxMenu& menu) {
        EXPECT_EQ(labels(menu), (std::vector<std::string>{"✪归档该任务"}));
        // The refresh timer refills while the menu is open: "second" now stands in row 0.
        core::set_slot(task("u-second"), core::C_IMPORTANCE, Value("9"));
        core::set_slot(task("u-first"), core::C_IMPORTANCE, Value("1"));
        frame->SortRefresh();
        ASSERT_EQ(text(0, 0), "second");
        choose(menu, "✪归档该任务");
    });
    EXPECT_EQ(core::slot(task("u-first"), core::C_SHOW_HIDE), Value("hide"));
    EXPECT_EQ(core::slot(task("u-first"), core::C_UPDATED_TIME), Value(static_cast<int64_t>(kNow)));
    EXPECT_EQ(core::slot(task("u-second"), core::C_SHOW_HIDE), Value(""));
    EXPECT_EQ(column0(), (std::vector<std::string>{"second"}));
}

TEST_F(MenuTest, ATaskGoneBeforeTheChoiceIsLeftAlone) {
    start({{.name = "a", .status = "暂搁置", .uuid = "u-a"}});
    select(0);
    right_click([&](wxMenu& menu) {
        frame->tasks = Value::list({make_row({.name = "b", .status = "暂搁置", .uuid = "u-b"})});  // a sync replaced the list
        frame->SortRefresh();
        choose(menu, "◀转为待处理");
    });
    EXPECT_EQ(core::slot(task("u-b"), core::C_TASK_STATUS), Value("暂搁置"));
}

TEST_F(MenuTest, EachChoiceRunsItsActionOnceHoweverOftenTheMenuOpened) {
    start({{.name = "a", .uuid = "u-a"}});
    select(0);
    right_click([](wxMenu&) {});
    const int pin_id = frame->PopUp_SetMustToday;
    right_click([&](wxMenu& menu) {
        EXPECT_EQ(labels(menu),
                  (std::vector<std::string>{"专注该任务，开始一个番茄🍅", "专注该任务，开始正向计时🕓", "★设置该任务置顶"}));
        choose(menu, "★设置该任务置顶");
    });
    EXPECT_EQ(frame->PopUp_SetMustToday, pin_id);
    // Bound twice, the second run would have taken the pin off again.
    EXPECT_EQ(core::slot(task("u-a"), core::C_MUST_TODAY), Value("2024,05,10,0,0,0"));
    EXPECT_EQ(list()->GetItemBackgroundColour(0), wxColour("#FFD0D0"));
}

TEST_F(MenuTest, WhileAPeriodRunsATodoTaskOffersOnlyThePin) {
    start({{.name = "a", .pin = "2020,01,01,0,0,0"}});
    core::set_slot(frame->curr_tomato, core::C_T_START, Value(kNow - 60));
    select(0);
    right_click([&](wxMenu& menu) {
        EXPECT_EQ(labels(menu), (std::vector<std::string>{"☆取消该任务置顶"}));
        choose(menu, "☆取消该任务置顶");
    });
    EXPECT_EQ(core::slot(frame->tasks[0], core::C_MUST_TODAY), Value(""));
}

TEST_F(MenuTest, ThePinIsStampedAfterTheResortAndTheResumeBefore) {
    start({{.name = "p", .show_hide = "hide", .uuid = "u-p", .updated = 100},
           {.name = "q", .show_hide = "hide", .uuid = "u-q", .updated = 200},
           {.name = "r", .status = "暂搁置", .show_hide = "hide", .uuid = "u-r", .updated = 50,
            .pending_to = "2024-06-01T09:00:00"}});
    wxCommandEvent button(wxEVT_BUTTON);
    frame->OnButtonHideArchived(button);
    ASSERT_EQ(column0(), (std::vector<std::string>{"q", "p", "r"}));

    select(row_of("p"));
    right_click([&](wxMenu& menu) { choose(menu, "★设置该任务置顶"); });
    EXPECT_EQ(core::slot(task("u-p"), core::C_UPDATED_TIME), Value(static_cast<int64_t>(kNow)));
    EXPECT_EQ(column0(), (std::vector<std::string>{"q", "p", "r"}));  // its place holds until the next re-sort
    frame->SortRefresh();
    EXPECT_EQ(column0(), (std::vector<std::string>{"p", "q", "r"}));

    frame->clock = [this] { return kNow + 1; };
    select(row_of("r"));
    right_click([&](wxMenu& menu) {
        EXPECT_EQ(labels(menu), (std::vector<std::string>{"◀转为待处理"}));
        choose(menu, "◀转为待处理");
    });
    EXPECT_EQ(core::slot(task("u-r"), core::C_TASK_STATUS), Value("待处理"));
    EXPECT_EQ(core::slot(task("u-r"), core::C_PENDING_TO), Value("2024-06-01T09:00:00"));
    EXPECT_EQ(column0()[0], "r");  // stamped before the re-sort: first at once
}

TEST_F(MenuTest, TheFolderItemOpensTheExistingPathAsOneArgument) {
    const fs::path folder = dir / "资料 库; rm -rf ~";
    fs::create_directories(folder);
    set("local_folders", Value::dict({{"u-a", Value(folder.string())}, {"u-b", Value((dir / "missing").string())}}));
    start({{.name = "a", .status = "已完成", .uuid = "u-a"}, {.name = "b", .status = "已完成", .uuid = "u-b"},
           {.name = "c", .status = "其他", .uuid = "u-c"}});
    std::vector<std::string> opened;
    platform::set_launcher([&](const wxString& p) {
        opened.push_back(ui::utf8(p));
        return true;
    });

    select(row_of("b"));
    right_click([&](wxMenu& menu) { EXPECT_EQ(labels(menu), (std::vector<std::string>{"✪归档该任务"})); });
    select(row_of("c"));
    right_click([&](wxMenu& menu) { EXPECT_TRUE(labels(menu).empty()); });

    select(row_of("a"));
    right_click([&](wxMenu& menu) {
        EXPECT_EQ(labels(menu), (std::vector<std::string>{"✪归档该任务", "📁打开资料库"}));
        choose(menu, "📁打开资料库");
    });
    EXPECT_EQ(opened, (std::vector<std::string>{folder.string()}));

    // The folder vanishes between the menu and the choice: nothing is opened.
    right_click([&](wxMenu& menu) {
        fs::remove(folder);
        choose(menu, "📁打开资料库");
    });
    EXPECT_EQ(opened.size(), 1u);
}

// The session ends (a real SIGTERM) while the real menu is open: the menu goes first, the close
// saves, and the window is deleted only once its right-click handler has returned. The menu's
// loop is no dialog's; left open, it kept the program waiting for ever over a deleted window.
TEST_F(MenuTest, TheEndOfTheSessionTakesDownAnOpenMenuBeforeTheWindowGoes) {
    start({{.name = "a", .uuid = "u-a"}});
    frame->Show();
    run_loop_until([&] { return frame->IsShownOnScreen(); });
    frame->tasks.push_back(make_row({.name = "未保存的", .uuid = "u-new"}));
    select(0);

    platform::install_session_end();
    bool opened = false, closed = false, gone = false;
    wxTimer term;
    term.Bind(wxEVT_TIMER, [](wxTimerEvent&) { kill(getpid(), SIGTERM); });
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        opened = true;
        term.StartOnce(100);
        e.Skip();
    });
    frame->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& e) {
        closed = true;
        e.Skip();
    });
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame) gone = true;
        e.Skip();
    });
    frame->popup_menu = nullptr;  // the toolkit's own PopupMenu
    wxMouseEvent click(wxEVT_RIGHT_UP);
    click.SetEventObject(list());
    list()->GetEventHandler()->ProcessEvent(click);
    forget_session_end();

    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(destroyed());
    flush();
    EXPECT_TRUE(gone);
    frame = nullptr;
    EXPECT_EQ(load_tasks().size(), 2u);
    EXPECT_EQ(load_tasks()[0], make_row({.name = "a", .uuid = "u-a"}));  // no item was chosen
}

}  // namespace
