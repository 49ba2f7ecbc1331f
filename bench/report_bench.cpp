// The report export of a long-time user (10,000 tasks with long action logs, 200 focus records),
// timed side by side with the same workbook written by openpyxl from the very same files.
// Run through bench/report_bench.sh, which installs Debian's python3-openpyxl first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "bench_data.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/json.h"
#include "core/pickle.h"
#include "report/report_model.h"
#include "report/report_writer.h"

namespace fs = std::filesystem;

namespace {

fs::path g_dir;
core::Value g_tasks, g_records;
const core::Value g_options = report::export_options(true, true, false, std::nullopt);

report::ReportInput input() { return {g_tasks, g_records, g_options, std::nullopt}; }

// The rows alone: what the model costs before the library sees a cell.
void BM_ReportRows(benchmark::State& state) {
    const report::TaskFilter filter = report::task_filter(report::Options(g_options), "hide_archived", "<-全部->");
    for (auto _ : state) {
        size_t n = 0;
        for (const core::Value& t : g_tasks.items())
            if (report::passes(t, filter)) n += report::task_row(t).note.text().size();
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(report::record_rows(g_records, g_tasks, std::nullopt));
    }
}

// The workbook's bytes, built through the library's private temporary file.
void BM_ReportBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(report::build_workbook(input()));
}

// What the user waits for: the workbook written over report.xlsx atomically, with fsync.
void BM_ReportExport(benchmark::State& state) {
    for (auto _ : state) report::write_report(g_dir / "report.xlsx", input());
}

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

}  // namespace

BENCHMARK(BM_ReportRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReportBuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReportExport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    g_dir = fs::temp_directory_path() / ("orvanta-report-bench-" + std::to_string(getpid()));
    fs::create_directories(g_dir);
    g_tasks = bench::make_tasks(10000, 2048);
    g_records = bench::make_records(200);
    core::write_file_atomic(g_dir / "tasks.t", core::pickle::encode(g_tasks));
    core::TomatosWrite(g_dir, g_records);

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    if (fs::exists(g_dir / "report.xlsx"))
        std::cout << "report.xlsx: " << fs::file_size(g_dir / "report.xlsx") / 1e6 << " MB\n";

    const std::string py = run_python("/usr/bin/python3 " BENCH_REPORT_PY " " + (g_dir / "tasks.t").string() + " " +
                                      (g_dir / "record.json").string() + " " + (g_dir / "py_report.xlsx").string());
    double theirs = 0;
    try {
        theirs = core::json::parse(py).as_dict().at("export").to_double();
    } catch (const std::exception&) {
    }
    if (theirs <= 0) {
        std::cout << "openpyxl not available (run bench/report_bench.sh): no ratio\n";
    } else {
        const double ours = collector.ms["BM_ReportExport"];
        std::printf("\n%-28s %10s %12s %8s %8s\n", "", "ours ms", "openpyxl ms", "ratio", "target");
        std::printf("%-28s %10.1f %12.1f %7.1fx %7.0fx %s\n", "10,000 tasks + 200 records", ours, theirs,
                    theirs / ours, 10.0, theirs / ours >= 10 ? "ok" : "BELOW TARGET");
        std::printf("(ours includes fsync of the file and its folder; openpyxl's save does not)\n");
    }
    fs::remove_all(g_dir);
    return 0;
}
