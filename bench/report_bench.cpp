// The report export of a long-time user (10,000 tasks with long action logs, 200 focus records),
// timed side by side with the same workbook written by openpyxl from the very same files, one
// export of each in turn. Run through bench/report_bench.sh, which says how to get Debian's
// python3-openpyxl when it is missing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench_data.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/json.h"
#include "core/pickle.h"
#include "cores.h"
#include "cpython.h"
#include "flags.h"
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

struct Timed {
    double wall_ms, cpu_ms, other_threads_cpu_ms;
};

Timed export_once() {
    const double w0 = bench::wall_ms(), c0 = bench::process_cpu_ms(), t0 = bench::thread_cpu_ms();
    report::write_report(g_dir / "report.xlsx", input());
    const double t1 = bench::thread_cpu_ms(), c1 = bench::process_cpu_ms(), w1 = bench::wall_ms();
    return {w1 - w0, c1 - c0, (c1 - c0) - (t1 - t0)};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One export of ours and one of openpyxl's in turn, rounds times: medians and the median pair
// ratio; "cores" is CPU over wall time. Returns the most CPU time any of our runs spent on
// threads besides the calling one, or a negative value when openpyxl stopped answering.
double ratio_table(int rounds, bench::PythonServer& py) {
    std::vector<double> ours, ours_cores, theirs, theirs_cores, ratios;
    double others = 0;
    for (int i = 0; i < rounds; ++i) {
        const Timed a = export_once();
        const bench::PythonServer::Run b = py.run("export");
        if (!b.ok()) {
            std::printf("openpyxl stopped answering\n");
            return -1;
        }
        ours.push_back(a.wall_ms);
        ours_cores.push_back(a.cpu_ms / a.wall_ms);
        theirs.push_back(b.wall_ms);
        theirs_cores.push_back(b.cpu_ms / b.wall_ms);
        ratios.push_back(b.wall_ms / a.wall_ms);
        others = std::max(others, a.other_threads_cpu_ms);
    }
    const double ratio = median(ratios);
    std::printf("%-28s %10s %6s %12s %6s %8s %8s\n", "", "ours ms", "cores", "openpyxl ms", "cores", "ratio", "target");
    std::printf("%-28s %10.1f %6.2f %12.1f %6.2f %7.1fx %7.0fx %s\n", "10,000 tasks + 200 records", median(ours),
                median(ours_cores), median(theirs), median(theirs_cores), ratio, 10.0,
                ratio >= 10 ? "ok" : "BELOW TARGET");
    return others;
}

}  // namespace

BENCHMARK(BM_ReportRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReportBuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReportExport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    const int rounds = bench::take_flag(argc, argv, "--rounds", 7);
    g_dir = fs::temp_directory_path() / ("orvanta-report-bench-" + std::to_string(getpid()));
    fs::create_directories(g_dir);
    g_tasks = bench::make_tasks(10000, 2048);
    g_records = bench::make_records(200);
    core::write_file_atomic(g_dir / "tasks.t", core::pickle::encode(g_tasks));
    core::TomatosWrite(g_dir, g_records);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    report::write_report(g_dir / "report.xlsx", input());
    std::cout << "report.xlsx: " << fs::file_size(g_dir / "report.xlsx") / 1e6 << " MB\n";

    bench::PythonServer py;
    if (!py.start({BENCH_REPORT_PY, (g_dir / "tasks.t").string(), (g_dir / "record.json").string(),
                   (g_dir / "py_report.xlsx").string()})) {
        std::cout << "openpyxl not available for " << bench::kPython
                  << " (apt-get install python3-openpyxl): no ratio\n";
        fs::remove_all(g_dir);
        return 0;
    }
    const std::vector<int> cpus = bench::allowed_cpus();
    std::printf("\nopenpyxl on CPython %s (%s, one thread); %d pairs, medians\n", py.version().c_str(), bench::kPython,
                rounds);
    std::printf("ours and openpyxl on any of the %zu processors this bench may use\n", cpus.size());
    const double others = ratio_table(rounds, py);
    bool ok = others >= 0;
    // Held to one processor only when ours spread over threads: on one thread it changes nothing.
    if (ok && others > 1) {
        std::printf("\nours spent up to %.1f ms on other threads: again with every thread of ours held to processor "
                    "%d alone, openpyxl as above\n", others, cpus.front());
        const bench::OnOneCore one(cpus.front());
        ok = ratio_table(rounds, py) >= 0;
    } else if (ok) {
        std::printf("ours ran on one thread (%.1f ms of CPU on any other): no one-processor table\n", others);
    }
    std::printf("(ours includes fsync of the file and its folder; openpyxl's save does not)\n");
    fs::remove_all(g_dir);
    return ok ? 0 : 1;
}
