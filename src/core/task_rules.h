// The sort weight of a task and the two lookups over the task list.
#pragma once

#include <string_view>

#include "core/value.h"

class wxDateTime;

namespace core {

// Sort weight, largest first: the int 0 when neither importance nor urgency is a digit text,
// else a float (pinned open tasks on top, then open, on hold, cancelled, done, and tasks planned
// to start after today's midnight at the bottom). Importance and urgency count at most 9.
Value rate_task(const Value& t);
// The same against a given day; only its date counts.
Value rate_task(const Value& t, const wxDateTime& today);

// Position of the first task whose identity is uuid, or -1.
long GetTaskNumByUUID(const Value& tasks, std::string_view uuid);

// The newest change stamp as stored (int or float), the first of equal largest; the int 0 when
// no task holds a number there.
Value GetLastModifiedTime(const Value& tasks);

}  // namespace core
