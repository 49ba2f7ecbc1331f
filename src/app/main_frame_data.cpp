// The window's side of the data files: the core does the work, the window asks and tells.
#include <cmath>
#include <ctime>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/ui_text.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/user_data.h"

namespace {

void tell(wxWindow* parent, const std::string& message) {
    ui::MessageBox box(parent, message, "提示", wxOK | wxICON_WARNING);
    box.ShowModal();
}

core::UserDataCallbacks user_data_callbacks(wxWindow* frame) {
    core::UserDataCallbacks cb;
    cb.ask_first_use = [frame] {
        ui::MessageBox ask(frame, "这是您第一次使用岚禾·时光吗？是否需要引入示例任务帮助您理解岚禾·时光的功能？",
                           "新用户？", wxYES_NO);
        return ask.ShowModal() == wxID_YES;
    };
    cb.tell_user = [frame](const std::string& message) { tell(frame, message); };
    return cb;
}

}  // namespace

void D0_MainFrame::ReloadUserData() {
    core::UserData data =
        core::ReloadUserData(core::get_working_dir(), user_data_callbacks(this), static_cast<std::time_t>(now()));
    settings = data.settings.is_dict() ? data.settings : core::Value::dict();
    tasks = data.tasks.is_list() ? data.tasks : core::Value::list();
}

void D0_MainFrame::take_settings() {
    settings = core::FinishSettings(core::get_working_dir(), loads_->settings(), user_data_callbacks(this),
                                    static_cast<std::time_t>(now()));
    if (!settings.is_dict()) settings = core::Value::dict();
    tasks_pending_ = records_pending_ = true;
}

void D0_MainFrame::take_tasks() {
    if (!tasks_pending_) return;
    tasks_pending_ = false;
    startup::TasksLoad load = loads_->tasks();
    const bool as_read = load.read.state == core::FileState::Loaded;
    tasks = core::FinishTasks(core::get_working_dir(), std::move(load.read), settings, user_data_callbacks(this),
                              static_cast<std::time_t>(now()));
    if (!tasks.is_list()) tasks = core::Value::list();
    // The worker's index looked at the very rows that are tasks now.
    if (as_read) task_index = std::move(load.index);
}

void D0_MainFrame::take_records() {
    if (!records_pending_) return;
    take_tasks();
    records_pending_ = false;
    startup::RecordsLoad load = loads_->records();
    const bool as_read = load.read.state == core::RecordsRead::State::Loaded;
    tomatos = core::FinishRecords(
        core::get_working_dir(), std::move(load.read), [this](const std::string& message) { tell(this, message); },
        static_cast<std::time_t>(now()));
    // The worker found today's records in the very list that is tomatos now.
    if (as_read)
        today_positions_ = {tomatos.identity(), tomatos.size(), tomatos_version_, load.midnight, std::move(load.today)};
}

void D0_MainFrame::WriteUserData() { core::WriteUserData(core::get_working_dir(), tasks, settings); }

void D0_MainFrame::TomatosLoad() {
    tomatos = core::TomatosLoad(
        core::get_working_dir(), [this](const std::string& message) { tell(this, message); },
        static_cast<std::time_t>(now()));
}

void D0_MainFrame::TomatosWrite() {
    wait_for_record_saves();  // the file must end as this write leaves it
    ++tomatos_version_;  // callers change the records first, then write them
    // Only a write that went through clears the mark; both closes retry while it is set.
    const uint64_t write = ++record_writes_;
    try {
        core::TomatosWrite(core::get_working_dir(), tomatos);
    } catch (...) {
        note_record_write(write, false);
        throw;
    }
    note_record_write(write, true);
}

core::Value D0_MainFrame::GetTodayFocusedTomatos() const { return GetTodayFocusedTomatos(now()); }

core::Value D0_MainFrame::GetTodayFocusedTomatos(double t) const {
    const double midnight = core::local_midnight(std::time_t(std::floor(t)));
    TodayPositions& cache = today_positions_;
    if (cache.list != tomatos.identity() || cache.size != tomatos.size() || cache.version != tomatos_version_ ||
        cache.midnight != midnight) {
        cache = {tomatos.identity(), tomatos.size(), tomatos_version_, midnight,
                 core::today_positions(tomatos, midnight)};
    }
    core::Value today = core::Value::list();
    for (size_t i : cache.positions) today.push_back(tomatos.items()[i]);
    // A running period ends, for now, where its own clock has got to, as its close will have it:
    // a step of the system time neither reverses nor stretches it. t still picks the day.
    core::append_running_snapshot(today, curr_tomato, period_now());
    return today;
}
