#include "bench_data.h"

#include <cstdio>
#include <random>
#include <string>

#include "core/constants.h"
#include "core/helpers.h"

namespace bench {

using core::Value;

namespace {

std::string local_time_text(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// An action log as people keep it: done milestones, one open, notes between them.
std::string action_log(int task, size_t bytes, std::mt19937& rng) {
    std::string note;
    int step = 0;
    while (note.size() < bytes) {
        ++step;
        if (rng() % 3 == 0) note += "【✔】第" + std::to_string(step) + "步：整理会议纪要并发给大家 review\n";
        else note += "2024-05-0" + std::to_string(1 + step % 9) + " 和客户电话沟通需求，记录问题 " + std::to_string(task) + "\n";
    }
    note.resize(bytes - std::min<size_t>(bytes, 40));
    // Cut back to a whole character, then one open milestone near the end.
    while (!note.empty() && (static_cast<unsigned char>(note.back()) & 0xC0) == 0x80) note.pop_back();
    if (!note.empty() && static_cast<unsigned char>(note.back()) >= 0xC0) note.pop_back();
    note += "\n【】下一步：准备第" + std::to_string(step + 1) + "版方案";
    return note;
}

}  // namespace

core::Value make_tasks(int count, size_t note_bytes, std::time_t today) {
    std::mt19937 rng(42);
    // Every status the normal view lists; deleted and archived tasks would not get a row.
    const char* statuses[] = {"待处理", "待处理", "待处理", "暂搁置", "已完成", "已完成", "已取消"};
    Value tasks = Value::list();
    tasks.items().reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::string status = statuses[rng() % 7];
        const bool planned = rng() % 5 != 0;
        const long start_day = long(rng() % 120) - 90;  // mostly started, some later this quarter
        const std::time_t start = today + start_day * 86400 - 3600 * 5;
        const std::time_t end = start + long(1 + rng() % 30) * 86400;
        const bool resumes = status == "暂搁置" && rng() % 2;
        Value row = Value::list({
            "任务 " + std::to_string(i) + (i % 3 ? "：整理季度报告" : ""),
            status,
            std::to_string(rng() % 10),
            std::to_string(rng() % 10),
            std::to_string(rng() % 101),
            action_log(i, note_bytes, rng),
            "",
            planned ? local_time_text(start) : "",
            planned ? local_time_text(end) : "",
            std::to_string(5 * (rng() % 3)),
            (i % 40 == 0) ? local_time_text(today).substr(0, 10) : "",
            "类别" + std::to_string(i % 12),
            core::new_uuid4(),
            Value(int64_t(today) - int64_t(rng() % 86400000)),
            // Finished over the last three years: a couple of tasks a day, as people do.
            status == "已完成" ? local_time_text(today - long(rng() % (3 * 365 * 86400))) : "",
            "张三",
            resumes ? local_time_text(today + long(1 + rng() % 30) * 86400) : "",
            Value(bool(i % 2)),
            Value(int64_t(today) - 86400000 - i),
            ""});
        tasks.push_back(row);
    }
    return tasks;
}

core::Value make_records(int count, double spacing, std::time_t end, const core::Value* tasks) {
    const size_t pool = tasks ? tasks->size() : 0;
    Value records = Value::list();
    records.items().reserve(size_t(count));
    // The newest record ends a minute before `end`; starts carry fractions of a second.
    double t = double(end) - 60 - 1500.25 - spacing * (count - 1) + 0.123456;
    // Most periods were spent on a typed item, one in five on a task (its name and identity);
    // one in twenty has a note. About 120 bytes a record in the file, as a long history has.
    const char* typed[] = {"学习", "写作", "阅读", "整理邮件", "开会", "专注事项", "复盘", "练琴"};
    for (int i = 0; i < count; ++i) {
        Value item;
        if (pool && i % 5 == 0) {
            const Value& task = tasks->items()[(size_t(i) * 7919) % pool];
            item = Value::list({core::slot(task, core::C_TASK_NAME), core::slot(task, core::C_UUID)});
        } else {
            item = Value::list({typed[i % 8], Value()});
        }
        Value note = (i % 20) ? Value(0) : Value("完成了第一部分，\"下一步\"写测试");
        records.push_back(Value::list({t, t + 1500.25, 1500, Value::list({item}), 1500, note, t}));
        t += spacing;
    }
    return records;
}

}  // namespace bench
