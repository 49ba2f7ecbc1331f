// A message box with a server's long answer in it, as the window manager (openbox) shows it. Run
// through with_window_manager.sh with SCREEN at the size under test.
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/arrstr.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/message_box.h"
#include "app/ui_text.h"
#include "cloud/report_text.h"
#include "cloud/sync_exchange.h"
#include "modal_hand.h"
#include "slow_poll.h"

#include "x_windows.h"

namespace {

std::string repeated(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// What the box looked like once the window manager had put it on the screen.
struct Shown {
    std::optional<std::array<int, 4>> frame;  // left, top, width, height with the manager's frame
    wxRect client;                             // the box's own area, in its coordinates
    struct Label {
        std::string text;
        wxRect rect;
        int text_width;  // the widest of its lines in its own font
    };
    std::vector<Label> labels;
    int text_bottom = 0;  // below the last label
};

Shown show(const std::string& message, const std::string& caption) {
    XDisplay x;
    Shown shown;
    bool started = false, done = false;
    HandInsideModal hand([&](wxDialog& box) {
        if (started) return;  // its timer goes on firing in the loop below
        started = true;
        std::optional<std::array<int, 4>> last;
        int same = 0;
        poll_until([&] {
            const Window w = x.find(caption);
            std::optional<std::array<int, 4>> now;
            if (w != None)
                if (auto extents = x.four_cardinals(w, "_NET_FRAME_EXTENTS"); extents && (*extents)[2] > 0)
                    if (auto g = x.root_geometry(w))
                        now = std::array<int, 4>{(*g)[0] - int((*extents)[0]), (*g)[1] - int((*extents)[2]),
                                                 (*g)[2] + int((*extents)[0] + (*extents)[1]),
                                                 (*g)[3] + int((*extents)[2] + (*extents)[3])};
            same = now && now == last ? same + 1 : 0;
            last = now;
            return same >= 4;
        });
        if (same >= 4) shown.frame = last;
        for (wxWindow* child : box.GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                const wxString text = label->GetLabelText();
                int widest = 0;
                for (const wxString& line : wxSplit(text, '\n', 0))
                    widest = std::max(widest, label->GetTextExtent(line).x);
                shown.labels.push_back({ui::utf8(text), label->GetRect(), widest});
                shown.text_bottom = std::max(shown.text_bottom, label->GetRect().GetBottom());
            }
        shown.client = wxRect(wxPoint(0, 0), box.GetClientSize());
        done = true;
        box.EndModal(wxID_OK);
    });
    ui::message_box(nullptr, message, caption, wxOK);
    EXPECT_TRUE(done) << "the box never opened";
    return shown;
}

struct LongAnswer {
    const char* name;
    std::string answer;  // the server's text, cut as a report cuts it
};

void PrintTo(const LongAnswer& a, std::ostream* os) { *os << a.name; }

class LongLineBox : public testing::TestWithParam<LongAnswer> {};

TEST_P(LongLineBox, LiesWithinTheScreenAndShowsItsLastCharacter) {
    ASSERT_TRUE(XDisplay()) << "no display";
    const std::string excerpt = cloud::report_excerpt(GetParam().answer);
    const std::string message =
        std::string(cloud::kRequestSent) + std::string(cloud::kStatusOk) + std::string(cloud::kFailedPrefix) + excerpt;
    const Shown shown = show(message, "登录失败");

    const wxRect screen = wxDisplay(0u).GetGeometry();
    ASSERT_TRUE(shown.frame) << "the box never settled on the screen";
    const auto [left, top, width, height] = *shown.frame;
    EXPECT_TRUE(screen.Contains(wxRect(left, top, width, height)))
        << "the box at " << left << "," << top << " " << width << "x" << height << " leaves the screen "
        << screen.width << "x" << screen.height;

    // Every character is there, in order, and each label is whole inside the box and no wider
    // than half the screen.
    std::string text;
    for (const Shown::Label& label : shown.labels) {
        SCOPED_TRACE(label.text);
        if (!text.empty()) text += '\n';
        text += label.text;
        EXPECT_TRUE(shown.client.Contains(label.rect)) << "the label is cut off by the box's edge";
        EXPECT_GE(label.rect.width, label.text_width) << "the label's end is clipped";
        EXPECT_LE(label.text_width, screen.width / 2);
    }
    std::erase(text, '\n');
    std::string flat = message;
    std::erase(flat, '\n');
    EXPECT_EQ(text, flat);
    ASSERT_FALSE(shown.labels.empty());
    const std::string& last = shown.labels.back().text;
    EXPECT_TRUE(last.ends_with("…")) << last;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LongLineBox,
    testing::Values(LongAnswer{"latin", repeated("The service is unable to handle the request. ", 20)},
                    LongAnswer{"chinese", repeated("服务器暂时无法处理您的请求，请稍后再试。", 20)},
                    LongAnswer{"address", "https://portal.example/login?" + repeated("redirect%3Dhttps%253A%252F", 20)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepReportBox, EndsWithItsLastLine) {
    // Every line of a report ends with a line break, the last one too.
    const Shown plain = show("向服务器发起通讯成功\n接收回应数据失败", "同步结果");
    const Shown report = show("向服务器发起通讯成功\n接收回应数据失败\n", "同步结果");
    ASSERT_EQ(report.labels.size(), 2u);
    EXPECT_EQ(report.client.height, plain.client.height) << "an empty line below the text";
    EXPECT_EQ(report.client.height - report.text_bottom, plain.client.height - plain.text_bottom);
}

}  // namespace
