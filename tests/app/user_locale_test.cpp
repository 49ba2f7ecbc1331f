// The user's locale, taken as the program takes it: every category but numbers follows the
// environment, and everything the program writes or sends stays byte for byte what it is under "C".
#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/mstream.h>
#include <wx/string.h>
#include <wx/zipstrm.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui_text.h"
#include "cloud/payload.h"
#include "core/backup.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/json.h"
#include "core/pickle.h"
#include "core/scratch.h"
#include "core/user_data.h"
#include "core/value.h"
#include "platform/user_locale.h"
#include "records/record_values.h"
#include "report/report_writer.h"
#include "report/report_model.h"
#include "tasklist/task_editor_rules.h"

using core::Value;

namespace {

// The process's locale as the program takes it from an environment that names `env`, and "C"
// again afterwards.
class TakenLocale {
public:
    explicit TakenLocale(const std::map<std::string, std::string>& env) {
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MESSAGES", "LANG"})
            vars_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
        for (const auto& [name, value] : env) vars_.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
        platform::take_user_locale();
    }
    ~TakenLocale() { std::setlocale(LC_ALL, "C"); }
    TakenLocale(const TakenLocale&) = delete;
    TakenLocale& operator=(const TakenLocale&) = delete;

private:
    std::vector<std::unique_ptr<ScopedEnv>> vars_;
};

std::string category(int c) { return std::setlocale(c, nullptr); }

struct Taken {
    std::map<std::string, std::string> env;
    std::string user;  // what the categories but LC_NUMERIC become
};

void PrintTo(const Taken& t, std::ostream* os) {
    for (const auto& [name, value] : t.env) *os << name << "=" << value << " ";
}

class UserLocaleTest : public ::testing::TestWithParam<Taken> {};

TEST_P(UserLocaleTest, EveryCategoryButNumbersFollowsTheEnvironment) {
    TakenLocale taken(GetParam().env);
    for (int c : {LC_CTYPE, LC_TIME, LC_COLLATE, LC_MESSAGES, LC_MONETARY})
        EXPECT_EQ(category(c), GetParam().user) << "category " << c;
    EXPECT_EQ(category(LC_NUMERIC), "C");
    // What the C library and the toolkit make of numbers follows from that.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 2.5);
    EXPECT_STREQ(buf, "2.50");
    EXPECT_EQ(ui::utf8(wxString::Format("%.1f", 0.5)), "0.5");
}

INSTANTIATE_TEST_SUITE_P(
    Environments, UserLocaleTest,
    ::testing::Values(Taken{{{"LC_ALL", "de_DE.UTF-8"}}, "de_DE.UTF-8"},
                      // LC_NUMERIC the user set is not taken either.
                      Taken{{{"LANG", "zh_CN.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, "zh_CN.UTF-8"},
                      // A locale this system lacks leaves everything as it was, and so does one
                      // whose texts are not UTF-8, as the program's are.
                      Taken{{{"LANG", "xx_YY.UTF-8"}}, "C"}, Taken{{{"LANG", "zh_CN.GB18030"}}, "C"},
                      Taken{{{"LANG", "C"}}, "C"}));

// ------------------------------------------------------------ what is written

constexpr std::time_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC (the tests' time zone)

Value records() {
    Value items = Value::list({Value::list({Value("写周报"), Value("uuid-1")})});
    return Value::list({Value::list({1700000000.5, 1700001500.25, 1500, items, 1500.0, int64_t(0), 1700000000.5}),
                        Value::list({0.1, 1e-05, 1e16, Value::list(), -2.5, 3.0, 12345678.875})});
}

Value tasks() {
    Value t = Value::list();
    for (size_t i = 0; i < core::C_TASK_SLOTS; ++i) t.push_back(core::empty_text());
    core::set_slot(t, core::C_TASK_NAME, Value("写周报"));
    core::set_slot(t, core::C_UUID, Value("uuid-1"));
    core::set_slot(t, core::C_UPDATED_TIME, 1700000000.75);
    core::set_slot(t, core::C_CREATE_TIME, int64_t(1690000000));
    core::set_slot(t, core::C_PLAN_START, Value("2024-05-10T00:00:00"));
    core::set_slot(t, core::C_PROGRESS, Value("50"));
    return Value::list({t});
}

Value settings() {
    return Value::dict({{"tomato_length", int64_t(25)},
                        {"last_time_sync_2_cloud", 1700000000.125},
                        {"start_work_time", Value::tuple({int64_t(9), int64_t(0), int64_t(0)})},
                        {"ratio", 0.2}});
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    for (const std::string& p : pieces) out += p;
    return out;
}

// Every file below dir, by its path, with its bytes.
std::string tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read_bytes(e.path());
    std::string out;
    for (const auto& [name, bytes] : files) out += name + "\n" + bytes + "\n";
    return out;
}

// What one writer produced: its parts by name (one unnamed part for most).
using Parts = std::map<std::string, std::string>;

// The workbook's parts, unpacked: the archive's own dates and the document's creation time are
// the moment of writing, not the locale's.
Parts workbook_parts(const std::string& bytes) {
    wxMemoryInputStream mem(bytes.data(), bytes.size());
    wxZipInputStream zip(mem);
    Parts out;
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        std::string content;
        char buf[65536];
        while (zip.Read(buf, sizeof buf).LastRead() > 0) content.append(buf, zip.LastRead());
        const std::string name = entry->GetInternalName().utf8_string();
        if (name == "docProps/core.xml")
            for (const char* tag : {"dcterms:created", "dcterms:modified"}) {
                const size_t open = content.find(std::string("<") + tag);
                const size_t from = content.find('>', open);
                const size_t to = content.find(std::string("</") + tag, from);
                if (open != std::string::npos && to != std::string::npos) content.erase(from + 1, to - from - 1);
            }
        out[name] = std::move(content);
    }
    return out;
}

struct Writer {
    const char* what;
    std::function<Parts()> write;
};

// A writer of one unnamed part.
template <class F>
std::function<Parts()> one(F f) {
    return [f] { return Parts{{"", f()}}; };
}

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"record.json", one([] { return joined(core::TomatosText(records())); })},
        {"JSON of any value", one([] { return core::json::dump(Value::list({records(), settings()})); })},
        {"tasks.t and settings.t",
         one([] { return core::pickle::encode(tasks()) + core::pickle::encode(settings()); })},
        {"the data files as written", one([] {
             ScratchDir dir;
             core::WriteUserData(dir.path(), tasks(), settings());
             core::TomatosWrite(dir.path(), records());
             return tree(dir.path());
         })},
        {"floats read back", one([] {
             // Protocol 0's float is a decimal text; JSON's numbers are read by their own rule.
             const Value from_pickle = core::pickle::decode("(F0.5\nF-1234.25e3\nl.");
             const Value from_json = core::json::parse("[0.5, -1.25e-7, 1e300, 17.0]");
             return core::json::dump(Value::list({from_pickle, from_json}));
         })},
        {"the sync requests", one([] {
             return cloud::download_request("token", tasks()) + cloud::upload_request("token", tasks()) +
                    cloud::zlib_compress(core::json::dump(records()));
         })},
        {"the account name as sent",
         one([] { return cloud::normalise_account_name(" \u3000\u00c4rger \u0130 Stra\u00dfe\u3000 "); })},
        {"day stamps and times", one([] {
             return core::str_today(std::nullopt, kNow) + "|" + core::str_today("t", kNow) + "|" +
                    records::local_text(1700000000.5, "%Y-%m-%d %H:%M:%S");
         })},
        {"task dates", one([] {
             const wxDateTime day(14, wxDateTime::Nov, 2023, 22, 13, 20);
             return tasklist::compose_moment(day, day) + "|" + tasklist::plan_date_text(day);
         })},
        {"backup and set-aside names", one([] {
             ScratchDir dir;
             core::write_file_atomic(dir / "tasks.t", "t");
             core::write_file_atomic(dir / "record.json", "[]");
             core::backup_files(dir.path(), kNow);
             core::move_aside(dir / "record.json", kNow);
             return tree(dir.path());
         })},
        {"the report", [] {
             const Value options = report::export_options(true, true, false, std::nullopt);
             return workbook_parts(report::build_workbook({tasks(), records(), options, std::nullopt}));
         }},
    };
    return all;
}

class WrittenUnder : public ::testing::TestWithParam<const char*> {};

TEST_P(WrittenUnder, EverythingWrittenIsWhatItIsUnderC) {
    std::vector<Parts> under_c;
    for (const Writer& w : writers()) under_c.push_back(w.write());
    TakenLocale taken(std::map<std::string, std::string>{{"LC_ALL", GetParam()}});
    ASSERT_EQ(category(LC_TIME), GetParam()) << "the locale is on this system (locales-all)";
    for (size_t i = 0; i < writers().size(); ++i) {
        const Parts now = writers()[i].write();
        EXPECT_EQ(now.size(), under_c[i].size()) << writers()[i].what;
        for (const auto& [name, bytes] : under_c[i]) {
            const auto it = now.find(name);
            EXPECT_TRUE(it != now.end() && it->second == bytes) << writers()[i].what << " " << name << ":\n"
                                                                << (it == now.end() ? "(missing)" : it->second);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, WrittenUnder, ::testing::Values("de_DE.UTF-8", "zh_CN.UTF-8"),
                         [](const auto& info) { return info.index == 0 ? "German" : "Chinese"; });

}  // namespace
