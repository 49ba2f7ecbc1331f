// The main window: it owns the program's data (settings, tasks, focus records, the running
// period), its controls and its two timers for the whole run.
//
// One class, whose member functions live in the folder of the subsystem they belong to:
//   src/app         state, controls, layout, sizing, refresh timer, close (main_frame_*.cpp),
//                   tray (main_frame_tray.cpp)
//   src/timer       focus periods and their tick
//   src/tasklist    the task list, its actions, the note box and the task editor's opener
//   src/records     time bar, summary, focus-record list
//   src/cloud       sync start and collection
//   src/report      export
// The rules they run sit in window-free models beside them.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/timer.h>

#include "app/background_threads.h"
#include "app/startup_loads.h"
#include "core/value.h"
#include "timer/period_clock.h"
#include "tasklist/row_map.h"

class wxBitmap;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxGridBagSizer;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxPanel;
class wxStaticBitmapBase;
class wxStaticText;
class wxTextCtrl;

class CustomTaskBarIcon;
namespace core {
class BackgroundSaver;
}
class D5_TomatoEditDialog;
class TaskListCtrl;
namespace tasklist {
class TaskIndex;
}

class D0_MainFrame : public wxFrame {
public:
    // style is accepted and not used: the frame always has the default style, decorated by the
    // window manager.
    D0_MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, long style);
    ~D0_MainFrame() override;

    // How a close runs: asking the user, or at the end of the session (no question, no dialog).
    enum class CloseForm { ask, session_end };

    // ---- Data (loaded during construction)
    core::Value settings;     // map
    core::Value tasks;        // list of task rows
    core::Value tomatos;      // finished focus records, oldest first
    bool tomatos_unsaved = false;  // record.json lags behind tomatos: its last write failed
    core::Value curr_tomato;  // the running period, or the idle record
    std::string curr_tomato_focus_on;
    double last_time_sync_2_cloud = 0;
    std::string show_hide = "hide_archived";
    tasklist::RowMap index_to_tasknum;  // task-list row -> position in tasks
    std::vector<std::string> categories;

    // ---- Window state
    int screen_width = 0;     // display width the window was last sized for
    double window_width = 0;  // chosen window width before truncation; dialogs size from it
    bool shutdown = false;    // set once the end-of-session close has run
    D5_TomatoEditDialog* dlg = nullptr;  // the working dialog while a period runs
    CustomTaskBarIcon* tbIcon = nullptr;
    wxIcon win_ico;
    std::unique_ptr<wxImageList> il;  // the task list only borrows it
    std::vector<int> percent_grey_icons;
    std::vector<int> percent_pink_icons;
    wxTimer TimerCount;
    wxTimer TimerRefresh;

    // ---- Controls (children of panel)
    wxPanel* panel = nullptr;
    wxButton* PanelBtnAddIdea = nullptr;
    wxTextCtrl* PanelTxclFocusItem = nullptr;
    wxComboBox* PanelTxtcMinues = nullptr;
    wxButton* PanelBtnStart = nullptr;
    wxButton* PanelBtnFiveMore = nullptr;
    TaskListCtrl* PanelList = nullptr;
    wxCheckBox* PanelSelectMode = nullptr;
    wxStaticText* PanelLabTxt = nullptr;
    wxCheckBox* PanelCompactMode = nullptr;
    wxComboBox* PanelFilter = nullptr;
    wxButton* PanelBtnConfig = nullptr;
    wxButton* PanelBtnExport = nullptr;
    wxButton* PanelBtnShowHide = nullptr;
    // ---- focus record views: the time bar is a generic bitmap control with a window of its own;
    // GTK's native one draws in the panel's window, where its hand cursor would cover the panel.
    wxStaticBitmapBase* PanelTimeRecordBar = nullptr;
    // ---- end of focus record views
    long currentItem = -1;
    // Focus-record list: only when show_focus_list was on at start (a records::FocusListCtrl).
    wxListCtrl* PanelFocusList = nullptr;
    std::map<long, core::Value> focus_list_index;  // row -> C_T_ID shown there
    // Note area: only when show_task_preview_area was on at start.
    wxCheckBox* PanelStickNote = nullptr;
    wxTextCtrl* PanelTxtTodayNote = nullptr;
    std::string uuid_of_window_note;  // C_UUID of the task the note box shows, empty for none
    wxGridBagSizer* topSizer = nullptr;

    bool has_focus_list() const { return PanelFocusList != nullptr; }
    bool has_note_area() const { return PanelTxtTodayNote != nullptr; }

    // ---- Seams for tests; the program keeps the defaults.
    timer::Clock clock;                     // epoch seconds, and a monotonic one for spans
    std::function<int()> display_width;     // width of the primary display
    inline static std::chrono::milliseconds update_check_delay{10000};

    double now() const;  // epoch seconds from clock

    // A setting's value, or none when the key is absent.
    const core::Value& setting(std::string_view key) const;

    // ---- Data files (src/app/main_frame_data.cpp)
    void ReloadUserData();
    void WriteUserData();  // throws core::SaveError
    void TomatosLoad();
    void TomatosWrite();   // throws core::SaveError; sets or clears tomatos_unsaved; waits for record.json
                           // writes in the background first
    // ---- record.json written in the background (src/app/main_frame_saves.cpp)
    // The records are encoded now (they must not change meanwhile: this thread waits), the file
    // is written on a thread of its own; a failure calls failed(message) on this thread later.
    // Writes keep their order with each other and with TomatosWrite.
    void TomatosWriteInBackground(std::function<void(const std::string&)> failed);
    // Waits for the background writes and reports their failures now (the close paths).
    void FinishRecordSaves();
    // Waits for them and takes their results without a box (a failure goes to stderr).
    void wait_for_record_saves();
    // From this many stored records on, a focus record's save writes in the background; a
    // shorter history is written at once, its failure told inside the close of the period.
    inline static size_t background_saves_from = 50000;
    core::Value GetTodayFocusedTomatos() const;
    core::Value GetTodayFocusedTomatos(double at) const;  // one clock reading shared by a caller

    // ---- Sizing (src/app/main_frame_sizing.cpp)
    void SetWindowSize();
    void OnWindowSizing(wxSizeEvent& evt);
    void OnWindowIconize(wxIconizeEvent& evt);

    // ---- Refresh timer (src/app/main_frame_refresh.cpp); the plain form is a direct call.
    void OnWindowTimer(wxTimerEvent& evt);
    void OnWindowTimer(int);

    // ---- Closing (src/app/main_frame_close.cpp)
    void OnWindowClose(wxCloseEvent& evt);
    void OnWindowClose(CloseForm form);
    // Goes without saving, once every open dialog has returned.
    void discard();
    // The window is going (its close has run) and may only wait for its deletion.
    bool closing() const;
    void OnWindowEndSession(wxCloseEvent& evt);

    // ---- Settings button (src/app/main_frame_controls.cpp)
    void OnButtonSetting(wxCommandEvent& evt);

    // ---- Tray (src/app/main_frame_tray.cpp)
    void SetTaskBar();

    // ---- Focus timer (src/timer)
    void CountDownStart(const core::Value& task, bool is_tomato = true);
    // At the end of a session no modal record dialog may open: session_end leaves it out.
    void CountDownClose(bool session_end = false);
    void OnTimerCountDown(wxTimerEvent& evt);
    void OnTimerCountDown();
    void OnButtonStartStop(wxCommandEvent& evt);
    void OnButtonStartStop(int how);  // -1 starts a forward count
    void OnButtonExtendRest(wxCommandEvent& evt);
    void SetTargetFocusSec();
    void OnChangeFocusText(wxCommandEvent& evt);
    void OnChangeFocusText(int);
    void UpdateIcon(long past, long target = 0);
    // The running period's present instant: its start plus the monotonic time since, so that a
    // step of the system time neither stretches nor reverses it.
    timer::PeriodClock period_clock;
    double period_now() const;
    // ---- focus timer: the alarm
    // file_path (the settings dialog's preview) or the configured sound; nothing when muted.
    // Throws platform::SoundError at once when an existing file cannot be played.
    void PlaySound(const std::optional<std::string>& file_path = std::nullopt);
    // The countdown icon last handed to the taskbar and the tray, so that the same picture is
    // not drawn and sent again every second; nullopt before the first.
    std::optional<std::string> shown_countdown_icon;
    // ---- end of focus timer

    // ---- Task list (src/tasklist) ---- begin of the task list block
    void SortRefresh();
    void ReloadFilter(std::optional<std::string> preferred = std::nullopt);
    void Populate();
    void SetListItemBGColor(long index);
    void ResetColumns();
    void SetColumnWidth();
    void WindowLoadNote();
    void RestoreStickNote();  // construction: the pinned note task, before WindowLoadNote
    wxString filter_value() const;   // the selected filter entry, or the empty text
    long task_of_row(long row) const;  // position in tasks through the row map, -1 when none
    void OnPopUp_StartTomato(wxCommandEvent& evt);
    void OnPopUp_StartTiming(wxCommandEvent& evt);
    void OnPopUp_SetMustToday(wxCommandEvent& evt);
    void OnPopUp_SetAsToDo(wxCommandEvent& evt);
    void OnPopUp_ArchiveTask(wxCommandEvent& evt);
    void OnPopUp_OpenProjectFolder(wxCommandEvent& evt);
    // Context-menu ids, reserved and bound when the menu first opens.
    wxWindowIDRef PopUp_StartTomato, PopUp_StartTiming, PopUp_SetMustToday, PopUp_Archive, PopUp_SetAsToDo,
        PopUp_Folder;
    // The task the last menu was opened for; its actions find it again by this C_UUID, since a
    // refill may come while the menu is open.
    std::string menu_task_uuid;
    // Seams for tests: showing the menu (PopupMenu), and the add button's call of the editor
    // (OnTaskList_DoubleClick).
    std::function<void(wxMenu&)> popup_menu;
    std::function<int(long row)> open_task_editor;
    std::shared_ptr<tasklist::TaskIndex> task_index;  // what refreshes read of the tasks, kept between them
    void OnButtonAddIdea(wxCommandEvent& evt);
    void OnButtonHideArchived(wxCommandEvent& evt);
    void OnCheckBoxCompact(wxCommandEvent& evt);
    void OnTaskList_ItemSelected(wxListEvent& evt);
    void OnTaskList_ItemDeSelected(wxListEvent& evt);
    void OnTaskList_RightClick(wxMouseEvent& evt);
    void OnWindowChangeCategory(wxCommandEvent& evt);
    void OnWindowItemsCheckable(wxCommandEvent& evt);
    void OnWindowCheckStickNote(wxCommandEvent& evt);
    void OnWindowTodayNoteChange(wxCommandEvent& evt);
    // Task editor opener; returns the editor's result (wxID_OK, wxID_REMOVE or wxID_CANCEL).
    int OnTaskList_DoubleClick(wxListEvent& evt);
    int OnTaskList_DoubleClick(long row);
    // ---- end of the task list block

    // ---- Focus record views (src/records)
    wxBitmap DrawTimeRecordBar();
    void RefreshTimeBar();
    void GiveSummary();
    void ResetFocusListColumns();
    void FocusListSetColumnWidth();
    void load_focus_list();
    void OnFocusList_DoubleClick(wxListEvent& evt);
    void OnDoubleClickRecordBar(wxMouseEvent& evt);

    // ---- Cloud (src/cloud)
    // Starts a sync worker on copies when an account is set; the handle tells whether one
    // started and when it has ended.
    background::Handle CloudGoSync(bool watching_lock = false);
    // Takes a finished sync's results. False when the merge was abandoned, which ends the
    // caller's handling as well.
    bool CloudCheckInBoxTasks();

    // ---- Report (src/report)
    void OnButtonExport(wxCommandEvent& evt);
    // Writes the report workbook of the export options map d, replacing path atomically. ticked:
    // the C_UUIDs of the rows ticked when the export began, in row order (without it, the list's
    // ticks now). Throws report::ExportError or core::SaveError; the file at path is then as it was.
    void ExportExcel(const std::string& path, const core::Value& d,
                     std::optional<std::vector<std::string>> ticked = std::nullopt);

