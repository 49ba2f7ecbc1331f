// Small builders of focus records and tasks for the record view tests.
#pragma once

#include <string>
#include <vector>

#include "core/constants.h"
#include "core/value.h"

namespace records_test {

using core::Value;

// 2024-03-01 00:00:00 under TZ=UTC.
inline constexpr double kDay = 1709251200;
inline double at(int h, int m = 0, double s = 0) { return kDay + h * 3600 + m * 60 + s; }

inline Value items(const std::vector<std::string>& texts) {
    Value list = Value::list();
    for (const std::string& t : texts) list.push_back(Value::list({Value(t), Value()}));
    return list;
}

// A stored record [start, end, duration, items, plan, note, id] with the start as its identity.
inline Value record(double start, Value end, Value duration, Value item_list = items({"写周报"}),
                    Value plan = Value(1500), Value note = Value(0)) {
    return Value::list({Value(start), end, duration, item_list, plan, note, Value(start)});
}

// A finished countdown of the given seconds and plan.
inline Value finished(double start, double seconds, Value plan = Value(1500)) {
    return record(start, Value(start + seconds), Value(static_cast<long long>(seconds)), items({"写周报"}), plan);
}

inline Value task(const std::string& name, const std::string& status, const std::string& actual_end) {
    Value t = Value::list();
    for (size_t i = 0; i < core::C_TASK_SLOTS; ++i) t.push_back(Value(""));
    t[core::C_TASK_NAME] = Value(name);
    t[core::C_TASK_STATUS] = Value(status);
    t[core::C_ACTUAL_END] = Value(actual_end);
    return t;
}

}  // namespace records_test
