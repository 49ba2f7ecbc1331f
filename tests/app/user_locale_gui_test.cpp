// GTK's own choosers in a process that took a Chinese user's locale the program's way, before the
// toolkit started: their buttons are GTK's, translated by GTK, and read Chinese.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "../scratch_dir.h"
#include "../wx_assert.h"
#include "app/ui_text.h"
#include "platform/user_locale.h"

namespace {

// Every label's text below w, in order.
std::string label_texts(GtkWidget* w) {
    std::string out;
    if (GTK_IS_LABEL(w)) out += gtk_label_get_text(GTK_LABEL(w));
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* c = children; c; c = c->next) out += label_texts(GTK_WIDGET(c->data));
        g_list_free(children);
    }
    return out;
}

// What the button that answers `response` shows; empty when the dialog has no such button.
std::string button_text(wxDialog& d, int response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(d.GetHandle()), response);
    return button ? label_texts(button) : std::string();
}

struct Chooser {
    const char* what;
    std::function<std::unique_ptr<wxDialog>()> make;
    int accept_response;
    const char* accept;  // the accepting button's text
    const char* title;   // the window's title: ours, or the toolkit's in Chinese
};

void PrintTo(const Chooser& c, std::ostream* os) { *os << c.what; }

class ChineseChooser : public ::testing::TestWithParam<Chooser> {};

TEST_P(ChineseChooser, ItsButtonsReadChinese) {
    std::unique_ptr<wxDialog> d = GetParam().make();
    ASSERT_TRUE(GTK_IS_DIALOG(d->GetHandle()));
    // Shown without a loop of its own, as a user would see it.
    gtk_widget_show(d->GetHandle());
    while (gtk_events_pending()) gtk_main_iteration();
    EXPECT_NE(button_text(*d, GTK_RESPONSE_CANCEL).find("取消"), std::string::npos)
        << button_text(*d, GTK_RESPONSE_CANCEL);
    EXPECT_NE(button_text(*d, GetParam().accept_response).find(GetParam().accept), std::string::npos)
        << button_text(*d, GetParam().accept_response);
    const std::string title = gtk_window_get_title(GTK_WINDOW(d->GetHandle()));
    EXPECT_EQ(title, GetParam().title);
    gtk_widget_hide(d->GetHandle());
}

INSTANTIATE_TEST_SUITE_P(
    Choosers, ChineseChooser,
    ::testing::Values(
        // The export's "保存到" and the alarm sound's chooser.
        Chooser{"save", [] { return std::make_unique<wxFileDialog>(nullptr, ui::text("保存到"), "", "report.xlsx",
                                                                    "Excel File (*.xlsx)|*.xlsx",
                                                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT); },
                GTK_RESPONSE_ACCEPT, "保存", "保存到"},
        Chooser{"open", [] { return std::make_unique<wxFileDialog>(nullptr, "Choose a file", "", "", "*.wav",
                                                                    wxFD_OPEN | wxFD_FILE_MUST_EXIST); },
                GTK_RESPONSE_ACCEPT, "打开", "Choose a file"},
        // The task's folder.
        Chooser{"folder", [] { return std::make_unique<wxDirDialog>(nullptr, ui::text("请选择本任务的资料库路径")); },
                GTK_RESPONSE_ACCEPT, "打开", "请选择本任务的资料库路径"},
        Chooser{"font", [] { return std::make_unique<wxFontDialog>(nullptr); }, GTK_RESPONSE_OK, "选择", "选择字体"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    // A Chinese user's environment, taken as main() takes it, the toolkit's translations too.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"}) unsetenv(name);
    setenv("LANG", "zh_CN.UTF-8", 1);
    platform::take_user_locale();
    // The choosers write their bookmarks, recent files and settings: into a scratch HOME and
    // memory, not the machine's.
    const ScratchDir home("orvanta-locale-home");
    setenv("HOME", home.path().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "wxWidgets could not start (no display? run under xvfb-run -a)\n");
        return 2;
    }
    wxSetAssertHandler(fail_on_wx_assert);
    wxLog::EnableLogging(false);
    platform::use_toolkit_translations();
    int rc = 2;
    if (wxTheApp->CallOnInit()) {
        rc = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return rc;
}
