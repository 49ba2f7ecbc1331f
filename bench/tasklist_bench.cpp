// The task list's refresh (sort, filter and fill of the real list control) with 1,000 and 10,000
// visible tasks of a long-time user (logs of 2 KB), on a real main window, linked with the
// program's allocator. Needs a display: run under xvfb-run -a.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ctime>
#include <string>
#include <unistd.h>

#include "app/main_frame.h"
#include "app/task_list_ctrl.h"
#include "app/ui_text.h"
#include "bench_data.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "core/user_data.h"
#include "window_bench.h"

namespace fs = std::filesystem;
using core::Value;

namespace {

fs::path g_root;
// Noon, so that the day after is a day later in every time zone.
const std::time_t g_today = [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = 12;
    tm.tm_min = tm.tm_sec = 0;
    return std::mktime(&tm);
}();
std::map<int, D0_MainFrame*> g_frames;

D0_MainFrame* frame_with(int count) {
    if (auto it = g_frames.find(count); it != g_frames.end()) return it->second;
    const fs::path dir = g_root / std::to_string(count);
    fs::create_directories(dir / "home");
    setenv("HOME", (dir / "home").c_str(), 1);
    core::set_working_dir(dir);
    Value settings = Value::dict({{"filter_name", Value("<-全部->")}, {"keep_sync", Value(false)},
                                  {"auto_check_update", Value(false)}});
    core::WriteUserData(dir, bench::make_tasks(count, 2048, g_today), settings);
    auto* frame = new D0_MainFrame(nullptr, wxID_ANY, ui::text(core::C_TITLE), 0);
    frame->TimerRefresh.Stop();
    frame->clock = [] { return double(g_today); };
    frame->SortRefresh();
    return g_frames[count] = frame;
}

void BM_SortRefresh(benchmark::State& state) {
    D0_MainFrame* frame = frame_with(int(state.range(0)));
    for (auto _ : state) frame->SortRefresh();
    state.counters["rows"] = double(frame->PanelList->GetItemCount());
}

// Every refresh on a new day (today and tomorrow in turn): every sort weight, red mark and
// count-down is worked out afresh.
void BM_SortRefreshCold(benchmark::State& state) {
    D0_MainFrame* frame = frame_with(int(state.range(0)));
    bool tomorrow = false;
    for (auto _ : state) {
        tomorrow = !tomorrow;
        frame->clock = [tomorrow] { return double(g_today + (tomorrow ? 86400 : 0)); };
        frame->SortRefresh();
    }
    frame->clock = [] { return double(g_today); };
}

// After one task's log changed (the note box, an edit): that task is taken again, every other
// one only looked at.
void BM_SortRefreshAfterEdit(benchmark::State& state) {
    D0_MainFrame* frame = frame_with(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        Value& task = frame->tasks[i++ % frame->tasks.size()];
        core::set_slot(task, core::C_ACTION_NOTE, Value("【】改过的日志 " + std::to_string(i)));
        frame->SortRefresh();
    }
}

// The same as the first, with the list painted before the clock stops.
void BM_SortRefreshAndPaint(benchmark::State& state) {
    D0_MainFrame* frame = frame_with(int(state.range(0)));
    for (auto _ : state) {
        frame->SortRefresh();
        frame->PanelList->Update();
    }
}


}  // namespace

BENCHMARK(BM_SortRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SortRefreshCold)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SortRefreshAfterEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SortRefreshAndPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wxWidgets could not start (no display? run under xvfb-run -a)\n");
        return 2;
    }
    wxLog::EnableLogging(false);
    wxInitAllImageHandlers();
    g_root = fs::temp_directory_path() / ("orvanta-tasklist-bench-" + std::to_string(getpid()));

    bench::MsCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    for (const char* name : {"BM_SortRefresh", "BM_SortRefreshCold", "BM_SortRefreshAfterEdit", "BM_SortRefreshAndPaint"}) {
        const double small = collector.ms[std::string(name) + "/1000"], big = collector.ms[std::string(name) + "/10000"];
        if (small > 0 && big > 0)
            std::printf("%-24s 10,000 tasks %.3f ms, 1,000 tasks %.3f ms, ratio %.1fx; targets 10 ms, 3x: %s\n",
                        name, big, small, big / small, big <= 10 && big / small <= 3 ? "ok" : "MISSED");
    }

    for (auto& [count, frame] : g_frames) frame->Destroy();
    wxTheApp->ProcessIdle();
    std::error_code ec;
    fs::remove_all(g_root, ec);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
