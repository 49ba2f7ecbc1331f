#include "report/report_model.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "core/constants.h"
#include "core/helpers.h"
#include "core/plan_time.h"

namespace report {

using core::Value;

const std::array<std::string_view, kTaskColumns> kTaskHeaders = {
    "任务类别", "任务名",   "需求人",   "重要度",   "状态(颜色为风险程度）", "紧急度",  "计划开始",
    "进度",     "行动注解、日志", "计划完成", "实际完成", "更新时间",             "创建时间"};

const std::array<std::string_view, kRecordColumns> kRecordHeaders = {"日期",     "开始时间", "结束时间", "分钟数",
                                                                     "专注事项", "进展记录", "类别"};

namespace {

bool is_lead_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

bool refused(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

bool text_is(const Value& v, std::string_view s) { return v.is_str() && v.as_str() == s; }

// How a message names a task: its name, shortened.
std::string task_label(const Value& task);
std::string record_label(double start);

// What a failure names; the text is made only when something fails.
struct Where {
    const Value* task = nullptr;
    double record_start = 0;
    std::string str() const { return task ? task_label(*task) : record_label(record_start); }
};

std::string task_label(const Value& task) {
    const Value& name = core::slot(task, core::C_TASK_NAME);
    if (!name.is_str()) return "（无名任务）";
    std::string_view n = name.as_str();
    size_t end = 0;
    for (size_t count = 0; end < n.size(); ++end)
        if (is_lead_byte(n[end]) && count++ == 20) break;
    std::string out(n.substr(0, end));
    for (char& c : out)
        if (refused(static_cast<unsigned char>(c)) || c == '\n' || c == '\r' || c == '\t') c = ' ';
    return "任务“" + out + (end < n.size() ? "…”" : "”");
}

std::string record_label(double start) {
    const std::optional<LocalTime> t = local_time(start);
    if (!t) return "一条专注记录";
    char buf[64];
    std::snprintf(buf, sizeof buf, "开始于 %04d-%02d-%02d %02d:%02d 的专注记录", t->year, t->month, t->day, t->hour,
                  t->minute);
    return buf;
}

std::string_view checked_text(std::string_view text, const Where& where, std::string_view column) {
    const std::string_view cut = cut_text(text);
    if (has_refused_char(cut))
        throw ExportError(where.str() + "的“" + std::string(column) + "”含有表格不能保存的控制字符");
    return cut;
}

// A stored value as a cell: texts are cut and checked, containers cannot be written.
Cell cell_of(const Value& v, const Where& where, std::string_view column) {
    Cell c;
    switch (v.kind()) {
        case Value::Kind::None:
            break;
        case Value::Kind::Str:
            c.set_text(checked_text(v.as_str(), where, column));
            break;
        case Value::Kind::Int:
        case Value::Kind::Float:
            c.kind = Cell::Kind::number;
            c.number = v.to_double();
            break;
        case Value::Kind::Bool:
            c.kind = Cell::Kind::boolean;
            c.flag = v.as_bool();
            break;
        default:
            throw ExportError(where.str() + "的“" + std::string(column) + "”不是表格能保存的值");
    }
    return c;
}

// A note that a cell refuses is written cleaned instead.
Cell note_cell(const Value& v, const Where& where, std::string_view column) {
    if (!v.is_str()) return cell_of(v, where, column);
    Cell c;
    const std::string_view cut = cut_text(v.as_str());
    if (has_refused_char(cut))
        c.set_own_text(preprocess_value(v.as_str()));
    else
        c.set_text(cut);
    return c;
}

int64_t digits_of(const Value& v, const Where& where, std::string_view column) {
    try {
        return core::to_int(v);
    } catch (const std::logic_error&) {
        throw ExportError(where.str() + "的“" + std::string(column) + "”不是数字");
    }
}

// Plan and actual dates: the stored wall-clock text as it reads.
std::optional<LocalTime> date_text(const Value& v, const Where& where, std::string_view column) {
    if (v.is_none() || core::is_empty_text(v)) return std::nullopt;
    const std::optional<core::Civil> c = core::parse_plan_time(v);
    if (!c) {
        const std::string shown = v.is_str() ? "“" + std::string(cut_text(v.as_str()).substr(0, 40)) + "”" : "";
        throw ExportError(where.str() + "的“" + std::string(column) + "”" + shown + "不是可读的日期");
    }
    return LocalTime{c->year, c->month, c->day, c->hour, c->minute, double(c->second)};
}

LocalTime instant(const Value& v, const Where& where, std::string_view column) {
    std::optional<LocalTime> t;
    if (v.is_number()) t = local_time(v.to_double());
    if (!t) throw ExportError(where.str() + "的“" + std::string(column) + "”不是有效的时间");
    return *t;
}

int64_t day_key(const LocalTime& t) { return int64_t(t.year) * 10000 + t.month * 100 + t.day; }

}  // namespace

// ---- Texts

std::string_view cut_text(std::string_view utf8) {
    if (utf8.size() <= kMaxCellChars) return utf8;  // bytes bound code points
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++i)
        if (is_lead_byte(utf8[i]) && count++ == kMaxCellChars) return utf8.substr(0, i);
    return utf8;
}

bool has_refused_char(std::string_view utf8) {
    // Eight bytes at a time: a long note is mostly printable, and the few words that hold a
    // byte below 0x20 (a line feed, mostly) are looked at byte by byte.
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if (((w - ones * 0x20) & ~w & highs) == 0) continue;  // no byte below 0x20
        for (int i = 0; i < 8; ++i)
            if (refused(static_cast<unsigned char>(p[i]))) return true;
    }
    for (; p < end; ++p)
        if (refused(static_cast<unsigned char>(*p))) return true;
    return false;
}

