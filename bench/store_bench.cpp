// Load and save of a long-time user's data files, timed side by side with CPython's C-accelerated
// pickle and json modules on files CPython wrote.
//
// The Google Benchmark rows give our own figures; the ratio table times one run of ours and one
// of CPython's in turn, many times over, and gives the median of the pair ratios, which holds up
// on a busy machine better than two separate means. Our loads spread over threads and CPython's
// do not, so the table comes twice: ours on every processor, and ours held to one.
// Usage: bench_store [--tasks N] [--records N] [--rounds N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/json.h"
#include "core/pickle.h"
#include "cores.h"
#include "cpython.h"
#include "flags.h"

namespace fs = std::filesystem;

namespace {

fs::path g_dir;
core::Value g_tasks, g_records;

fs::path tasks_file() { return g_dir / "tasks.t"; }

// As the program loads it (core::ReloadUserData): the file mapped, then decoded.
core::Value load_tasks() { return core::pickle::decode(core::map_file(tasks_file())->view()); }
core::Value load_records() { return core::TomatosLoad(g_dir, [](const std::string&) {}, 0); }
void save_tasks() { core::write_file_atomic(g_dir / "save_tasks.t", core::pickle::encode(g_tasks)); }
void save_tasks_plain() {
    const std::string bytes = core::pickle::encode(g_tasks);
    FILE* f = std::fopen((g_dir / "plain_tasks.t").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
void save_records() { core::TomatosWrite(g_dir / "save", g_records); }

void BM_TasksLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(load_tasks());
}
void BM_TasksSave(benchmark::State& state) {
    for (auto _ : state) save_tasks();
}
void BM_TasksEncode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::pickle::encode(g_tasks));
}
void BM_RecordsLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(load_records());
}
void BM_RecordsSave(benchmark::State& state) {
    for (auto _ : state) save_records();
}
void BM_RecordsDump(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::json::dump(g_records));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Timed {
    double wall_ms, cpu_ms;
};

// One call, its wall time and the CPU time of all its threads; what a load returns is freed
// outside the clock, as CPython's is.
Timed time_once(const std::function<core::Value()>& fn) {
    const double w0 = bench::wall_ms(), c0 = bench::process_cpu_ms();
    core::Value v = fn();
    const double c1 = bench::process_cpu_ms(), w1 = bench::wall_ms();
    return {w1 - w0, c1 - c0};
}

struct Row {
    const char* what;
    const char* theirs;
    std::function<core::Value()> ours;
    double target;
};

// One of ours and one of CPython's in turn, rounds times; medians, and the median pair ratio.
// "cores" is CPU time over wall time: how many processors a side kept busy on average.
bool ratio_table(const std::vector<Row>& rows, int rounds, bench::PythonServer& py) {
    std::printf("%-18s %10s %6s %10s %6s %8s %8s\n", "", "ours ms", "cores", "python ms", "cores", "ratio", "target");
    for (const Row& r : rows) {
        std::vector<double> ours, ours_cores, theirs, theirs_cores, ratios;
        for (int i = 0; i < rounds; ++i) {
            const Timed a = time_once(r.ours);
            const bench::PythonServer::Run b = py.run(r.theirs);
            if (!b.ok()) {
                std::printf("python3 stopped answering\n");
                return false;
            }
            ours.push_back(a.wall_ms);
            ours_cores.push_back(a.cpu_ms / a.wall_ms);
            theirs.push_back(b.wall_ms);
            theirs_cores.push_back(b.cpu_ms / b.wall_ms);
            ratios.push_back(b.wall_ms / a.wall_ms);
        }
        const double ratio = median(ratios);
        if (std::getenv("BENCH_STORE_SPREAD")) {
            auto spread = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v.empty() ? std::string() : std::to_string(v.front()) + " .. " + std::to_string(v.back());
            };
            std::printf("  %s: ours %s, python %s\n", r.what, spread(ours).c_str(), spread(theirs).c_str());
        }
        std::printf("%-18s %10.2f %6.2f %10.2f %6.2f %7.2fx ", r.what, median(ours), median(ours_cores), median(theirs),
                    median(theirs_cores), ratio);
        if (r.target > 0) std::printf("%6.1fx %s\n", r.target, ratio >= r.target ? "ok" : "BELOW TARGET");
        else std::printf("%8s\n", "-");
    }
    return true;
}

}  // namespace

BENCHMARK(BM_TasksLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TasksSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TasksEncode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordsLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordsSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordsDump)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    const int tasks_count = bench::take_flag(argc, argv, "--tasks", 10000);
    const int records_count = bench::take_flag(argc, argv, "--records", 100000);
    const int rounds = bench::take_flag(argc, argv, "--rounds", 15);
    g_dir = fs::temp_directory_path() / ("orvanta-bench-" + std::to_string(getpid()));
    fs::create_directories(g_dir / "save");
    g_tasks = bench::make_tasks(tasks_count, 2048);
    g_records = bench::make_records(records_count, std::min(1800.0, 10 * 365 * 86400.0 / records_count),
                                    std::time(nullptr), &g_tasks);
    core::write_file_atomic(tasks_file(), core::pickle::encode(g_tasks));
    core::TomatosWrite(g_dir, g_records);
    const std::string py_script = BENCH_PY_SCRIPT;
    const bool have_python =
        bench::run_python({py_script, "rewrite", tasks_file().string(), (g_dir / "record.json").string()});
    if (have_python) {
        // What the benchmark times and saves is what CPython read back.
        g_tasks = load_tasks();
        g_records = load_records();
    }
    std::cout << "tasks.t: " << fs::file_size(tasks_file()) / 1e6 << " MB, record.json: "
              << fs::file_size(g_dir / "record.json") / 1e6 << " MB"
              << (have_python ? ", both written by CPython" : "") << "\n";

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    bench::PythonServer py;
    if (!have_python || !py.start({py_script, "serve", tasks_file().string(), (g_dir / "record.json").string(),
                                   g_dir.string()})) {
        std::cout << bench::kPython << " not available: no ratios\n";
        fs::remove_all(g_dir);
        return 0;
    }
    auto unit = [](void (*fn)()) { return [fn] { fn(); return core::Value(); }; };
    const std::vector<Row> rows = {{"tasks.t load", "tasks_load", load_tasks, 2.5},
                                   {"record.json load", "records_load", load_records, 8},
                                   {"tasks.t save", "tasks_save", unit(save_tasks), 0},
                                   {"  without fsync", "tasks_save", unit(save_tasks_plain), 0},
                                   {"record.json save", "records_save", unit(save_records), 0}};
    const std::vector<int> cpus = bench::allowed_cpus();
    std::printf("\nCPython %s (%s, one thread); %d pairs each, medians\n", py.version().c_str(), bench::kPython,
                rounds);
    std::printf("\nours on all %zu processors this bench may use (hardware_concurrency %u), CPython on any of them\n",
                cpus.size(), std::thread::hardware_concurrency());
    bool ok = ratio_table(rows, rounds, py);
    if (ok && !cpus.empty()) {
        const bench::OnOneCore one(cpus.front());
        std::printf("\nours held to processor %d alone (every thread), CPython as above\n", one.cpu());
        ok = ratio_table(rows, rounds, py);
    }
    std::printf("(our saves include fsync of the file and its folder; CPython's do not)\n");
    fs::remove_all(g_dir);
    return ok ? 0 : 1;
}
