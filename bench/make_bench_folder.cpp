// Writes a long-time user's data files (10,000 tasks, 100,000 focus records) into a folder.
#include <cstdio>
#include <filesystem>

#include "bench_data.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/pickle.h"
#include "core/settings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_folder DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    core::Value settings = core::Value::dict();
    core::apply_settings_defaults(settings.as_dict());
    core::write_file_atomic(dir / "tasks.t", core::pickle::encode(bench::make_tasks(10000, 2048)));
    core::write_file_atomic(dir / "settings.t", core::pickle::encode(settings));
    core::TomatosWrite(dir, bench::make_records(100000));
    return 0;
}
