// Writes a long-time user's data files into a folder: 10,000 tasks, all listed under "<-全部->",
// and a half-hourly history of 100,000 focus records that ends today (or as many as asked for;
// a history longer than ten years is made denser so it still starts after 2016).
// Usage: make_bench_folder DIR [TASKS [RECORDS]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "bench_data.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/pickle.h"
#include "core/settings.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_bench_folder DIR [TASKS [RECORDS]]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const int tasks_count = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int records_count = argc > 3 ? std::atoi(argv[3]) : 100000;
    std::filesystem::create_directories(dir);
    const std::time_t now = std::time(nullptr);

    core::Value settings = core::Value::dict();
    // The filter on every category: the first fill lists every task.
    settings.as_dict().set("filter_name", core::Value("<-全部->"));
    core::apply_settings_defaults(settings.as_dict());
    const core::Value tasks = bench::make_tasks(tasks_count, 2048, now);
    const double spacing = std::min(1800.0, 10 * 365 * 86400.0 / std::max(records_count, 1));
    core::write_file_atomic(dir / "tasks.t", core::pickle::encode(tasks));
    core::write_file_atomic(dir / "settings.t", core::pickle::encode(settings));
    core::TomatosWrite(dir, bench::make_records(records_count, spacing, now, &tasks));
    return 0;
}