std::string preprocess_value(std::string_view utf8) {
    const std::string_view cut = cut_text(utf8);
    std::string out;
    out.reserve(cut.size());
    for (char c : cut)
        if (!refused(static_cast<unsigned char>(c))) out += c;
    return out;
}

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What the library writes as "_xHHHH_": every character below U+0020 but tab and line feed.
bool library_escapes(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n'; }

bool opens_escape(std::string_view s, size_t i) {
    if (s.size() - i < 7 || s[i] != '_' || s[i + 1] != 'x') return false;
    for (size_t k = i + 2; k < i + 6; ++k)
        if (!is_hex(s[k])) return false;
    return s[i + 6] == '_' || library_escapes(static_cast<unsigned char>(s[i + 6]));
}

constexpr std::string_view kEscapedUnderscore = "_x005F_";

size_t stored_size(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += is_lead_byte(c);
    for (size_t i = s.find("_x"); i != std::string_view::npos; i = s.find("_x", i + 1))
        if (opens_escape(s, i)) n += kEscapedUnderscore.size() - 1;  // in place of the underscore
    return n;
}

}  // namespace

const std::string& stored_text(std::string_view text, std::string& out) {
    size_t i = text.find("_x");
    if (i == std::string_view::npos) return out.assign(text);
    if (stored_size(text) > kMaxCellChars) {
        // The longest prefix, cut before a character, that fits: the stored size grows with it.
        auto boundary = [text](size_t n) {
            while (n > 0 && n < text.size() && !is_lead_byte(text[n])) --n;
            return n;
        };
        size_t fits = 0, over = text.size();
        while (over - fits > 1) {
            const size_t mid = fits + (over - fits) / 2;
            (stored_size(text.substr(0, boundary(mid))) <= kMaxCellChars ? fits : over) = mid;
        }
        text = text.substr(0, boundary(fits));
        i = text.find("_x");
    }
    out.clear();
    size_t from = 0;
    for (; i != std::string_view::npos; i = text.find("_x", i + 1)) {
        if (!opens_escape(text, i)) continue;
        out.append(text, from, i - from);
        out += kEscapedUnderscore;  // stands for the underscore itself
        from = i + 1;
    }
    return out.append(text, from);
}

// ---- Options

Value export_options(bool include_tasks, bool include_focus_time, bool include_archived_tasks,
                     std::optional<int64_t> export_date) {
    core::Dict d;
    d.set("include_tasks", Value(include_tasks));
    d.set("include_focus_time", Value(include_focus_time));
    d.set("include_archived_tasks", Value(include_archived_tasks));
    d.set("export_date", export_date ? Value(*export_date) : Value());
    return Value::dict(std::move(d));
}

std::optional<int64_t> local_midnight_of(int year, int month, int day) {
    const std::optional<double> t = core::local_to_epoch(year, month, day, 0, 0, 0);
    if (!t) return std::nullopt;
    return static_cast<int64_t>(*t);
}

