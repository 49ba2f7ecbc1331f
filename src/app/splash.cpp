#include "app/splash.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/region.h>

#include "app/ui_text.h"
#include "cloud/update_file.h"
#include "core/constants.h"
#include "core/helpers.h"

namespace {

// GTK maps and paints a new window only from its main loop. Before our loop runs, run a short
// one of our own until the first paint has happened (bounded, in case the display never maps it).
void pump_until_painted(const SplashWindow& splash) {
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> temporary;
    std::unique_ptr<wxEventLoopActivator> activate;
    if (!active) {
        temporary.reset(new wxGUIEventLoop);
        activate = std::make_unique<wxEventLoopActivator>(temporary.get());
        active = temporary.get();
    }
    // Short naps: the map and the first paint come a few milliseconds apart, and every one
    // spent here after the paint is the start's.
    for (int i = 0; i < 1000; ++i) {
        active->YieldFor(wxEVT_CATEGORY_UI);
        if (splash.shows_current_text()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

SplashWindow::SplashWindow(wxWindow* parent, const wxBitmap& bitmap, int timeout_ms, long style)
    : bitmap_(bitmap), timer_(this) {
    if (!bitmap_.IsOk()) throw std::runtime_error("splash bitmap did not load");
    // A box shown while the main window is still hidden (the first-use question) would otherwise
    // take the splash as its parent, and the splash's timer would destroy it with the box open.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    if (!Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style))
        throw std::runtime_error("splash window could not be created");
    font_ = wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).Bold());
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One pixel more each way than the picture; the shape keeps that row and column out.
    SetClientSize(bitmap_.GetWidth() + 1, bitmap_.GetHeight() + 1);
    SetShape(wxRegion(bitmap_));
    CentreOnScreen();

    Bind(wxEVT_PAINT, &SplashWindow::OnPaint, this);
    Bind(wxEVT_TIMER, &SplashWindow::OnTimer, this);
    Bind(wxEVT_LEFT_DOWN, &SplashWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &SplashWindow::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &SplashWindow::OnKey, this);

    timer_.StartOnce(timeout_ms);
    Show();
    RepaintNow();
}

void SplashWindow::SetTextPosition(const wxPoint& pos) {
    text_pos_ = pos;
    RepaintNow();
}

void SplashWindow::SetText(const wxString& text) {
    text_ = text;
    RepaintNow();
}

void SplashWindow::SetTextColour(const wxColour& colour) {
    colour_ = colour;
    RepaintNow();
}

void SplashWindow::RepaintNow() {
    paints_at_change_ = paints_;
    Refresh(false);
    Update();
}

void SplashWindow::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.DrawBitmap(bitmap_, 0, 0, true);
    if (!text_.empty()) {
        dc.SetFont(font_);
        dc.SetTextForeground(colour_);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        // Line by line, each from the same x.
        int y = text_pos_.y;
        for (const wxString& line : wxSplit(text_, '\n', '\0')) {
            dc.DrawText(line, text_pos_.x, y);
            y += dc.GetCharHeight();
        }
    }
    ++paints_;
}

void SplashWindow::OnTimer(wxTimerEvent&) { CloseSplash(); }

void SplashWindow::OnMouse(wxMouseEvent&) { CloseSplash(); }

void SplashWindow::OnKey(wxKeyEvent&) { CloseSplash(); }

void SplashWindow::CloseSplash() {
    timer_.Stop();
    Destroy();
}

wxPoint splash_text_position(const wxSize& window) {
    double x = window.GetWidth() * 7.0 / 12.0 + 5.0;
    double y = window.GetHeight() * 18.0 / 21.0 + 3.0;
    // The default rounding mode takes an exact half to the even neighbour.
    return wxPoint(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y)));
}

wxColour splash_text_colour(std::string_view update_text) {
    bool newer = update_text.find("有新版本：") != std::string_view::npos;
    return wxColour(ui::text(newer ? core::C_RED : core::C_PINK));
}

std::string splash_text(std::string_view update_text) {
    return "当前版本： " + std::string(core::C_VERSION) + "\n" + std::string(update_text);
}

SplashContent LoadSplashContent() {
    SplashContent content;
    content.update = cloud::get_update_from_file();
    wxString path = ui::text(core::get_resource_path("resource/splash.bmp").lexically_normal().string());
    {
        wxLogNull quiet;  // a missing picture ends the start; main says why, without an error box
        content.bitmap.LoadFile(path, wxBITMAP_TYPE_BMP);
    }
    if (!content.bitmap.IsOk()) throw std::runtime_error("splash bitmap did not load");
    return content;
}

SplashWindow* ShowSplash(const SplashContent& content) {
    auto* splash = new SplashWindow(nullptr, content.bitmap, kSplashTimeoutMs, kSplashStyle);
    splash->SetTextPosition(splash_text_position(splash->GetSize()));
    splash->SetText(ui::text(splash_text(content.update)));
    splash->SetTextColour(splash_text_colour(content.update));
    pump_until_painted(*splash);
    return splash;
}

SplashWindow* ShowSplash() { return ShowSplash(LoadSplashContent()); }
