#include "core/user_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "core/constants.h"
#include "core/files.h"
#include "core/pickle.h"
#include "platform/data_protection.h"
#include "scoped_tz.h"
#include "scratch.h"
#include "value_print.h"

using core::Dict;
using core::List;
using core::Value;

namespace {

constexpr const char* kDigest = "5f4dcc3b5aa765d61d8327deb882cf99";
constexpr const char* kNewUuid = "<new uuid>";  // placeholder in expected rows
constexpr std::time_t kNow = 1700000000;       // 2023-11-14 22:13:20 UTC

bool is_uuid4(const Value& v) {
    static const std::regex re("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return v.is_str() && std::regex_match(v.as_str(), re);
}

Value with(const Value& row, size_t i, Value v) {
    Value out = row.deep_copy();
    core::set_slot(out, i, std::move(v));
    return out;
}

Value first(const Value& row, size_t n) {
    List items(row.items().begin(), row.items().begin() + long(n));
    return Value::list(std::move(items));
}

// A task as the editor saves it.
Value full_row() {
    return Value::list({"写周报", "待处理", "7", "2", "30", "【】初稿", "", "2023-11-01T09:00:00", "", "5", "",
                        "工作", "0b5c9d3e-1111-4222-8333-444455556666", 1690000000, "", "老板", "", true,
                        1680000000, ""});
}

class UserData : public testing::Test {
protected:

    core::UserDataCallbacks callbacks() {
        return {[this] {
                    ++asked_;
                    return answer_;
                },
                [this](const std::string& text) { told_.push_back(text); }};
    }
    core::UserData load() { return core::ReloadUserData(dir_.path(), callbacks(), kNow); }
    void put(const std::string& name, const Value& v) { write_bytes(dir_ / name, core::pickle::encode(v)); }
    Value get(const std::string& name) { return core::pickle::decode(read_bytes(dir_ / name)); }

    ScratchDir dir_;
    ScratchDir config_;
    ScopedTz tz_{"UTC"};
    ScopedEnv home_{"HOME", config_.path().string()};
    ScopedEnv xdg_{"XDG_CONFIG_HOME", (config_ / "me").string()};
    int asked_ = 0;
    bool answer_ = false;
    std::vector<std::string> told_;
};

TEST_F(UserData, RowsAreNormalised) {
    const Value base = full_row();
    Value short_expected = with(with(first(base, 10), 12, kNewUuid), 13, Value(static_cast<long long>(kNow)));
    core::set_slot(short_expected, 19, "");
    struct Case {
        std::string what;
        Value stored, expected;
    };
    std::vector<Case> cases = {
        {"full row unchanged", base, base},
        {"19 slots padded", first(base, 19), base},
        {"slots past the 20th kept", with(base, 24, "extra"), with(base, 24, "extra")},
        {"old to-do status", with(base, 1, "待完成"), base},
        {"old on-hold status", with(base, 1, "暂停顿"), with(base, 1, "暂搁置")},
        {"deleted status kept", with(base, 1, "删除"), with(base, 1, "删除")},
        {"empty stamp is now", with(base, 13, ""), with(base, 13, Value(static_cast<long long>(kNow)))},
        {"stamp 0 kept", with(base, 13, 0), with(base, 13, 0)},
        {"float stamp kept", with(base, 13, 1.5), with(base, 13, 1.5)},
        {"no-value stamp kept", with(base, 13, Value()), with(base, 13, Value())},
        {"empty uuid renewed", with(base, 12, ""), with(base, 12, kNewUuid)},
        {"no-value uuid kept", with(base, 12, Value()), with(base, 12, Value())},
        {"short row gets uuid and stamp", first(base, 10), short_expected},
        {"empty row", Value::list(),
         with(with(Value::list(List(20, "")), 12, kNewUuid), 13, Value(static_cast<long long>(kNow)))},
    };
    for (auto uuid : core::C_SAMPLE_UUIDS)
        cases.push_back({"sample uuid " + std::string(uuid), with(base, 12, uuid), with(base, 12, kNewUuid)});

    Value stored = Value::list();
    for (const auto& c : cases) stored.push_back(c.stored);
    put("tasks.t", stored);
    put("settings.t", Value::dict());
    const std::string bytes_before = read_bytes(dir_ / "tasks.t");

    core::UserData data = load();
    ASSERT_EQ(data.tasks.size(), cases.size());
    std::set<std::string> new_uuids;
    for (size_t r = 0; r < cases.size(); ++r) {
        const Value& row = data.tasks[r];
        const Value& want = cases[r].expected;
        ASSERT_EQ(row.size(), std::max<size_t>(want.size(), 20)) << cases[r].what;
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i] == Value(kNewUuid)) {
                EXPECT_TRUE(is_uuid4(row[i])) << cases[r].what << ": " << row[i].debug_string();
                new_uuids.insert(row[i].as_str());
            } else {
                EXPECT_EQ(row[i], want[i]) << cases[r].what << " slot " << i << ": " << row[i].debug_string();
            }
        }
    }
    EXPECT_EQ(new_uuids.size(), 3 + core::C_SAMPLE_UUIDS.size());
    EXPECT_EQ(read_bytes(dir_ / "tasks.t"), bytes_before) << "a load writes nothing back";
    EXPECT_EQ(listing(dir_.path()), "settings.t;tasks.t;");
    EXPECT_EQ(asked_, 0);
    EXPECT_TRUE(told_.empty());
}