private:
    // Positions of today's stored records: the time bar and the summary ask every third second,
    // and a long history makes the full scan the costliest part of that refresh. Recomputed when
    // the list is replaced, changes length, is rewritten (TomatosWrite), or the day changes.
    struct TodayPositions {
        const void* list = nullptr;
        size_t size = 0;
        uint64_t version = 0;
        double midnight = 0;
        std::vector<size_t> positions;
    };
    mutable TodayPositions today_positions_;
    uint64_t tomatos_version_ = 0;
    // The failures the background writes of record.json left to tell, and the writer, which
    // goes first when the window goes: it finishes every write asked for.
    struct RecordSaves;
    std::shared_ptr<RecordSaves> record_saves_;
    std::shared_ptr<core::BackgroundSaver> record_saver_;
    // Every record.json write is numbered; the unsaved mark follows the newest one that ended.
    uint64_t record_writes_ = 0;
    uint64_t record_write_noted_ = 0;
    void note_record_write(uint64_t write, bool ok);
    // The background writes' results so far: the mark, and each failure told (or logged).
    void take_record_results(bool tell);

    // The first time bar, drawn just before the window is shown: Show's own size events keep it
    // while it is under a second old and as wide as the window, instead of drawing it twice more.
    struct FirstBar {
        bool showing = false;  // inside layout_and_start's Show
        int width = 0;
        std::chrono::steady_clock::time_point drawn;
    } first_bar_;

    // The start's loads (startup_loads.h), until the construction has taken each of them. The
    // settings are taken first; the tasks and the records at their first need, so their workers
    // run on beside the first controls. Their messages keep their order: settings, tasks
    // (before the tray icon shows), records.
    std::unique_ptr<startup::Loads> loads_;
    bool tasks_pending_ = false;
    bool records_pending_ = false;
    void take_settings();
    void take_tasks();
    void take_records();  // takes the tasks first

    // The three stretches of the constructor.
    void init_state();
    void build_controls(wxBoxSizer*& hbox1, wxBoxSizer*& hbox2, wxBoxSizer*& hbox3);
    void layout_and_start(wxBoxSizer* hbox1, wxBoxSizer* hbox2, wxBoxSizer* hbox3);

    void apply_saved_font();
    void load_window_icon();
    void bind_window_events();
    void refresh(bool real_tick);
    int ticks_ = 0;  // real ticks of the refresh timer so far
    // What the refresh read of the tasks, kept while they stand (main_frame_refresh.cpp).
    struct RefreshCaches;
    std::shared_ptr<RefreshCaches> refresh_caches_;
    void set_timer_button_labels();
    void push_sync_if_due();
    void close_session_end();
    bool save_or_quit_anyway();
    void remove_tray_icon();
    void destroy_window();
    void end_open_modal_dialogs();
    bool destroy_requested_ = false;  // destroy_window has run; the deletion may still wait
    // C_UUID of the task the add button made, from the editor's opening until the editor has saved
    // it or its opener has returned; empty otherwise.
    std::string unsaved_new_task_;
    void drop_unsaved_new_task();  // marks it deleted, as a cancelled editor would
};
