// Builds resource/tasks.t, the sample tasks offered on a first start, from a readable JSON list of
// named fields, so the shipped file is always written by the program's own pickle writer.
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "core/constants.h"
#include "core/files.h"
#include "core/json.h"
#include "core/pickle.h"

namespace {

// Field names in slot order; the sample rows stop before the reserved last slot, as new tasks do.
constexpr std::array<std::string_view, core::C_INTEREST> kFields = {
    "name",       "status",      "importance", "urgency",      "progress",     "action_note", "show_hide",
    "plan_start", "plan_end",    "risk",       "must_today",   "category",     "uuid",        "updated_time",
    "actual_end", "sponser",     "pending_to", "auto_progress", "create_time"};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_sample_tasks SOURCE.json OUTPUT.t\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        core::Value source = core::json::parse(text.str());
        core::Value tasks = core::Value::list();
        for (const core::Value& entry : source.items()) {
            const core::Dict& fields = entry.as_dict();
            core::Value row = core::Value::list();
            for (std::string_view name : kFields) row.push_back(fields.at(name));
            if (fields.size() != kFields.size()) throw std::runtime_error("unknown field in a sample task");
            tasks.push_back(row);
        }
        core::write_file_atomic(argv[2], core::pickle::encode(tasks));
    } catch (const std::exception& e) {
        std::cerr << "make_sample_tasks: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
