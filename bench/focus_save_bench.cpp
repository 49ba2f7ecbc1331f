// A focus period's close on the real main window with a long history (a million records by
// default): how long the window's thread is busy with the close, how long until record.json is
// whole on disk, and the longest the event loop waits for its thread meanwhile, from the moment
// the close is dispatched. Once with the background write, once with the write at once. Needs a
// display: run under xvfb-run -a.
// Usage: bench_focus_save [RECORDS [ROUNDS]]
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "app/main_frame.h"
#include "app/ui_text.h"
#include "bench_data.h"
#include "core/constants.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/user_data.h"
#include "window_bench.h"

namespace fs = std::filesystem;
using core::Value;
using clk = std::chrono::steady_clock;

namespace {

double ms_since(clk::time_point t) { return std::chrono::duration<double, std::milli>(clk::now() - t).count(); }

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Round {
    double close_ms;    // CountDownClose on the window's thread
    double written_ms;  // until the new record.json is in place
    double worst_gap;   // the longest the event loop went without a turn, the close's own time included
};

// One period closed from inside a running event loop, as the user's click or the countdown's last
// tick closes it: a 10 ms timer marks the loop's turns, and the handler's dispatch counts as one,
// so the wait it causes is measured from the moment it starts, not from its return. The loop runs
// until the file has been replaced.
Round close_one(D0_MainFrame* frame, double& clock, const fs::path& file) {
    frame->CountDownStart(Value("写周报"));
    clock += 1500;
    const ino_t before = inode_of(file);
    Round r{0, 0, 0};
    bool closed = false;
    clk::time_point t0, last;
    wxGUIEventLoop loop;
    wxTimer tick, trigger;
    trigger.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        t0 = clk::now();
        last = t0;
        frame->CountDownClose();
        r.close_ms = ms_since(t0);
        closed = true;
    });
    tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!closed) return;
        r.worst_gap = std::max(r.worst_gap, ms_since(last));
        last = clk::now();
        if (inode_of(file) != before) loop.Exit();
    });
    tick.Start(10);
    trigger.StartOnce(25);
    loop.Run();
    tick.Stop();
    r.written_ms = ms_since(t0);
    clock += 10;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    int bargc = 1;
    const auto started = bench::start_window_bench(bargc, argv, "focus-save");
    if (!started) return 2;
    const fs::path dir = *started;
    core::set_symbols_for_version(10, 0);

    Value settings = Value::dict({{"keep_sync", Value(false)}, {"auto_check_update", Value(false)}});
    const Value tasks = bench::make_tasks(100, 256);
    core::WriteUserData(dir, tasks, settings);
    const double spacing = std::min(1800.0, 10 * 365 * 86400.0 / std::max(records, 1));
    core::TomatosWrite(dir, bench::make_records(records, spacing, std::time(nullptr) - 86400, &tasks));
    std::printf("record.json: %.0f MB, %d records\n", double(fs::file_size(dir / "record.json")) / 1e6, records);

    auto* frame = new D0_MainFrame(nullptr, wxID_ANY, ui::text(core::C_TITLE), 0);
    frame->TimerRefresh.Stop();
    frame->Show();
    double clock = double(std::time(nullptr));
    frame->clock = [&clock] { return clock; };

    struct Mode {
        const char* name;
        size_t from;
    };
    for (const Mode mode : {Mode{"background write", 0}, Mode{"write at once", std::numeric_limits<size_t>::max()}}) {
        D0_MainFrame::background_saves_from = mode.from;
        std::vector<double> close, written, gap;
        for (int i = 0; i < rounds; ++i) {
            const Round r = close_one(frame, clock, dir / "record.json");
            close.push_back(r.close_ms);
            written.push_back(r.written_ms);
            gap.push_back(r.worst_gap);
        }
        std::printf("%-17s close on the window's thread %7.1f ms, record.json written after %7.1f ms, "
                    "longest event-loop wait %6.1f ms (medians of %d)\n",
                    mode.name, median(close), median(written), median(gap), rounds);
    }
    // The window's share of a background write alone: the records encoded, the text handed over.
    D0_MainFrame::background_saves_from = 0;
    std::vector<double> encode;
    for (int i = 0; i < rounds; ++i) {
        const clk::time_point t0 = clk::now();
        frame->TomatosWriteInBackground(nullptr);
        encode.push_back(ms_since(t0));
        frame->FinishRecordSaves();
    }
    std::printf("of which the records' encoding %.1f ms\n", median(encode));
    std::printf("targets: written within 1000 ms, the window not frozen meanwhile\n");
    bench::finish_window_bench(frame, dir);
    return 0;
}
