// Plan start and plan end as the list reads them: local wall-clock date-times stored as
// "YYYY-MM-DDTHH:MM:SS". Compared as wall-clock readings, the way the stored texts were written.
#pragma once

#include <cstdint>
#include <optional>

#include "core/value.h"

class wxDateTime;

namespace core {

struct Civil {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The reading of a stored plan time, or nullopt when the slot holds no text, the empty text or a
// text that wxDateTime::ParseISOCombined(…, 'T') rejects. The strict form is read here directly
// (a refresh reads two plan times per task); anything else goes to wxDateTime, so both always
// agree on what parses.
std::optional<Civil> parse_plan_time(const Value& v);

// Local date and time of a wxDateTime.
Civil civil_of(const wxDateTime& t);

// Seconds since 1970-01-01T00:00:00 on a calendar without daylight saving: the wall-clock span
// between two readings.
int64_t civil_seconds(const Civil& c);

}  // namespace core
