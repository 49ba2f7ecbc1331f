#include "core/focus_store.h"

#include <cmath>
#include <optional>

#include "core/constants.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/json.h"

namespace core {

namespace {

const char kRecordJson[] = "record.json";
const char kRecordTxt[] = "record.txt";

bool is_zero_number(const Value& v) {
    if (v.is_float()) return v.as_float() == 0.0;
    return v.is_int() && !v.is_big_int() && v.as_int() == 0;
}

std::string_view strip(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads min to max digits at s[pos], then the comma that follows (or, for the last field, the end).
std::optional<int> field(std::string_view s, size_t& pos, size_t min, size_t max, bool last) {
    size_t start = pos;
    int value = 0;
    while (pos < s.size() && pos - start < max && s[pos] >= '0' && s[pos] <= '9') value = value * 10 + (s[pos++] - '0');
    if (pos - start < min) return std::nullopt;
    if (last) return pos == s.size() ? std::optional<int>(value) : std::nullopt;
    if (pos >= s.size() || s[pos] != ',') return std::nullopt;
    ++pos;
    return value;
}

// "%Y,%m,%d,%H,%M,%S" in local time, the whole piece; nullopt when it does not match.
std::optional<double> legacy_time(std::string_view piece) {
    size_t pos = 0;
    auto y = field(piece, pos, 4, 4, false);
    auto mo = y ? field(piece, pos, 1, 2, false) : std::nullopt;
    auto d = mo ? field(piece, pos, 1, 2, false) : std::nullopt;
    auto h = d ? field(piece, pos, 1, 2, false) : std::nullopt;
    auto mi = h ? field(piece, pos, 1, 2, false) : std::nullopt;
    auto s = mi ? field(piece, pos, 1, 2, true) : std::nullopt;
    if (!s) return std::nullopt;
    return local_to_epoch(*y, *mo, *d, *h, *mi, *s);  // checks the ranges
}

void convert_line(std::string_view line, List& out) {
    std::optional<double> times[2];
    int found = 0;
    size_t pos = 0;
    for (int k = 0; k < 2 && pos <= line.size(); ++k) {
        size_t bar = line.find('|', pos);
        std::string_view piece = line.substr(pos, bar == std::string_view::npos ? line.npos : bar - pos);
        pos = bar == std::string_view::npos ? line.size() + 1 : bar + 1;
        // The legacy log kept the line end on its last piece; a blank-padded piece is still a date.
        piece = strip(piece);
        if (piece.size() <= 2) continue;
        times[found] = legacy_time(piece);
        if (!times[found]) return;
        ++found;
    }
    if (found != 2) return;
    double s = *times[0], e = *times[1];
    out.push_back(Value::list({s, e, e - s, Value::list(), (e - s) + 1, 0, 0}));
}

void tell_unreadable(const fs::path& path, const std::function<void(const std::string&)>& tell_user, std::time_t now) {
    fs::path moved;
    try {
        moved = move_aside(path, now);
    } catch (const SaveError& e) {
        // Never save over bytes the user may still want back.
        tell_user(std::string("专注记录文件 record.json 无法读取，也无法另存（") + e.what() + "），专注记录将从空白开始。");
        return;
    }
    std::string message = "专注记录文件 record.json 无法读取，已另存为 “" + moved.filename().string() + "”，专注记录将从空白开始。";
    try {
        // The file exists again, so the next start does not convert record.txt over the records.
        write_file_atomic(path, "[]");
    } catch (const SaveError& e) {
        message += std::string("新的 record.json 无法保存：") + e.what();
    }
    tell_user(message);
}

bool is_finite_number(const Value& v) { return !v.is_float() || std::isfinite(v.as_float()); }

// What loading keeps: every usable element becomes a record of exactly 7 slots. Works in place on a
// freshly read list: building new records would double the cost of a load.
//
// A readable element is an array. Arrays of fewer than two values or with a null start are dropped
// silently, as the file format always had it. Anything else counts in `skipped`: an element that
// is not an array (a number, a text, null, an object, NaN) and an array whose start is NaN or an
// infinity, which gives no instant and no identity to find the record by. Other slots keep what
// they hold, whatever its kind; a NaN or an infinity there becomes null, as the next write of the
// file would make it (in the identity: the start).
Value normalise(Value stored, size_t& skipped) {
    List& records = stored.items();
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        Value& element = records[i];
        if (!element.is_list()) {
            ++skipped;
            continue;
        }
        List& rec = element.items();
        if (rec.size() < 2 || rec[C_T_START].is_none()) continue;
        if (!is_finite_number(rec[C_T_START])) {
            ++skipped;
            continue;
        }
        rec.resize(C_T_SLOTS, Value(0));
        if (is_zero_number(rec[C_T_ID]) || !is_finite_number(rec[C_T_ID])) rec[C_T_ID] = rec[C_T_START];
        for (Value& v : rec)
            if (!is_finite_number(v)) v = Value();
        if (kept != i) records[kept] = std::move(element);
        ++kept;
    }
    records.erase(records.begin() + long(kept), records.end());
    return stored;
}

// A record.json that parsed but held elements no record could be made of: its bytes are kept under
// a new name, the records it gave are written at once, and the user learns how many were skipped.
void keep_readable_records(const fs::path& path, const Value& records, size_t skipped,
                           const std::function<void(const std::string&)>& tell_user, std::time_t now) {
    const std::string what = "专注记录文件 record.json 中有 " + std::to_string(skipped) + " 项无法读取，已跳过";
    const std::string loaded = "其余 " + std::to_string(records.size()) + " 条专注记录已载入。";
    tell_user(keep_aside_and_rewrite(path, json::dump(records), what, loaded, "新的 record.json 无法保存：", now));
}

}  // namespace

Value new_idle_record() {
    return Value::list({Value(), Value(), Value(), Value::list(), 0, 0, 0});
}

Value records_from_json_text(std::string_view text, size_t* skipped) {
    json::Limits limits;
    limits.non_finite_constants = true;
    Value stored = json::parse_array(text, limits);
    if (!stored.is_list()) throw json::ParseError("record.json does not hold an array");
    size_t count = 0;
    Value records = normalise(std::move(stored), count);
    if (skipped) *skipped = count;
    return records;
}

Value records_from_legacy_text(std::string_view text) {
    List out;
    size_t pos = 0;
    while (pos < text.size()) {
        // Any line end: \n, \r\n or a lone \r.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        convert_line(text.substr(pos, end - pos), out);
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return Value::list(std::move(out));
}

RecordsRead ReadRecords(const fs::path& dir) {
    using State = RecordsRead::State;
    RecordsRead read;
    std::optional<FileBytes> text;
    try {
        text = map_file(dir / kRecordJson);
    } catch (const ReadError&) {
        read.state = State::Unreadable;
        return read;
    }
    if (text) {
        std::string_view view = text->view();
        if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
        try {
            read.records = records_from_json_text(view, &read.skipped);
        } catch (const json::ParseError&) {
            read.state = State::Unreadable;
            read.skipped = 0;
            return read;
        }
        // Not one record in it: the same as a file that does not parse.
        read.state = read.skipped > 0 && read.records.size() == 0 ? State::Unreadable : State::Loaded;
        return read;
    }

    std::optional<std::string> legacy;
    try {
        legacy = read_file(dir / kRecordTxt);
    } catch (const ReadError&) {
        // Nothing is written, so a later start tries the conversion again.
        return read;
    }
    if (!legacy) return read;
    read.state = State::Converted;
    read.records = records_from_legacy_text(*legacy);
    return read;
}

Value FinishRecords(const fs::path& dir, RecordsRead read, const std::function<void(const std::string&)>& tell_user,
                    std::time_t now) {
    using State = RecordsRead::State;
    const fs::path json_path = dir / kRecordJson;
    switch (read.state) {
        case State::Absent:
            return Value::list();
        case State::Unreadable:
            tell_unreadable(json_path, tell_user, now);
            return Value::list();
        case State::Loaded:
            if (read.skipped > 0) keep_readable_records(json_path, read.records, read.skipped, tell_user, now);
            return std::move(read.records);
        case State::Converted:
            break;
    }
    try {
        TomatosWrite(dir, read.records);
    } catch (const SaveError& e) {
        tell_user(std::string("专注记录文件 record.json 无法保存：") + e.what());
    }
    // The file keeps identity 0; in memory the start becomes the identity.
    size_t skipped = 0;  // the conversion makes only records
    return normalise(std::move(read.records), skipped);
}

Value TomatosLoad(const fs::path& dir, const std::function<void(const std::string&)>& tell_user, std::time_t now) {
    return FinishRecords(dir, ReadRecords(dir), tell_user, now);
}

void TomatosWrite(const fs::path& dir, const Value& tomatos) {
    write_file_atomic(TomatosFile(dir), TomatosText(tomatos));
}

fs::path TomatosFile(const fs::path& dir) { return dir / kRecordJson; }

std::vector<std::string> TomatosText(const Value& tomatos) { return json::dump_pieces(tomatos); }

std::vector<size_t> today_positions(const Value& tomatos, double midnight) {
    std::vector<size_t> positions;
    const List& records = tomatos.items();
    for (size_t i = 0; i < records.size(); ++i) {
        const Value& rec = records[i];
        if (!rec.is_sequence()) continue;
        const Value& start = slot(rec, C_T_START);
        const Value& duration = slot(rec, C_T_DURATION);
        // Kinds from a foreign file are not trusted: only numbers take part.
        if (!start.is_number() || !duration.is_number()) continue;
        if (start.to_double() > midnight && !is_zero_number(duration)) positions.push_back(i);
    }
    return positions;
}

void append_running_snapshot(Value& today, const Value& curr_tomato, double now) {
    const Value& start = slot(curr_tomato, C_T_START);
    const Value& duration = slot(curr_tomato, C_T_DURATION);
    if (start.is_none() || is_zero_number(duration)) return;
    const Value& end = slot(curr_tomato, C_T_END);
    today.push_back(Value::list({start, end.is_none() ? Value(now) : end, duration, slot(curr_tomato, C_T_TASK_UUID),
                                 slot(curr_tomato, C_T_PLAN_DURATION), slot(curr_tomato, C_T_NOTE),
                                 slot(curr_tomato, C_T_ID)}));
}

Value GetTodayFocusedTomatos(const Value& tomatos, const Value& curr_tomato, double now) {
    const double midnight = local_midnight(std::time_t(std::floor(now)));
    Value today = Value::list();
    for (size_t i : today_positions(tomatos, midnight)) today.push_back(tomatos.items()[i]);
    append_running_snapshot(today, curr_tomato, now);
    return today;
}

}  // namespace core
