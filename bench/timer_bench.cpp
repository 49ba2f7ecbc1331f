// The focus timer's cost on the real main window: one tick (OnTimerCountDown with its icon drawn
// and handed to the taskbar and the tray) in each phase, and the whole process's CPU share over a
// minute of a running countdown against a minute of the idle window. Run under xvfb-run -a.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/main_frame.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/user_data.h"
#include "platform/sound.h"
#include "platform/taskbar_list.h"
#include "platform/taskbar_list_fake.h"
#include "draw/wx_image.h"
#include "timer/countdown_icon.h"
#include "window_bench.h"

namespace fs = std::filesystem;
using core::Value;

namespace {

constexpr double kT0 = 1709632800.25;  // 2024-03-05 10:00 UTC

D0_MainFrame* g_frame = nullptr;
double g_clock = kT0;

// The alarm would only add noise (and, without a sound device, the display's bell).
class SilentSound final : public platform::Sound {
public:
    void play_file(const std::string&) override {}
    void beep() override {}
};

double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

void use_tray(bool on) {
    g_frame->settings.as_dict().set("task_bar", Value(on));
    g_frame->SetTaskBar();
}

enum Phase { focus, rest, forward };

// One tick. range: the phase; the tray icon on; the seconds the clock moves on between ticks
// (60 changes the icon at every tick, 1 once a minute, as in the program); the desktop's taskbar
// list (the overlay becomes the window's icon) or a fake that only records.
void BM_Tick(benchmark::State& state) {
    const auto phase = static_cast<Phase>(state.range(0));
    use_tray(state.range(1) != 0);
    const double step = double(state.range(2));
    std::unique_ptr<platform::TaskbarList> desktop;
    if (state.range(3) == 0) {
        desktop = std::move(platform::tbm);
        platform::tbm = std::make_unique<platform::RecordingTaskbarList>();
    }
    g_frame->clock = [] { return g_clock; };
    g_clock = kT0;
    g_frame->CountDownStart(Value("写周报"), phase != forward);
    double from = kT0 + 1, to = kT0 + 1400;
    if (phase == rest) {
        g_clock = kT0 + 1500;
        g_frame->OnTimerCountDown();  // the focus ends: a break of 300 s
        from = kT0 + 1501;
        to = kT0 + 1790;
    }
    g_clock = from;
    for (auto _ : state) {
        g_clock = g_clock + step < to ? g_clock + step : from;
        g_frame->OnTimerCountDown();
    }
    g_frame->CountDownClose(true);
    use_tray(false);
    if (desktop) platform::tbm = std::move(desktop);
}

// The process's CPU share while the event loop runs for range(0) seconds of the wall clock,
// with or without a countdown (range(1)); the tray icon on, the worst case.
void BM_ProcessShare(benchmark::State& state) {
    const bool running = state.range(1) != 0;
    use_tray(true);
    g_frame->clock = [] { return static_cast<double>(wxGetUTCTimeMillis().GetValue()) / 1000.0; };
    g_frame->TimerRefresh.Start(1000);
    for (auto _ : state) {
        if (running) g_frame->CountDownStart(Value("写周报"));
        const double cpu0 = process_cpu_seconds();
        const wxLongLong wall0 = wxGetUTCTimeMillis();
        wxGUIEventLoop loop;
        wxTimer stop;
        stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
        stop.StartOnce(static_cast<int>(state.range(0) * 1000));
        loop.Run();
        const double wall = double((wxGetUTCTimeMillis() - wall0).GetValue()) / 1000.0;
        state.counters["cpu_percent_of_one_core"] = 100.0 * (process_cpu_seconds() - cpu0) / wall;
        if (running) g_frame->CountDownClose(true);
    }
    g_frame->TimerRefresh.Stop();
    use_tray(false);
}

// The icon alone: drawn, converted to a toolkit icon.
void BM_CountdownImage(benchmark::State& state) {
    long past = 0;
    for (auto _ : state) benchmark::DoNotOptimize(get_countdown_image(past++ % 1500, 1500, state.range(0) != 0));
}

void BM_CountdownCanvas(benchmark::State& state) {
    int64_t m = 0;
    for (auto _ : state) benchmark::DoNotOptimize(timer::countdown_canvas(m++ % 25, false));
}

// What the desktop's taskbar list does with an overlay, for icon sizes range(0): it becomes the
// window's icon, which GTK sends to the X server as a property of size² words.
void BM_WindowIcon(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const wxImage image = draw::to_wx_image(timer::countdown_canvas(25, false));
    wxIcon icons[2];
    icons[0].CopyFromBitmap(wxBitmap(image.Scale(size, size)));
    icons[1].CopyFromBitmap(wxBitmap(image.Scale(size, size).Mirror()));
    int k = 0;
    for (auto _ : state) g_frame->SetIcon(icons[k++ & 1]);
}

BENCHMARK(BM_WindowIcon)->ArgName("size")->Arg(256)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountdownCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountdownImage)->ArgName("inrest")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick)
    ->ArgNames({"phase", "tray", "step", "desktop"})
    ->Args({focus, 0, 1, 1})
    ->Args({focus, 1, 1, 1})
    ->Args({rest, 1, 1, 1})
    ->Args({forward, 1, 1, 1})
    ->Args({focus, 1, 60, 1})
    ->Args({focus, 1, 60, 0})
    ->Args({focus, 0, 60, 0})
    ->Args({rest, 1, 60, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessShare)
    ->ArgNames({"seconds", "countdown"})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

D0_MainFrame* make_frame(const fs::path& dir) {
    Value settings = Value::dict();
    auto& s = settings.as_dict();
    s.set("auto_check_update", Value(false));
    s.set("keep_sync", Value(false));
    Value tasks = Value::list();
    core::WriteUserData(dir, tasks, settings);
    core::TomatosWrite(dir, Value::list());
    auto* frame = new D0_MainFrame(nullptr, wxID_ANY, ui::text(core::C_TITLE), 0);
    frame->TimerRefresh.Stop();
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = bench::start_window_bench(argc, argv, "timer");
    if (!started) return 2;
    const fs::path dir = *started;
    core::set_symbols_for_version(10, 0);
    // The desktop's taskbar list: the overlay becomes the window's icon, as in the program.
    platform::tbm = platform::make_taskbar_list();
    platform::sound = std::make_unique<SilentSound>();

    g_frame = make_frame(dir);
    benchmark::RunSpecifiedBenchmarks();
    bench::finish_window_bench(g_frame, dir);
    return 0;
}
