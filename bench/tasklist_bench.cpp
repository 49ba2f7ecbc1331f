// The task list's refresh (sort, filter and fill of the real list control) with 1,000 and 10,000
// visible tasks, on a real main window. Needs a display: run under xvfb-run -a.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

#include "app/main_frame.h"
#include "app/task_list_ctrl.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "core/user_data.h"
#include "window_bench.h"

namespace fs = std::filesystem;
using core::Value;

namespace {

// Every task visible in the normal view under "<-全部->": to do, on hold, done and cancelled, most
// with plan times, logs of a few lines with milestones.
Value visible_tasks(int count) {
    std::mt19937 rng(7);
    const char* statuses[] = {"待处理", "待处理", "暂搁置", "已完成", "已取消"};
    Value tasks = Value::list();
    for (int i = 0; i < count; ++i) {
        std::string note = "【✔】收集需求\n【】整理第" + std::to_string(i) + "版会议纪要并发给大家 review\n最后一行备注";
        const int day = 1 + int(rng() % 28), month = 1 + int(rng() % 12);
        char start[32], end[32];
        std::snprintf(start, sizeof start, "2024-%02d-%02dT09:00:00", month, day);
        std::snprintf(end, sizeof end, "2024-%02d-%02dT18:00:00", month, day);
        const bool planned = rng() % 5 != 0;
        tasks.push_back(Value::list({
            "任务 " + std::to_string(i), statuses[rng() % 5], std::to_string(rng() % 10), std::to_string(rng() % 10),
            std::to_string(rng() % 101), note, "", planned ? start : "", planned ? end : "",
            std::to_string(5 * (rng() % 3)), (i % 9 == 0) ? "2024,05,10,0,0,0" : "", "类别" + std::to_string(i % 12),
            core::new_uuid4(), Value(int64_t(1700000000 + i)), "", "张三", "", "", Value(int64_t(1690000000 + i)), ""}));
    }
    return tasks;
}

fs::path g_root;
std::map<int, D0_MainFrame*> g_frames;

D0_MainFrame* frame_with(int count) {
    if (auto it = g_frames.find(count); it != g_frames.end()) return it->second;
    const fs::path dir = g_root / std::to_string(count);
    fs::create_directories(dir / "home");
    setenv("HOME", (dir / "home").c_str(), 1);
    core::set_working_dir(dir);
    Value settings = Value::dict({{"filter_name", Value("<-全部->")}, {"keep_sync", Value(false)},
                                  {"auto_check_update", Value(false)}});
    core::WriteUserData(dir, visible_tasks(count), settings);
    auto* frame = new D0_MainFrame(nullptr, wxID_ANY, ui::text(core::C_TITLE), 0);
    frame->TimerRefresh.Stop();
    return g_frames[count] = frame;
}

void BM_SortRefresh(benchmark::State& state) {
    D0_MainFrame* frame = frame_with(int(state.range(0)));
    for (auto _ : state) frame->SortRefresh();
    state.counters["rows"] = double(frame->PanelList->GetItemCount());
}

// Every weight worked out afresh, as after a start, a new day or a sync that replaced the list.
void BM_SortRefreshCold(benchmark::State& state) {
    D0_MainFrame* frame = frame_with(int(state.range(0)));
    for (auto _ : state) {
        frame->weight_cache.reset();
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

BENCHMARK(BM_SortRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRefreshCold)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRefreshAndPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
    for (const char* name : {"BM_SortRefresh", "BM_SortRefreshCold", "BM_SortRefreshAndPaint"}) {
        const double small = collector.ms[std::string(name) + "/1000"], big = collector.ms[std::string(name) + "/10000"];
        if (small > 0 && big > 0)
            std::printf("%-24s 10,000 tasks %.2f ms, 1,000 tasks %.2f ms, ratio %.1f; target under 50 ms: %s\n", name,
                        big, small, big / small, big < 50 ? "ok" : "MISSED");
    }

    for (auto& [count, frame] : g_frames) frame->Destroy();
    wxTheApp->ProcessIdle();
    std::error_code ec;
    fs::remove_all(g_root, ec);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
