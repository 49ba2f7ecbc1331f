#include "app/startup_loads.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/helpers.h"
#include "tasklist/progress_icons.h"
#include "tasklist/task_index.h"

namespace startup {

namespace {

// The icons share the machine with the records' parse, which takes up to eight threads itself.
constexpr unsigned kIconThreads = 3;

std::mutex& handed_mutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<Loads>& handed() {
    static std::unique_ptr<Loads> loads;
    return loads;
}

TasksLoad read_tasks(const std::filesystem::path& dir, std::time_t now) {
    TasksLoad load;
    load.read = core::ReadTaskFile(dir, now);
    if (load.read.state != core::FileState::Loaded) return load;
    load.index = std::make_shared<tasklist::TaskIndex>();
    load.index->categories(load.read.tasks);
    core::Value in_order = core::Value::list(load.read.tasks.items());
    // The normal view, as the window opens on it.
    load.index->sort(in_order, false, wxDateTime(now));
    return load;
}

RecordsLoad read_records(const std::filesystem::path& dir, std::time_t now) {
    RecordsLoad load;
    load.read = core::ReadRecords(dir);
    load.midnight = core::local_midnight(now);
    if (load.read.state == core::RecordsRead::State::Loaded)
        load.today = core::today_positions(load.read.records, load.midnight);
    return load;
}

template <class T>
T take_once(std::future<T>& f) {
    if (!f.valid()) throw std::logic_error("a start-up load was taken twice");
    return f.get();
}

}  // namespace

std::unique_ptr<Loads> Loads::start(const std::filesystem::path& dir, std::time_t now) {
    std::unique_ptr<Loads> loads(new Loads);
    // record.json is the largest file: first, so it has the longest start.
    loads->records_ = std::async(std::launch::async, [dir, now] { return read_records(dir, now); });
    loads->tasks_ = std::async(std::launch::async, [dir, now] { return read_tasks(dir, now); });
    loads->settings_ = std::async(std::launch::async, [dir] { return core::ReadSettingsFile(dir); });
    const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kIconThreads);
    loads->icons_ = std::async(std::launch::async, [threads] { return draw_progress_icons(threads); });
    return loads;
}

Loads::~Loads() {
    // A std::async future waits for its worker when it goes; said here for the ones not taken.
    if (records_.valid()) records_.wait();
    if (tasks_.valid()) tasks_.wait();
    if (settings_.valid()) settings_.wait();
    if (icons_.valid()) icons_.wait();
}

core::SettingsRead Loads::settings() { return take_once(settings_); }
TasksLoad Loads::tasks() { return take_once(tasks_); }
RecordsLoad Loads::records() { return take_once(records_); }
std::vector<draw::Canvas> Loads::icons() { return take_once(icons_); }

void hand_over(std::unique_ptr<Loads> loads) {
    std::lock_guard lock(handed_mutex());
    handed() = std::move(loads);
}

std::unique_ptr<Loads> take() {
    std::lock_guard lock(handed_mutex());
    return std::move(handed());
}

}  // namespace startup
