// The report workbook through libxlsxwriter: the sheet "Tasks", the sheet "Time Records", or
// either alone, from the rows of report_model.h.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/value.h"

namespace report {

struct ReportInput {
    const core::Value& tasks;
    const core::Value& tomatos;
    const core::Value& options;  // the export options map
    // Positions in tasks of the ticked rows, in row order; nullopt when no row is ticked, which
    // makes every task a candidate.
    std::optional<std::vector<size_t>> ticked;
    std::string show_hide = "hide_archived";
    std::string filter = std::string(core::C_FILTER_ALL);  // the category filter's text
};

// The bytes of the .xlsx workbook. The library always writes a file, so the workbook closes
// into a private temporary folder that is removed again. Throws ExportError.
std::string build_workbook(const ReportInput& in);

// Builds the workbook and replaces `path` with it atomically. Throws ExportError, or
// core::SaveError when the file cannot be written; in both cases the file at path is as it was.
void write_report(const std::filesystem::path& path, const ReportInput& in);

}  // namespace report
