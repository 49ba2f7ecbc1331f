// The focus record views of a long-time user's window: the time bar's redraw (every third second)
// at a 1920-pixel client width with 50 records today, and refilling the focus list from 100,000
// stored records. Drives the real main window: run under xvfb-run -a.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/main_frame.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/user_data.h"
#include "draw/font.h"
#include "records/focus_rows.h"
#include "records/time_bar.h"
#include "window_bench.h"

namespace fs = std::filesystem;
using core::Value;

namespace {

constexpr int kStored = 100'000;
constexpr int kToday = 50;
constexpr double kMidnight = 1709251200;  // 2024-03-01 under TZ=UTC
constexpr double kNow = kMidnight + 20 * 3600;

D0_MainFrame* g_frame = nullptr;

Value make_records() {
    Value records = Value::list();
    records.items().reserve(kStored);
    auto add = [&](double start, double seconds, int i) {
        Value item = Value::list({Value("专注事项 " + std::to_string(i % 50)), Value()});
        Value note = (i % 4) ? Value(0) : Value("完成了第一部分\n下一步写测试");
        records.push_back(Value::list({start, start + seconds, Value(int64_t(seconds)), Value::list({item}), 1500,
                                       note, start}));
    };
    // Older days, newest last, then today's 50 from 08:00, one every 12 minutes.
    for (int i = 0; i < kStored - kToday; ++i) add(kMidnight - 3600.5 * (kStored - kToday - i), 1500, i);
    for (int i = 0; i < kToday; ++i) add(kMidnight + 8 * 3600 + 720.0 * i, i % 2 ? 1500 : 600, i);
    return records;
}

Value make_tasks() {
    Value tasks = Value::list();
    for (int i = 0; i < 300; ++i) {
        Value t = Value::list();
        for (size_t s = 0; s < core::C_TASK_SLOTS; ++s) t.push_back(Value(""));
        t[core::C_TASK_NAME] = Value("任务 " + std::to_string(i));
        t[core::C_TASK_STATUS] = Value(i % 3 ? "待处理" : "已完成");
        t[core::C_IMPORTANCE] = Value("5");
        t[core::C_URGENCY] = Value("5");
        t[core::C_UUID] = Value(core::new_uuid4());
        t[core::C_UPDATED_TIME] = Value(int64_t(1700000000 + i));
        // Ten of the done tasks were finished today, the rest on earlier days.
        if (i % 3 == 0) t[core::C_ACTUAL_END] = Value(i < 30 ? "2024-03-01T1" + std::to_string(i % 10) + ":30:00"
                                                               : std::string("2024-02-10T10:00:00"));
        tasks.push_back(t);
    }
    return tasks;
}

// The stored history as its newest n records (today's 50 are the newest): the redraw passes
// over all of them to find today's.
class History {
public:
    explicit History(size_t n) : all_(g_frame->tomatos) {
        const core::List& items = all_.items();
        g_frame->tomatos = Value::list(core::List(items.end() - static_cast<std::ptrdiff_t>(n), items.end()));
    }
    ~History() { g_frame->tomatos = all_; }

private:
    Value all_;
};

void BM_RefreshTimeBar(benchmark::State& state) {
    History history(static_cast<size_t>(state.range(0)));
    for (auto _ : state) g_frame->RefreshTimeBar();
    state.counters["width"] = g_frame->GetClientSize().x;
}

void BM_TimeBarShapesAndRaster(benchmark::State& state) {
    const draw::Font& font = draw::fonts().font_bar;
    const Value today = core::GetTodayFocusedTomatos(g_frame->tomatos, g_frame->curr_tomato, kNow);
    const records::TimeBarInput in{1920, kNow, g_frame->setting("start_work_time"), g_frame->setting("end_work_time"),
                                   today, g_frame->tasks};
    for (auto _ : state) {
        const auto shapes = records::time_bar_shapes(in, [&](std::string_view s) { return font.advance(s); });
        benchmark::DoNotOptimize(records::render_time_bar(shapes, in.width, font));
    }
}

void BM_TodaysRecordsOf100k(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(core::GetTodayFocusedTomatos(g_frame->tomatos, g_frame->curr_tomato, kNow));
}

// The floor of any pass over the stored records: touching every record's start once.
void BM_TouchEveryStart(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0;
        for (const Value& rec : g_frame->tomatos.items()) sum += rec.items()[0].as_float();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_FocusRowsModel(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Value> recent = records::recent_records(g_frame->tomatos, g_frame->curr_tomato);
        std::reverse(recent.begin(), recent.end());
        benchmark::DoNotOptimize(records::focus_rows(recent, kNow));
    }
}

void BM_GiveSummary(benchmark::State& state) {
    for (auto _ : state) g_frame->GiveSummary();
}

// The usual refill: as many rows as records, every cell overwritten.
void BM_LoadFocusList(benchmark::State& state) {
    for (auto _ : state) g_frame->load_focus_list();
    state.counters["rows"] = g_frame->PanelFocusList->GetItemCount();
}

// The first fill: all 200 rows appended.
void BM_LoadFocusListIntoEmptyList(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        g_frame->PanelFocusList->DeleteAllItems();
        state.ResumeTiming();
        g_frame->load_focus_list();
    }
}

BENCHMARK(BM_RefreshTimeBar)->Arg(kToday)->Arg(10'000)->Arg(kStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeBarShapesAndRaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodaysRecordsOf100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchEveryStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FocusRowsModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiveSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFocusList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFocusListIntoEmptyList)->Unit(benchmark::kMillisecond);

D0_MainFrame* make_frame(const fs::path& dir) {
    Value settings = Value::dict();
    auto& s = settings.as_dict();
    s.set("show_focus_list", Value(true));
    s.set("auto_check_update", Value(false));
    s.set("keep_sync", Value(false));
    s.set("task_bar", Value(false));
    core::WriteUserData(dir, make_tasks(), settings);
    core::TomatosWrite(dir, make_records());
    auto* frame = new D0_MainFrame(nullptr, wxID_ANY, ui::text(core::C_TITLE), 0);
    frame->clock = [] { return kNow; };
    frame->display_width = [] { return 1920; };
    frame->SetClientSize(1920, 700);
    for (int i = 0; i < 50 && frame->GetClientSize().x != 1920; ++i) wxYield();
    frame->load_focus_list();
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = bench::start_window_bench(argc, argv, "records");
    if (!started) return 2;
    const fs::path dir = *started;

    g_frame = make_frame(dir);
    if (g_frame->GetClientSize().x != 1920)
        std::fprintf(stderr, "warning: client width %d, not 1920\n", g_frame->GetClientSize().x);
    benchmark::RunSpecifiedBenchmarks();
    bench::finish_window_bench(g_frame, dir);
    return 0;
}
