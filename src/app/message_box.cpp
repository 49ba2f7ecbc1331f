#include "app/message_box.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "app/line_wrap.h"
#include "app/ui_text.h"
#include "platform/session_end.h"

namespace ui {
namespace {

// As GTK's own message boxes: about 50 average characters to a line, and never more than half
// the screen, so that a server's long answer neither runs off a small screen nor makes a line
// too long to read.
constexpr int kLineChars = 50;

int average_char_width(const TextMeasure& measure) {
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int n = static_cast<int>(letters.size());
    return (measure(letters) + n - 1) / n;
}

}  // namespace

MessageBox::MessageBox(wxWindow* parent, std::string_view message, std::string_view caption, long style)
    : wxGenericMessageDialog(parent, text(message), text(caption), style) {
    // The style decides which buttons appear, so labels for both sets are given.
    SetYesNoCancelLabels(text("是"), text("否"), text("取消"));
    SetOKCancelLabels(text("确定"), text("取消"));
}

int MessageBox::ShowModal() {
    if (platform::session_ending()) return wxID_CANCEL;
    return wxGenericMessageDialog::ShowModal();
}

void MessageBox::AddMessageDialogCheckBox(wxSizer* sizer) {
    lay_out_lines();
    wxGenericMessageDialog::AddMessageDialogCheckBox(sizer);
}

void MessageBox::lay_out_lines() {
    const int half_screen = wxDisplay(GetParent() ? GetParent() : this).GetClientArea().width / 2;
    int width = 0;
    wxStaticText* last = nullptr;
    for (wxWindow* child : GetChildren()) {
        auto* label = dynamic_cast<wxStaticText*>(child);
        if (!label) continue;
        last = label;
        // The label's own font and the screen's resolution, as the label will be drawn.
        const TextMeasure measure = [label](std::string_view piece) { return label->GetTextExtent(text(piece)).x; };
        if (width == 0) width = std::min(kLineChars * average_char_width(measure), half_screen);
        const std::string line = utf8(label->GetLabelText());
        const std::string wrapped = wrap_lines(line, width, measure);
        if (wrapped != line) label->SetLabel(wxControl::EscapeMnemonics(text(wrapped)));
    }
    // Every step report ends with a line break, which the box would show as an empty last line.
    if (wxSizer* lines = last ? last->GetContainingSizer() : nullptr)
        while (lines->GetItemCount() > 0 && lines->GetItem(lines->GetItemCount() - 1)->IsSpacer())
            lines->Remove(static_cast<int>(lines->GetItemCount() - 1));
}

int message_box(wxWindow* parent, std::string_view message, std::string_view caption, long style) {
    MessageBox box(parent, message, caption, style);
    return box.ShowModal();
}

}  // namespace ui