Options::Options(const Value& map) : map_(map) {
    if (!map.is_dict()) throw ExportError("导出选项不完整");
}

const Value& Options::need(std::string_view key) const {
    const Value* v = map_.as_dict().find(key);
    if (!v) throw ExportError("导出选项缺少“" + std::string(key) + "”");
    return *v;
}

bool Options::include_tasks() const {
    const Value* v = map_.as_dict().find("include_tasks");
    return !v || core::truthy(*v);
}

bool Options::include_focus_time() const {
    const Value* v = map_.as_dict().find("include_focus_time");
    return !v || core::truthy(*v);
}

bool Options::include_archived_tasks() const { return core::equals_true(need("include_archived_tasks")); }

std::optional<double> Options::export_date() const {
    const Value& v = need("export_date");
    if (v.is_none()) return std::nullopt;
    if (!v.is_number()) throw ExportError("导出选项的起点日期无效");
    return v.to_double();
}

// ---- Times

std::optional<LocalTime> local_time(double epoch) {
    // Far past the calendar's years; keeps the conversion to time_t defined.
    constexpr double limit = 1e15;
    if (!std::isfinite(epoch) || std::fabs(epoch) > limit) return std::nullopt;
    const double whole = std::floor(epoch);
    const std::time_t t = static_cast<std::time_t>(whole);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    const int year = tm.tm_year + 1900;
    if (year < 1 || year > 9999) return std::nullopt;
    return LocalTime{year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec + (epoch - whole)};
}

LocalTime day_of(const LocalTime& t) { return LocalTime{t.year, t.month, t.day, 0, 0, 0}; }

// ---- Task sheet

TaskFilter task_filter(const Options& options, std::string show_hide, const std::string& filter_text) {
    TaskFilter f;
    f.include_archived = options.include_archived_tasks();
    f.show_hide = std::move(show_hide);
    if (filter_text != core::C_FILTER_ALL) f.category = filter_text;
    f.export_date = options.export_date();
    return f;
}

bool passes(const Value& task, const TaskFilter& f) {
    if (text_is(core::slot(task, core::C_TASK_STATUS), core::C_STATUS_DELETED)) return false;
    if (f.export_date) {
        const Value& created = core::slot(task, core::C_CREATE_TIME);
        if (!created.is_number() || created.to_double() < *f.export_date) return false;
    }
    const bool hidden = text_is(core::slot(task, core::C_SHOW_HIDE), "hide");
    const bool archive_ok = f.include_archived || (f.show_hide == "show_archived" && hidden) ||
                            (f.show_hide == "hide_archived" && !hidden);
    if (!archive_ok) return false;
    return !f.category || text_is(core::slot(task, core::C_CATEGORY), *f.category);
}

RiskFill risk_fill(int64_t risk) {
    if (risk >= 9) return RiskFill::red;
    if (risk >= 5) return RiskFill::yellow;
    return RiskFill::green;
}

TaskRow task_row(const Value& task) {
    if (!task.is_sequence()) throw ExportError("任务列表中有一项不是任务");
    const Where where{&task};
    TaskRow r;
    r.category = cell_of(core::slot(task, core::C_CATEGORY), where, kTaskHeaders[0]);
    r.name = cell_of(core::slot(task, core::C_TASK_NAME), where, kTaskHeaders[1]);
    r.sponser = cell_of(core::slot(task, core::C_SPONSER), where, kTaskHeaders[2]);
    r.importance = digits_of(core::slot(task, core::C_IMPORTANCE), where, kTaskHeaders[3]);
    r.status = cell_of(core::slot(task, core::C_TASK_STATUS), where, "状态");
    r.urgency = digits_of(core::slot(task, core::C_URGENCY), where, kTaskHeaders[5]);
    r.plan_start = date_text(core::slot(task, core::C_PLAN_START), where, kTaskHeaders[6]);
    r.progress = digits_of(core::slot(task, core::C_PROGRESS), where, kTaskHeaders[7]);
    const Value& note = core::slot(task, core::C_ACTION_NOTE);
    r.note = note_cell(note, where, kTaskHeaders[8]);
    r.plan_end = date_text(core::slot(task, core::C_PLAN_END), where, kTaskHeaders[9]);
    r.actual_end = date_text(core::slot(task, core::C_ACTUAL_END), where, kTaskHeaders[10]);
    r.updated = instant(core::slot(task, core::C_UPDATED_TIME), where, kTaskHeaders[11]);
    const Value& created = core::slot(task, core::C_CREATE_TIME);
    if (!core::is_empty_text(created)) r.created = instant(created, where, kTaskHeaders[12]);
    r.risk = risk_fill(digits_of(core::slot(task, core::C_RISK), where, "风险"));
    if (note.is_str()) {
        // memchr rather than a count: it stops at the eighth line feed and runs vectorised.
        const std::string& n = note.as_str();
        const char* p = n.data();
        const char* end = p + n.size();
        size_t feeds = 0;
        while (feeds < kTallRowLineFeeds && (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))))) {
            ++feeds;
            ++p;
        }
        r.tall = feeds >= kTallRowLineFeeds;
    }
    return r;
}

