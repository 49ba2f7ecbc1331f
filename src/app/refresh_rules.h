// The rules of the main window's one-second refresh, on a clock the caller passes in
// (window-free).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <wx/longlong.h>

#include "core/value.h"

namespace refresh {

// The phase of the running record, tested in this order.
enum class Phase { idle, forward, focusing, zero_target_over, rest };
Phase phase_of(const core::Value& curr_tomato);

struct ButtonLabels {
    std::optional<std::string> start;  // nullopt: the start button keeps its label
    std::string five_more;
};
ButtonLabels button_labels(Phase phase, std::string_view clock_symbol);

// What one call does besides the labels. The slots follow the wall clock's whole seconds, so a
// late tick that skips a second skips that second's work.
struct Steps {
    bool redraw = false;           // time bar, window size, summary: real ticks on multiples of 3
    bool collect_sync = false;     // real ticks while keep_sync is on
    bool release_on_hold = false;  // every call on multiples of 10
};
Steps steps_for(int64_t int_now, bool real_tick, bool keep_sync);

// A task changed after the last collected sync began. A stamp in that sync's own second counts
// as newer, since the copies it sent may predate it.
bool changed_since_sync(const core::Value& newest_change, double last_sync);

// An unsynchronised change (newer than last_sync) is pushed 60, 70, 80 and 90 seconds after it,
// and again every 100 seconds, until a later sync is collected.
bool sync_due(int64_t int_now, const core::Value& newest_change, double last_sync);

// The instants of resume date-times as release_on_hold reads them, kept: reading one asks the C
// library for the time zone, which looks at the zone file, and the check runs every ten seconds
// over every task on hold. Worked out again when the zone's offset from UTC changes.
class ResumeTimes {
public:
    // Starts a check at now: what was read under another offset is forgotten.
    void begin(int64_t now);
    // The instant of a local "YYYY-MM-DDTHH:MM:SS" (as wxDateTime::ParseISOCombined reads it),
    // nullopt for a text it does not take.
    std::optional<wxLongLong> of(const std::string& text);

private:
    std::unordered_map<std::string, std::optional<wxLongLong>> known_;
    long offset_ = 0;
};

// Tasks on hold whose resume date-time (local, "YYYY-MM-DDTHH:MM:SS") lies strictly before now
// go back to to-do with an empty resume date. No change stamp: the release is not a user's
// change. Returns true when any task changed. times, when given, keeps what it read.
bool release_on_hold(core::Value& tasks, int64_t now, ResumeTimes* times = nullptr);

}  // namespace refresh
