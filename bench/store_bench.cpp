// Load and save of a long-time user's data files, timed side by side with CPython's C-accelerated
// pickle and json modules on the very same files.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_data.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/json.h"
#include "core/pickle.h"

namespace fs = std::filesystem;

namespace {

fs::path g_dir;
core::Value g_tasks, g_records;

fs::path tasks_file() { return g_dir / "tasks.t"; }

void BM_TasksLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::pickle::decode(*core::read_file(tasks_file())));
}

void BM_TasksSave(benchmark::State& state) {
    for (auto _ : state) core::write_file_atomic(g_dir / "save_tasks.t", core::pickle::encode(g_tasks));
}

// The same save without the durability steps, as the python figure is measured.
void BM_TasksSavePlain(benchmark::State& state) {
    for (auto _ : state) {
        std::string bytes = core::pickle::encode(g_tasks);
        FILE* f = std::fopen((g_dir / "plain_tasks.t").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void BM_TasksEncode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::pickle::encode(g_tasks));
}

void BM_RecordsLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::TomatosLoad(g_dir, [](const std::string&) {}, 0));
}

void BM_RecordsSave(benchmark::State& state) {
    fs::create_directories(g_dir / "save");
    for (auto _ : state) core::TomatosWrite(g_dir / "save", g_records);
}

void BM_RecordsDump(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::json::dump(g_records));
}

// Keeps the mean time of each benchmark, in milliseconds, for the ratio table.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            std::string name = r.benchmark_name();
            ms[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string run_python(const std::string& command) {
    std::array<char, 4096> buf{};
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    while (fgets(buf.data(), int(buf.size()), pipe.get())) out += buf.data();
    return out;
}

double field(const std::string& json_text, const std::string& key) {
    core::Value v = core::json::parse(json_text);
    return v.as_dict().at(key).to_double();
}

}  // namespace

BENCHMARK(BM_TasksLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TasksSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TasksSavePlain)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TasksEncode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordsLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordsSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordsDump)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    g_dir = fs::temp_directory_path() / ("orvanta-bench-" + std::to_string(getpid()));
    fs::create_directories(g_dir);
    g_tasks = bench::make_tasks(10000, 2048);
    g_records = bench::make_records(100000);
    core::write_file_atomic(tasks_file(), core::pickle::encode(g_tasks));
    core::TomatosWrite(g_dir, g_records);
    std::cout << "tasks.t: " << fs::file_size(tasks_file()) / 1e6 << " MB, record.json: "
              << fs::file_size(g_dir / "record.json") / 1e6 << " MB\n";

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::string py = run_python("python3 " BENCH_PY_SCRIPT " " + tasks_file().string() + " " +
                                (g_dir / "record.json").string() + " " + g_dir.string());
    if (py.empty()) {
        std::cout << "python3 not available: no ratios\n";
    } else {
        struct Row { const char* what; const char* ours; const char* theirs; double target; };
        const Row rows[] = {{"tasks.t load", "BM_TasksLoad", "tasks_load", 2},
                            {"tasks.t save", "BM_TasksSave", "tasks_save", 2},
                            {"  without fsync", "BM_TasksSavePlain", "tasks_save", 2},
                            {"record.json load", "BM_RecordsLoad", "records_load", 5},
                            {"record.json save", "BM_RecordsSave", "records_save", 3}};
        std::printf("\n%-18s %10s %10s %8s %8s\n", "", "ours ms", "python ms", "ratio", "target");
        for (const Row& r : rows) {
            double ours = collector.ms[r.ours], theirs = field(py, r.theirs);
            std::printf("%-18s %10.2f %10.2f %7.1fx %7.0fx %s\n", r.what, ours, theirs, theirs / ours, r.target,
                        theirs / ours >= r.target ? "ok" : "BELOW TARGET");
        }
        std::printf("(our saves include fsync of the file and its folder; python's do not)\n");
    }
    fs::remove_all(g_dir);
    return 0;
}
