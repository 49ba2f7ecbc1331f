// Message boxes shown for real and worked from inside their loop: a box open at start-up while the
// splash goes, and the labels the user reads.
#include <wx/button.h>

#include <set>

#include "app/splash.h"
#include "frame_fixture.h"
#include "modal_hand.h"

namespace {

using core::Value;

class RealBoxTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        let_dialogs_show();
    }
};

wxBitmap plain_bitmap() { return wxBitmap(wxImage(40, 30)); }

TEST_F(RealBoxTest, TheFirstUseQuestionOutlivesTheSplashThatClosesUnderIt) {
    // A first start: no tasks.t, so the window asks before it shows, while the splash is up.
    auto* splash = new SplashWindow(nullptr, plain_bitmap(), 50, kSplashStyle);
    bool splash_gone = false;
    splash->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == splash) splash_gone = true;
        e.Skip();
    });
    std::string caption;
    wxWindow* parent = splash;
    // The user answers only after the splash's own timer has closed it and it has been deleted.
    HandInsideModal hand([&](wxDialog& box) {
        caption = ui::utf8(box.GetTitle());
        parent = box.GetParent();
        wxTheApp->ProcessIdle();  // deletes what is scheduled for it, the closed splash
        if (splash_gone) box.EndModal(wxID_NO);
    });
    build();
    EXPECT_TRUE(splash_gone);
    EXPECT_EQ(caption, "新用户？");
    EXPECT_NE(parent, static_cast<wxWindow*>(splash)) << "the box must not hang on the splash";
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->tasks.size(), 0u);
}

TEST_F(RealBoxTest, ABoxOpenWhileTheSplashIsUpDoesNotTakeItAsParent) {
    // The notice of an unreadable file comes the same way; any box shown before the window is.
    write_files();
    auto* splash = new SplashWindow(nullptr, plain_bitmap(), 600000, kSplashStyle);
    wxWindow* parent = splash;
    HandInsideModal hand([&](wxDialog& box) {
        parent = box.GetParent();
        box.EndModal(wxID_OK);
    });
    ui::message_box(nullptr, "提示", "提示", wxOK);
    EXPECT_NE(parent, static_cast<wxWindow*>(splash));
    splash->Destroy();
    flush();
}

struct LabelCase {
    long style;
    std::set<std::string> labels;
};

class BoxLabelTest : public RealBoxTest, public testing::WithParamInterface<LabelCase> {};

TEST_P(BoxLabelTest, ButtonsAreLabelledInChineseWhateverTheLocale) {
    std::set<std::string> seen;
    HandInsideModal hand([&](wxDialog& box) {
        for (wxWindow* child : box.GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child)) seen.insert(ui::utf8(button->GetLabel()));
        box.EndModal(wxID_CANCEL);
    });
    ui::message_box(nullptr, "内容", "标题", GetParam().style);
    EXPECT_EQ(seen, GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(Styles, BoxLabelTest,
                         testing::Values(LabelCase{wxYES_NO, {"是", "否"}},
                                         LabelCase{wxYES_NO | wxCANCEL, {"是", "否", "取消"}},
                                         LabelCase{wxOK, {"确定"}},
                                         LabelCase{wxOK | wxCANCEL, {"确定", "取消"}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