TEST_F(UserData, SampleUuidRenewedOnEveryLoadUntilSaved) {
    put("tasks.t", Value::list({with(full_row(), 12, core::C_SAMPLE_UUIDS[2])}));
    Value a = load().tasks[0][12];
    core::UserData second = load();
    Value b = second.tasks[0][12];
    EXPECT_NE(a, b);
    core::WriteUserData(dir_.path(), second.tasks, second.settings);
    EXPECT_EQ(load().tasks[0][12], b);
}

TEST_F(UserData, FirstUseOffer) {
    fs::create_directory(dir_ / "resource");
    const Value samples = Value::list({with(full_row(), 12, "keep-me-1"), with(with(full_row(), 12, "keep-me-2"), 1, "待完成")});
    write_bytes(dir_ / "resource" / "tasks.t", core::pickle::encode(samples));

    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        fs::remove(dir_ / "tasks.t");
        put("settings.t", Value::dict(Dict{{"filter_name", "工作"}, {"mute", true}}));
        asked_ = 0;
        answer_ = yes;

        core::UserData data = load();
        EXPECT_EQ(asked_, 1);
        EXPECT_TRUE(told_.empty());
        const Dict& s = data.settings.as_dict();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s.entries()[0].first, "filter_name");
        EXPECT_EQ(s.entries()[0].second, Value(core::C_FILTER_ALL));
        if (yes) {
            ASSERT_EQ(data.tasks.size(), 2u);
            for (const Value& row : data.tasks.items()) {
                EXPECT_TRUE(is_uuid4(row[12])) << row[12].debug_string();  // every uuid of a sample load
                EXPECT_EQ(row[1], Value("待处理"));
            }
            EXPECT_EQ(read_bytes(dir_ / "tasks.t"), read_bytes(dir_ / "resource" / "tasks.t"));
        } else {
            EXPECT_EQ(data.tasks, Value::list());
            EXPECT_FALSE(fs::exists(dir_ / "tasks.t"));
        }
    }
}

TEST_F(UserData, FirstUseWithoutSampleFile) {
    answer_ = true;
    core::UserData data = load();
    EXPECT_EQ(asked_, 1);
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_NE(told_[0].find("示例任务"), std::string::npos) << told_[0];
    EXPECT_EQ(data.tasks, Value::list());
    EXPECT_EQ(data.settings, Value::dict(Dict{{"filter_name", core::C_FILTER_ALL}}));
    EXPECT_FALSE(fs::exists(dir_ / "tasks.t"));
}

