// The main window's construction: state, data, settings defaults, font, icons and timers; then
// the controls (main_frame_controls.cpp) and the layout and start (main_frame_layout.cpp).
#include "app/main_frame.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>
#include <stdexcept>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "app/handler_guard.h"
#include "app/message_box.h"
#include "app/task_list_ctrl.h"
#include "app/ui_text.h"
#include "cloud/sync_worker.h"
#include "core/constants.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "draw/font.h"
#include "tasklist/progress_icons.h"

namespace {

double wall_clock() { return static_cast<double>(wxGetUTCTimeMillis().GetValue()) / 1000.0; }

int primary_display_width() { return wxGetDisplaySize().GetWidth(); }

// 60 × tomato_length as the stored kind gives it; anything else counts as no minutes.
core::Value seconds_of_minutes(const core::Value& minutes) {
    if (minutes.is_int()) return core::Value(60 * minutes.as_int_clamped(-1'000'000'000, 1'000'000'000));
    if (minutes.is_float()) return core::Value(60 * minutes.as_float());
    if (minutes.is_str()) return core::Value(60 * std::min<int64_t>(core::to_int(minutes), 1'000'000'000));
    return core::Value(0);
}

}  // namespace

D0_MainFrame::D0_MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, long /*style*/)
    // No border flag: on GTK a border style on a top-level window takes away its title bar, its
    // frame and with them the close, minimise and resize controls.
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      clock(wall_clock, timer::boot_seconds),
      display_width(primary_display_width) {
    init_state();
    wxBoxSizer* hbox1 = nullptr;
    wxBoxSizer* hbox2 = nullptr;
    wxBoxSizer* hbox3 = nullptr;
    build_controls(hbox1, hbox2, hbox3);
    layout_and_start(hbox1, hbox2, hbox3);
}

D0_MainFrame::~D0_MainFrame() {
    TimerRefresh.Stop();
    TimerCount.Stop();
    if (wxTheApp) wxTheApp->Unbind(wxEVT_QUERY_END_SESSION, &D0_MainFrame::OnWindowEndSession, this);
    // The list borrows il; detach it before il goes.
    if (PanelList) PanelList->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

double D0_MainFrame::now() const { return clock(); }

const core::Value& D0_MainFrame::setting(std::string_view key) const {
    static const core::Value none;
    if (!settings.is_dict()) return none;
    const core::Value* v = settings.as_dict().find(key);
    return v ? *v : none;
}

void D0_MainFrame::init_state() {
    screen_width = 0;
    SetWindowSize();
    dlg = nullptr;
    tasks = core::Value::list();
    settings = core::Value::dict();
    // The files were read and the icons drawn on workers, started by main beside the splash; a
    // window built without them (the tests build many) starts its own here.
    loads_ = startup::take();
    if (!loads_) {
        draw::load_fonts();
        loads_ = startup::Loads::start(core::get_working_dir(), static_cast<std::time_t>(now()));
    }
    take_settings();
    // The first-use question keeps its place: a task file that is not there is known at once.
    std::error_code ec;
    if (!std::filesystem::exists(core::data_path("tasks.t"), ec)) take_tasks();
    last_time_sync_2_cloud = 0;
    show_hide = "hide_archived";
    index_to_tasknum.clear();
    core::apply_settings_defaults(settings.as_dict());
    apply_saved_font();
    if (core::truthy(setting("keep_sync"))) {
        if (cloud::sync_account_set(settings)) take_tasks();  // the sync takes a copy of them now
        CloudGoSync();
    }
    categories.clear();
    panel = new wxPanel(this, wxID_ANY);
    curr_tomato = core::new_idle_record();
    core::set_slot(curr_tomato, core::C_T_DURATION, seconds_of_minutes(setting("tomato_length")));
    curr_tomato_focus_on.clear();
    tbIcon = nullptr;
    // The task file's messages come before the tray icon shows, as they always did.
    if (core::truthy(setting("task_bar"))) take_tasks();
    SetTaskBar();
    load_window_icon();
    auto icons = build_progress_image_list(loads_->icons());
    il = std::move(icons.il);
    percent_grey_icons = std::move(icons.percent_grey_icons);
    percent_pink_icons = std::move(icons.percent_pink_icons);
    bind_window_events();
}

void D0_MainFrame::apply_saved_font() {
    const core::Value& desc = setting("font");
    if (core::is_empty_text(desc)) return;
    const wxFont kept = GetFont();
    try {
        if (!desc.is_str()) throw std::logic_error("font is not a text");
        wxFont font;
        // The parse result is not consulted: a rejected description applies the empty font,
        // which leaves the toolkit's default.
        font.SetNativeFontInfo(ui::text(desc.as_str()));
        SetFont(font);
    } catch (const std::exception&) {
        SetFont(kept);
    }
}

void D0_MainFrame::load_window_icon() {
    const auto path = core::get_resource_path("resource/favicon.ico");
    // A missing icon leaves the toolkit's default rather than an error box before the window.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    wxLogNull quiet;
    wxBitmap bmp(ui::text(path.string()), wxBITMAP_TYPE_ANY);
    if (!bmp.IsOk()) return;
    win_ico.CopyFromBitmap(bmp);
    SetIcon(win_ico);
}

void D0_MainFrame::bind_window_events() {
    Bind(wxEVT_ICONIZE, ui::guarded("OnWindowIconize", [this](wxIconizeEvent& e) { OnWindowIconize(e); }));
    TimerCount.SetOwner(this);
    Bind(wxEVT_TIMER, ui::guarded("OnTimerCountDown", [this](wxTimerEvent& e) { OnTimerCountDown(e); }),
         TimerCount.GetId());
    TimerRefresh.SetOwner(this);
    Bind(wxEVT_TIMER, ui::guarded("OnWindowTimer", [this](wxTimerEvent& e) { OnWindowTimer(e); }),
         TimerRefresh.GetId());
    // The end of the session reaches the application object, not the window.
    if (wxTheApp) wxTheApp->Bind(wxEVT_QUERY_END_SESSION, &D0_MainFrame::OnWindowEndSession, this);
    shutdown = false;
    Bind(wxEVT_CLOSE_WINDOW, ui::guarded("OnWindowClose", [this](wxCloseEvent& e) { OnWindowClose(e); }));
}