// ---- Record sheet

std::vector<RecordRow> record_rows(const Value& tomatos, const Value& tasks, std::optional<double> export_date) {
    std::vector<RecordRow> rows;
    if (!tomatos.is_sequence()) return rows;
    const core::List& all = tomatos.items();
    const size_t from = all.size() > kRecordRows ? all.size() - kRecordRows : 0;

    // Category by task identity, deleted tasks included; a later task of the same identity wins.
    std::unordered_map<std::string_view, const Value*> cat_dict;
    if (tasks.is_sequence()) {
        cat_dict.reserve(tasks.size());
        for (const Value& t : tasks.items()) {
            if (!t.is_sequence()) continue;
            const Value& id = core::slot(t, core::C_UUID);
            if (id.is_str()) cat_dict[id.as_str()] = &core::slot(t, core::C_CATEGORY);
        }
    }

    std::unordered_set<int64_t> days_set;
    rows.reserve(all.size() - from);
    for (size_t i = all.size(); i-- > from;) {
        const Value& rec = all[i];
        if (!rec.is_sequence()) throw ExportError("专注记录中有一项不是记录");
        const Value& start_v = core::slot(rec, core::C_T_START);
        if (export_date && (!start_v.is_number() || start_v.to_double() < *export_date)) continue;
        if (!start_v.is_number()) throw ExportError("有一条专注记录没有有效的开始时间");
        const double start = start_v.to_double();
        const Where where{nullptr, start};
        const Value& end_v = core::slot(rec, core::C_T_END);
        if (!end_v.is_number()) throw ExportError(where.str() + "没有有效的结束时间");
        const double end = end_v.to_double();

        RecordRow row;
        const std::optional<LocalTime> s = local_time(start), e = local_time(end);
        if (!s) throw ExportError(where.str() + "的开始时间不是有效的时间");
        if (!e) throw ExportError(where.str() + "的结束时间不是有效的时间");
        row.start = *s;
        row.end = *e;
        row.date = day_of(*s);
        days_set.insert(day_key(*s));
        row.day_fill = days_set.size() % 2 == 0;

        const double span = end - start;
        row.minutes = std::trunc(span) / 60;
        const Value& plan = core::slot(rec, core::C_T_PLAN_DURATION);
        row.plan_fill = plan.is_number() && span >= std::trunc(plan.to_double());

        const Value& items = core::slot(rec, core::C_T_TASK_UUID);
        if (items.is_sequence() && items.size() > 0) {
            row.has_items = true;
            // Items read as the focus list reads them: an item without a text shows nothing.
            std::string joined;
            bool first = true;
            for (const Value& item : items.items()) {
                if (!first) joined += ',';
                first = false;
                if (item.is_sequence() && item.size() > 0 && item[0].is_str()) joined += item[0].as_str();
            }
            const size_t kept = checked_text(joined, where, kRecordHeaders[4]).size();
            joined.resize(kept);
            row.items.set_own_text(std::move(joined));

            const Value& first_item = items[0];
            const Value& id = first_item.is_sequence() && first_item.size() > 1 ? first_item[1] : Value::none();
            const auto found = id.is_str() ? cat_dict.find(id.as_str()) : cat_dict.end();
            if (found != cat_dict.end()) {
                row.category = cell_of(*found->second, where, kRecordHeaders[6]);
            } else {
                row.category.set_text({});  // the empty text
            }
        }

        const Value& note = core::slot(rec, core::C_T_NOTE);
        if (!note.is_int() && !note.is_bool()) row.note = note_cell(note, where, kRecordHeaders[5]);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace report
