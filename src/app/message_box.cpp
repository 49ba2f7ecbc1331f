/*
 * The free function builds a box on the stack and runs it through the overridden ShowModal, so its
 * callers get the session check too.
 */
#include "app/message_box.h"

#include "app/ui_text.h"
#include "platform/session_end.h"

namespace ui {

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

int message_box(wxWindow* parent, std::string_view message, std::string_view caption, long style) {
    MessageBox box(parent, message, caption, style);
    return box.ShowModal();
}

}  // namespace ui
