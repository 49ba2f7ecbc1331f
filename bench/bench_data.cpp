#include "bench_data.h"

#include <random>
#include <string>

#include "core/constants.h"
#include "core/helpers.h"

namespace bench {

using core::Value;

core::Value make_tasks(int count, size_t note_bytes) {
    std::mt19937 rng(42);
    const char* statuses[] = {"待处理", "暂搁置", "已完成", "已取消", "删除"};
    Value tasks = Value::list();
    tasks.items().reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::string note;
        while (note.size() < note_bytes) note += "【】第" + std::to_string(note.size()) + "步：整理会议纪要并发给大家 review\n";
        note.resize(note_bytes);
        Value row = Value::list({
            "任务 " + std::to_string(i), statuses[rng() % 5], std::to_string(rng() % 10), std::to_string(rng() % 10),
            std::to_string(rng() % 101), note, (i % 7 == 0) ? "hide" : "", "2024-05-01T09:00:00", "", "5", "",
            "类别" + std::to_string(i % 12), core::new_uuid4(), Value(int64_t(1700000000 + i)), "", "张三", "",
            Value(bool(i % 2)), Value(int64_t(1690000000 + i)), ""});
        tasks.push_back(row);
    }
    return tasks;
}

core::Value make_records(int count) {
    Value records = Value::list();
    records.items().reserve(size_t(count));
    // Hourly records that end before today, as a long history does.
    double t = 1.7e9 - 3600.5 * count + 0.123456;
    for (int i = 0; i < count; ++i) {
        Value item = Value::list({"专注事项 " + std::to_string(i % 50), (i % 3) ? Value(core::new_uuid4()) : Value()});
        Value note = (i % 4) ? Value(0) : Value("完成了第一部分，\"下一步\"写测试");
        records.push_back(Value::list({t, t + 1500.25, 1500, Value::list({item}), 1500, note, t}));
        t += 3600.5;
    }
    return records;
}

}  // namespace bench
