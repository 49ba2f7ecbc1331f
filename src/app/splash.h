// The start-up splash: the shipped picture with the version and the last update check on it.
#pragma once

#include <string>
#include <string_view>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

class SplashWindow : public wxFrame {
public:
    // Throws std::runtime_error when the bitmap is not Ok. Sizes, shapes, centres and shows the
    // window and starts the time-out, which counts once an event loop runs.
    SplashWindow(wxWindow* parent, const wxBitmap& bitmap, int timeout_ms, long style);

    // Each setter repaints at once, so the text shows while start-up goes on without a loop.
    void SetTextPosition(const wxPoint& pos);
    void SetText(const wxString& text);
    void SetTextColour(const wxColour& colour);

    const wxString& GetText() const { return text_; }
    const wxColour& GetTextColour() const { return colour_; }
    const wxPoint& GetTextPosition() const { return text_pos_; }
    // Whether the window has painted itself since the last change of picture or text.
    bool shows_current_text() const { return paints_ > paints_at_change_; }

private:
    void RepaintNow();
    void OnPaint(wxPaintEvent&);
    void OnTimer(wxTimerEvent&);
    void OnMouse(wxMouseEvent&);
    void OnKey(wxKeyEvent&);
    void CloseSplash();

    wxBitmap bitmap_;
    wxTimer timer_;
    wxString text_;
    wxColour colour_ = *wxBLACK;
    wxPoint text_pos_;
    wxFont font_;
    int paints_ = 0;
    int paints_at_change_ = 0;
};

inline constexpr long kSplashStyle = wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_SHAPED | wxSTAY_ON_TOP;
inline constexpr int kSplashTimeoutMs = 3600;

// Where the text goes in a window of this size: (w * 7 / 12 + 5, h * 18 / 21 + 3), halves to even.
wxPoint splash_text_position(const wxSize& window);
// Red only when a newer version was recorded, pale pink otherwise.
wxColour splash_text_colour(std::string_view update_text);
// "当前版本： <version>", a line break, the update text.
std::string splash_text(std::string_view update_text);

// What the splash shows, read before it is made: the text of the last update check and the
// picture resource/splash.bmp. Throws std::runtime_error when the picture cannot be loaded.
struct SplashContent {
    std::string update;
    wxBitmap bitmap;
};
SplashContent LoadSplashContent();

// Shows the splash and returns once it is on screen; it then closes itself. The window is
// returned for tests only.
SplashWindow* ShowSplash(const SplashContent& content);
// ShowSplash(LoadSplashContent()).
SplashWindow* ShowSplash();
