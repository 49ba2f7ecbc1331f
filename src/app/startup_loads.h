// What the main window's construction reads and draws, done on workers started as soon as the
// run knows it is the data folder's one writer, so that they go on beside the splash and the
// first controls. The workers only read and draw: they write no file and show nothing; what the
// loads have to say, ask or write is done by the window on the user-interface thread, where and
// in the order the start always did it.
#pragma once

#include <ctime>
#include <filesystem>
#include <future>
#include <memory>
#include <vector>

#include "core/focus_store.h"
#include "core/user_data.h"
#include "draw/canvas.h"

namespace tasklist {
class TaskIndex;
}

namespace startup {

// tasks.t as read, with the task list's index already made over those very rows: their
// categories, and their weights of the first sort (taken on a copy of the list, so the tasks keep
// their file order until the window sorts them).
struct TasksLoad {
    core::TasksRead read;
    std::shared_ptr<tasklist::TaskIndex> index;  // over read.tasks when Loaded
};

// record.json as read, with the positions of the records of the day the loads began.
struct RecordsLoad {
    core::RecordsRead read;
    double midnight = 0;           // local midnight of that day
    std::vector<size_t> today;     // core::today_positions(read.records, midnight) when Loaded
};

class Loads {
public:
    // Starts the loads of settings.t, tasks.t and record.json and the drawing of the task list's
    // icons, each on its own worker, at once. now: the time the loads take as theirs.
    static std::unique_ptr<Loads> start(const std::filesystem::path& dir, std::time_t now);
    // Every worker is waited for: none outlives what it was given.
    ~Loads();

    // Each waits for its worker and hands over what it made, once; a worker's exception comes
    // out here, where the same step failed before the loads went to workers.
    core::SettingsRead settings();
    TasksLoad tasks();
    RecordsLoad records();
    std::vector<draw::Canvas> icons();

private:
    Loads() = default;
    std::future<core::SettingsRead> settings_;
    std::future<TasksLoad> tasks_;
    std::future<RecordsLoad> records_;
    std::future<std::vector<draw::Canvas>> icons_;
};

// The start hands its loads to the main window's construction this way; a window built without
// them (the tests build many) starts its own.
void hand_over(std::unique_ptr<Loads> loads);
std::unique_ptr<Loads> take();

}  // namespace startup
