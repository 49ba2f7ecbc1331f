// Set-up shared by the benchmarks that drive the real main window (run them under xvfb-run -a).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "core/helpers.h"

namespace bench {

// Starts the toolkit and gives the run a temporary working folder with its own HOME (the
// single-instance lock and the data protection key stay out of the user's). nullopt when no
// display can be opened.
inline std::optional<std::filesystem::path> start_window_bench(int& argc, char** argv, const char* name) {
    setenv("TZ", "UTC", 1);
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "needs a display: run under xvfb-run -a\n");
        return std::nullopt;
    }
    wxLog::EnableLogging(false);
    std::string pattern = std::string("/tmp/orvanta-") + name + "-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::nullopt;
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directories(dir / "home");
    setenv("HOME", (dir / "home").c_str(), 1);
    core::set_working_dir(dir);
    return dir;
}

// Destroys the window, ends the toolkit and removes the folder.
inline void finish_window_bench(wxWindow* frame, const std::filesystem::path& dir) {
    benchmark::Shutdown();
    if (frame) frame->Destroy();
    wxTheApp->ProcessIdle();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Keeps each benchmark's time in milliseconds (the median when repeated), for ratio tables.
class MsCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            std::string name = r.benchmark_name();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            if (r.run_type == Run::RT_Aggregate) name = name.substr(0, name.rfind('_'));
            if (const size_t rep = name.find("/repeats:"); rep != std::string::npos) name.erase(rep);
            ms[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace bench