TEST_F(UserData, UnreadableFileIsMovedAsideAndReplaced) {
    const std::string tasks_told =
        "任务文件 tasks.t 无法读取，已另存为 “tasks.t.unreadable-20231114-221320”，任务列表将从空白开始。";
    const std::string settings_told =
        "设置文件 settings.t 无法读取，已另存为 “settings.t.unreadable-20231114-221320”，设置将恢复为默认值。";
    const std::string truncated = core::pickle::encode(Value::list({Value::list({"a"})}));
    struct Case {
        std::string what;
        std::string file;
        std::optional<std::string> bytes;  // nullopt: a folder in the file's place
    };
    const std::vector<Case> cases = {
        {"empty tasks", "tasks.t", ""},
        {"foreign opcode", "tasks.t", "\x80\x05\x63os\nsystem\n(S'ls'\ntR."},
        {"cut short", "tasks.t", truncated.substr(0, truncated.size() - 1)},
        {"map instead of list", "tasks.t", core::pickle::encode(Value::dict())},
        {"rows not lists", "tasks.t", core::pickle::encode(Value::list({1, 2}))},
        {"tuple of things that are no rows", "tasks.t", core::pickle::encode(Value::tuple({1, "a", Value()}))},
        {"folder as tasks", "tasks.t", std::nullopt},
        {"empty settings", "settings.t", ""},
        {"settings not a map", "settings.t", core::pickle::encode(Value::list())},
        {"settings garbage", "settings.t", "not a pickle at all"},
        {"folder as settings", "settings.t", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const bool tasks = c.file == "tasks.t";
        write_bytes(dir / (tasks ? "settings.t" : "tasks.t"),
                    core::pickle::encode(tasks ? Value::dict(Dict{{"mute", true}}) : Value::list()));
        if (c.bytes) write_bytes(dir / c.file, *c.bytes);
        else fs::create_directory(dir / c.file);
        told_.clear();
        asked_ = 0;

        core::UserData data = core::ReloadUserData(dir.path(), callbacks(), kNow);
        EXPECT_EQ(asked_, 0);
        EXPECT_EQ(told_, std::vector<std::string>{tasks ? tasks_told : settings_told});
        const fs::path aside = dir / (c.file + ".unreadable-20231114-221320");
        if (c.bytes) {
            EXPECT_EQ(read_bytes(aside), *c.bytes);
        } else {
            EXPECT_TRUE(fs::is_directory(aside));
        }
        EXPECT_EQ(read_bytes(dir / c.file), core::pickle::encode(tasks ? Value::list() : Value::dict()));
        EXPECT_EQ(data.tasks, Value::list());
        EXPECT_EQ(data.settings, tasks ? Value::dict(Dict{{"mute", true}}) : Value::dict());
    }
}

TEST_F(UserData, SlotsPastTheTwentiethSurviveLoadAndSave) {
    Value long_row = with(full_row(), 22, Value::tuple({1, 2}));
    core::set_slot(long_row, 25, "第二十六");
    put("tasks.t", Value::list({long_row}));
    put("settings.t", Value::dict());
    core::UserData data = load();
    ASSERT_EQ(data.tasks.size(), 1u);
    EXPECT_EQ(data.tasks[0], long_row);
    core::WriteUserData(dir_.path(), data.tasks, data.settings);
    EXPECT_EQ(get("tasks.t"), Value::list({long_row}));
}

// A file that decodes, but not as a list of lists: every row that can be read is loaded, the file
// is kept aside, the rows are written at once and the user hears how many entries were skipped.
TEST_F(UserData, ReadableRowsOfAFileOfAnotherShapeAreKept) {
    const std::string aside = "tasks.t.unreadable-20231114-221320";
    auto numbered = [](int i) { return with(full_row(), 12, "0b5c9d3e-1111-4222-8333-" + std::to_string(100000000000 + i)); };
    List good;
    for (int i = 0; i < 49; ++i) good.push_back(numbered(i));
    List with_int = good;
    with_int.insert(with_int.begin() + 20, Value(7));
    List tuples;
    for (int i = 0; i < 3; ++i) tuples.push_back(Value::tuple(List(numbered(i).items())));
    // Odd slot kinds do not make a row unreadable.
    const Value odd = Value::list({5, Value(), 9.5, Value::list({"x"}), true});
    struct Case {
        std::string what;
        Value stored;
        size_t loaded;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"49 rows and an integer", Value::list(with_int), 49,
         "任务文件 tasks.t 中有 1 项无法读取，已跳过；原文件已另存为 “" + aside + "”，其余 49 个任务已载入。"},
        {"rows as tuples", Value::list(tuples), 3,
         "任务文件 tasks.t 的格式与通常不同；原文件已另存为 “" + aside + "”，其中的 3 个任务已全部载入。"},
        {"a tuple of rows", Value::tuple({good[0], good[1]}), 2,
         "任务文件 tasks.t 的格式与通常不同；原文件已另存为 “" + aside + "”，其中的 2 个任务已全部载入。"},
        {"rows among other things", Value::list({Value(), good[0], "text", Value::dict(), odd, 1.5, tuples[1]}), 3,
         "任务文件 tasks.t 中有 4 项无法读取，已跳过；原文件已另存为 “" + aside + "”，其余 3 个任务已载入。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string bytes = core::pickle::encode(c.stored);
        write_bytes(dir / "tasks.t", bytes);
        write_bytes(dir / "settings.t", core::pickle::encode(Value::dict()));
        told_.clear();

        core::UserData data = core::ReloadUserData(dir.path(), callbacks(), kNow);
        EXPECT_EQ(told_, std::vector<std::string>{c.told});
        ASSERT_EQ(data.tasks.size(), c.loaded);
        size_t k = 0;
        for (const Value& stored : c.stored.items()) {
            if (!stored.is_sequence()) continue;
            const Value& row = data.tasks[k++];
            EXPECT_TRUE(row.is_list());
            ASSERT_EQ(row.size(), 20u);
            for (size_t i = 0; i < stored.size(); ++i) {
                if (i == core::C_UUID || i == core::C_UPDATED_TIME) continue;
                EXPECT_EQ(row[i], stored[i]) << "slot " << i;
            }
        }
        EXPECT_EQ(read_bytes(dir / aside), bytes);
        // The rows are written at once, and the next start reads them without a word.
        EXPECT_EQ(read_bytes(dir / "tasks.t"), core::pickle::encode(data.tasks));
        told_.clear();
        EXPECT_EQ(core::ReloadUserData(dir.path(), callbacks(), kNow).tasks, data.tasks);
        EXPECT_TRUE(told_.empty());
        EXPECT_EQ(asked_, 0);
    }
}

TEST_F(UserData, UnreadableFileThatCannotBeMovedIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    write_bytes(dir_ / "tasks.t", "garbage");
    fs::permissions(dir_.path(), fs::perms(0555));
    core::UserData data = load();
    fs::permissions(dir_.path(), fs::perms(0755));
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_NE(told_[0].find("tasks.t 无法读取，也无法另存"), std::string::npos) << told_[0];
    EXPECT_EQ(read_bytes(dir_ / "tasks.t"), "garbage");
    EXPECT_EQ(listing(dir_.path()), "tasks.t;");
    EXPECT_EQ(data.tasks, Value::list());
}

TEST_F(UserData, PasswordProtectedOnDiskPlainInMemory) {
    Value settings = Value::dict(Dict{{"user_id", "me"}, {"password", kDigest}, {"keep_sync", true}});
    core::WriteUserData(dir_.path(), Value::list(), settings);
    EXPECT_EQ(settings.as_dict().at("password"), Value(kDigest));

    const std::string raw = read_bytes(dir_ / "settings.t");
    EXPECT_EQ(raw.find(kDigest), std::string::npos);
    Value on_disk = get("settings.t");
    ASSERT_EQ(on_disk.size(), 3u);
    EXPECT_EQ(on_disk.as_dict().entries()[1].first, "password");
    EXPECT_TRUE(platform::is_protected_text(on_disk.as_dict().at("password").as_str()));

    EXPECT_EQ(load().settings, settings);

    // A file taken to another user keeps its keys; only the password is lost.
    ScopedEnv other("XDG_CONFIG_HOME", (config_ / "someone-else").string());
    EXPECT_EQ(load().settings, Value::dict(Dict{{"user_id", "me"}, {"password", ""}, {"keep_sync", true}}));
}

TEST_F(UserData, PlainDigestOfOlderFileLoadsUnchanged) {
    const Value settings = Value::dict(Dict{{"password", kDigest}, {"user_id", "me"}});
    put("settings.t", settings);
    put("tasks.t", Value::list());
    core::UserData data = load();
    EXPECT_EQ(data.settings, settings);
    core::WriteUserData(dir_.path(), data.tasks, data.settings);
    EXPECT_TRUE(platform::is_protected_text(get("settings.t").as_dict().at("password").as_str()));
}

TEST_F(UserData, EmptyPasswordWrittenAsIs) {
    const Value settings = Value::dict(Dict{{"password", ""}});
    core::WriteUserData(dir_.path(), Value::list(), settings);
    EXPECT_EQ(get("settings.t"), settings);
}

TEST_F(UserData, NoKeyMeansNoSaveRatherThanClearDigest) {
    write_bytes(config_ / "plain-file", "x");
    ScopedEnv bad("XDG_CONFIG_HOME", (config_ / "plain-file" / "config").string());
    write_bytes(dir_ / "settings.t", "old settings");
    const Value tasks = Value::list({full_row()});
    EXPECT_THROW(core::WriteUserData(dir_.path(), tasks, Value::dict(Dict{{"password", kDigest}})), core::SaveError);
    EXPECT_EQ(read_bytes(dir_ / "settings.t"), "old settings");
    EXPECT_EQ(get("tasks.t"), tasks);
}

TEST_F(UserData, SettingsFileSurvivesLoadAndSave) {
    const Value settings = Value::dict(Dict{
        {"tomato_length", "40"},  // wrong kind, kept as stored
        {"zz_future_key", Value::tuple({1, 2.5, Value()})},
        {"big", Value(core::BigInt::from_decimal("1180591620717411303424"))},
        {"long_text", std::string(70000 / 3 * 3, 'x') + "长文本"},
        {"nested", Value::dict(Dict{{"a", Value::list({true, false, Value()})}})},
        {"local_folders", Value::dict(Dict{{"0b5c9d3e-1111-4222-8333-444455556666", "/home/me/周报"}})},
        {"start_work_time", Value::tuple({8, 30, 0})},
        {"keep_sync", 0},
    });
    put("settings.t", settings);
    put("tasks.t", Value::list());
    core::UserData data = load();
    EXPECT_EQ(data.settings, settings);
    core::WriteUserData(dir_.path(), data.tasks, data.settings);
    EXPECT_EQ(read_bytes(dir_ / "settings.t"), core::pickle::encode(settings));
}

TEST_F(UserData, WriteOrderOnFailure) {
    const Value tasks = Value::list({first(full_row(), 19)});
    const Value settings = Value::dict(Dict{{"mute", true}});
    for (const std::string bad : {"tasks.t", "settings.t"}) {
        SCOPED_TRACE(bad);
        ScratchDir dir;
        write_bytes(dir / "tasks.t", "old tasks");
        write_bytes(dir / "settings.t", "old settings");
        fs::remove(dir / bad);
        fs::create_directories(dir / bad / "inside");
        EXPECT_THROW(core::WriteUserData(dir.path(), tasks, settings), core::SaveError);
        if (bad == "tasks.t") {
            EXPECT_EQ(read_bytes(dir / "settings.t"), "old settings");  // not attempted
        } else {
            EXPECT_EQ(read_bytes(dir / "tasks.t"), core::pickle::encode(tasks));
        }
        EXPECT_TRUE(fs::is_directory(dir / bad / "inside"));
    }
}

TEST_F(UserData, WritesBothFiles) {
    const Value tasks = Value::list({first(full_row(), 19), full_row()});
    const Value settings = Value::dict(Dict{{"tomato_length", 40}, {"start_work_time", Value::tuple({9, 0, 0})}});
    core::WriteUserData(dir_.path(), tasks, settings);
    EXPECT_EQ(read_bytes(dir_ / "tasks.t"), core::pickle::encode(tasks));
    EXPECT_EQ(read_bytes(dir_ / "settings.t"), core::pickle::encode(settings));
}

}  // namespace

