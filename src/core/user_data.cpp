#include "core/user_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "core/constants.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/pickle.h"
#include "platform/data_protection.h"

namespace core {

namespace {

constexpr std::string_view kTasksName = "tasks.t";
constexpr std::string_view kSettingsName = "settings.t";

void tell(const UserDataCallbacks& cb, const std::string& text) {
    if (cb.tell_user) cb.tell_user(text);
}

struct Loaded {
    FileState state;
    Value value;
};

// An empty file counts as unreadable: it is what a save cut short by a crash leaves behind.
Loaded load(const fs::path& path, bool (*fits)(const Value&)) {
    std::optional<FileBytes> bytes;
    try {
        bytes = map_file(path);
    } catch (const ReadError&) {
        return {FileState::Unreadable, {}};
    }
    if (!bytes) return {FileState::Absent, {}};
    try {
        if (!bytes->empty()) {
            Value v = pickle::decode(bytes->view());
            if (fits(v)) return {FileState::Loaded, std::move(v)};
        }
    } catch (const std::exception&) {
        // any decoder complaint means the same to the user
    }
    return {FileState::Unreadable, {}};
}

bool is_map(const Value& v) { return v.is_dict(); }

// A task file whose top value is a list or a tuple decodes; what the program writes is a list of
// lists, and a file of any other shape is kept aside once its rows are loaded.
bool is_row_container(const Value& v) { return v.is_sequence(); }

bool in_written_shape(const Value& v) {
    return v.is_list() && std::all_of(v.items().begin(), v.items().end(), [](const Value& row) { return row.is_list(); });
}

// A readable task row is a list or a tuple (CPython indexes both alike), whatever its slots hold:
// a slot of an odd kind is the row's business, not a reason to lose it. Anything else in the list
// (a number, a text, none, a map) holds no task.
bool is_readable_row(const Value& row) { return row.is_sequence(); }

// Keeps the unreadable bytes under a new name and puts the empty value in place, so that later
// saves go on as usual and the missing file does not bring back the first-use offer.
void set_aside(const fs::path& path, const Value& empty, const std::string& what, const std::string& outcome,
               const UserDataCallbacks& cb, std::time_t now) {
    const std::string name = path.filename().string();
    fs::path aside;
    try {
        aside = move_aside(path, now);
    } catch (const SaveError& e) {
        tell(cb, what + " " + name + " 无法读取，也无法另存（" + e.what() + "），" + outcome + "。");
        return;
    }
    std::string text = what + " " + name + " 无法读取，已另存为 “" + aside.filename().string() + "”，" + outcome + "。";
    try {
        write_file_atomic(path, pickle::encode(empty));
    } catch (const SaveError& e) {
        text += "\n新的 " + name + " 无法写入：" + e.what();
    }
    tell(cb, text);
}

// A task file that decoded but is not a list of lists: its bytes are kept under a new name, the
// rows it could give are written at once in the program's own form, and the user learns how many
// entries held no task.
void keep_readable_rows(const fs::path& path, const Value& rows, size_t skipped, const UserDataCallbacks& cb,
                        std::time_t now) {
    const std::string name = path.filename().string();
    const std::string count = std::to_string(rows.size());
    const std::string what = skipped > 0 ? "任务文件 " + name + " 中有 " + std::to_string(skipped) + " 项无法读取，已跳过"
                                         : "任务文件 " + name + " 的格式与通常不同";
    const std::string loaded = skipped > 0 ? "其余 " + count + " 个任务已载入。" : "其中的 " + count + " 个任务已全部载入。";
    tell(cb, keep_aside_and_rewrite(path, pickle::encode(rows), what, loaded, "新的 " + name + " 无法写入：", now));
}

void restore_password(Dict& settings) {
    Value* pw = settings.find("password");
    if (!pw || !pw->is_str() || !platform::is_protected_text(pw->as_str())) return;
    // A value sealed for another user or machine cannot be recovered; that account logs in again.
    auto plain = platform::unprotect_text(pw->as_str());
    *pw = plain ? Value(std::move(*plain)) : empty_text();
}

bool copy_sample(const fs::path& dir, const fs::path& tasks_path, const UserDataCallbacks& cb) {
    const fs::path sample = dir / "resource" / kTasksName;
    try {
        auto bytes = read_file(sample);
        if (!bytes) throw ReadError(sample.string() + ": " + std::strerror(ENOENT));
        write_file_atomic(tasks_path, *bytes);
        return true;
    } catch (const std::runtime_error& e) {
        tell(cb, std::string("无法引入示例任务（") + e.what() + "），任务列表将从空白开始。");
        return false;
    }
}

// The rules run over all 20 slots, also those a short row lacks, so that every loaded task has
// an identity and a stamp at once. Slots past the record's 20 (a newer version's, or the
// service's) are kept as they are, and the next save writes them back. A tuple becomes a list.
Value normalise_row(const Value& stored, bool sample_load, std::time_t now) {
    const List& in = stored.items();
    Value row = Value::list(List(std::max(in.size(), C_TASK_SLOTS), empty_text()));
    List& slots = row.items();
    std::copy(in.begin(), in.end(), slots.begin());

    Value& status = slots[C_TASK_STATUS];
    if (status.is_str() && status.as_str() == "待完成") status = Value(C_STATUS_TODO);
    else if (status.is_str() && status.as_str() == "暂停顿") status = Value(C_STATUS_ON_HOLD);

    Value& uuid = slots[C_UUID];
    if (sample_load || is_empty_text(uuid) || is_sample_uuid(uuid)) uuid = Value(new_uuid4());

    Value& updated = slots[C_UPDATED_TIME];
    if (is_empty_text(updated)) updated = Value(static_cast<long long>(now));
    return row;
}

Value settings_for_file(const Value& settings, const fs::path& path) {
    if (!settings.is_dict()) return settings;
    const Value* pw = settings.as_dict().find("password");
    if (!pw || !pw->is_str() || pw->as_str().empty()) return settings;
    Dict copy = settings.as_dict();
    try {
        copy.set("password", platform::protect_text(pw->as_str()));
    } catch (const std::runtime_error& e) {
        // Without a key the digest is not written at all rather than in the clear.
        throw SaveError(path.string() + ": " + e.what());
    }
    return Value::dict(std::move(copy));
}

void save(const fs::path& path, const Value& v) {
    std::string bytes;
    try {
        bytes = pickle::encode(v);
    } catch (const std::exception& e) {
        throw SaveError(path.string() + ": " + e.what());
    }
    write_file_atomic(path, bytes);
}

// The readable rows of a decoded task file, normalised, and what the load must do about the file.
TasksRead tasks_of(Loaded file, bool sample_load, std::time_t now) {
    TasksRead read;
    read.state = file.state;
    if (file.state != FileState::Loaded) return read;
    read.tasks = Value::list();
    read.tasks.items().reserve(file.value.items().size());
    for (const Value& row : file.value.items()) {
        if (is_readable_row(row)) read.tasks.push_back(normalise_row(row, sample_load, now));
        else ++read.skipped;
    }
    read.written_shape = in_written_shape(file.value);
    // Not one task in it: the same as a file that does not decode.
    if (read.skipped > 0 && read.tasks.size() == 0) read.state = FileState::Unreadable;
    return read;
}

}  // namespace

SettingsRead ReadSettingsFile(const fs::path& dir) {
    SettingsRead read;
    Loaded settings = load(dir / kSettingsName, is_map);
    read.state = settings.state;
    if (settings.state == FileState::Loaded) {
        read.settings = std::move(settings.value);
        restore_password(read.settings.as_dict());
    }
    return read;
}

TasksRead ReadTaskFile(const fs::path& dir, std::time_t now) {
    return tasks_of(load(dir / kTasksName, is_row_container), false, now);
}

UserDataRead ReadUserData(const fs::path& dir, std::time_t now) { return {ReadSettingsFile(dir), ReadTaskFile(dir, now)}; }

Value FinishSettings(const fs::path& dir, SettingsRead read, const UserDataCallbacks& cb, std::time_t now) {
    if (read.state == FileState::Loaded) return std::move(read.settings);
    if (read.state == FileState::Unreadable)
        set_aside(dir / kSettingsName, Value::dict(), "设置文件", "设置将恢复为默认值", cb, now);
    return Value::dict();
}

Value FinishTasks(const fs::path& dir, TasksRead read, Value& settings, const UserDataCallbacks& cb, std::time_t now) {
    const fs::path tasks_path = dir / kTasksName;
    if (read.state == FileState::Absent) {
        if (cb.ask_first_use && cb.ask_first_use() && copy_sample(dir, tasks_path, cb))
            read = tasks_of(load(tasks_path, is_row_container), true, now);
        settings.as_dict().set("filter_name", C_FILTER_ALL);
    }
    if (read.state == FileState::Unreadable) {
        set_aside(tasks_path, Value::list(), "任务文件", "任务列表将从空白开始", cb, now);
        return Value::list();
    }
    if (read.state != FileState::Loaded) return Value::list();
    if (!read.written_shape) keep_readable_rows(tasks_path, read.tasks, read.skipped, cb, now);
    return std::move(read.tasks);
}

UserData FinishUserData(const fs::path& dir, UserDataRead read, const UserDataCallbacks& cb, std::time_t now) {
    UserData out;
    out.settings = FinishSettings(dir, std::move(read.settings), cb, now);
    out.tasks = FinishTasks(dir, std::move(read.tasks), out.settings, cb, now);
    return out;
}

UserData ReloadUserData(const fs::path& dir, const UserDataCallbacks& cb, std::time_t now) {
    return FinishUserData(dir, ReadUserData(dir, now), cb, now);
}

void WriteUserData(const fs::path& dir, const Value& tasks, const Value& settings) {
    save(dir / kTasksName, tasks);
    const fs::path settings_path = dir / kSettingsName;
    save(settings_path, settings_for_file(settings, settings_path));
}

bool is_sample_uuid(const Value& v) {
    return v.is_str() && std::find(C_SAMPLE_UUIDS.begin(), C_SAMPLE_UUIDS.end(), v.as_str()) != C_SAMPLE_UUIDS.end();
}

}  // namespace core