namespace {

// The half that runs on a worker at start-up only reads; the other half then does, in the same
// order, what the whole load does.
TEST_F(UserData, TheReadingHalfWritesAndTellsNothing) {
    const std::string settings_bytes = "not a pickle";
    const std::string tasks_bytes = core::pickle::encode(Value::list({Value::list({"写周报"}), 7}));
    write_bytes(dir_ / "settings.t", settings_bytes);
    write_bytes(dir_ / "tasks.t", tasks_bytes);
    const std::string before = listing(dir_.path());

    core::UserDataRead read = core::ReadUserData(dir_.path(), kNow);
    EXPECT_EQ(listing(dir_.path()), before);
    EXPECT_EQ(read_bytes(dir_ / "settings.t"), settings_bytes);
    EXPECT_EQ(read_bytes(dir_ / "tasks.t"), tasks_bytes);
    EXPECT_EQ(read.settings.state, core::FileState::Unreadable);
    EXPECT_EQ(read.tasks.state, core::FileState::Loaded);
    EXPECT_EQ(read.tasks.skipped, 1u);
    EXPECT_FALSE(read.tasks.written_shape);
    EXPECT_TRUE(told_.empty());

    core::UserData data = core::FinishUserData(dir_.path(), std::move(read), callbacks(), kNow);
    ASSERT_EQ(told_.size(), 2u);
    EXPECT_EQ(told_[0].rfind("设置文件 settings.t 无法读取", 0), 0u) << told_[0];
    EXPECT_EQ(told_[1].rfind("任务文件 tasks.t 中有 1 项无法读取", 0), 0u) << told_[1];
    EXPECT_EQ(data.tasks.size(), 1u);
    EXPECT_EQ(get("tasks.t"), data.tasks);
    EXPECT_EQ(asked_, 0);
}

// Without a task file the question comes in the second half, after the settings' notice.
TEST_F(UserData, TheFirstUseQuestionComesAfterTheSettingsNotice) {
    write_bytes(dir_ / "settings.t", "");
    core::UserDataRead read = core::ReadUserData(dir_.path(), kNow);
    EXPECT_EQ(read.tasks.state, core::FileState::Absent);
    EXPECT_TRUE(told_.empty());
    core::UserDataCallbacks cb = callbacks();
    cb.ask_first_use = [this] {
        EXPECT_EQ(told_.size(), 1u) << "the settings' notice first";
        ++asked_;
        return false;
    };
    core::UserData data = core::FinishUserData(dir_.path(), std::move(read), cb, kNow);
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(data.settings, Value::dict(Dict{{"filter_name", core::C_FILTER_ALL}}));
    EXPECT_FALSE(fs::exists(dir_ / "tasks.t"));
}

}  // namespace
