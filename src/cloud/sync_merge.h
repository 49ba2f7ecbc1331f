// The merge of downloaded task rows into the task list, by identity and change time.
#pragma once

#include <cstdint>
#include <optional>

#include "core/value.h"

namespace cloud {

// Downloaded change times that cannot be true: later than `latest`, or not finite. Such a row
// counts, and is kept, as changed at `stand_in`: kept as it came, one bad stamp would outrank
// every later change of that task here and keep a sync due for ever.
struct FarStamps {
    double latest;
    int64_t stand_in;
};

// For a merge at `now` of a sync that began at `sync_start` (when the result holds it): stamps
// more than a day ahead are far. They stand in as the last whole second before the sync began:
// the row is the service's state when the sync began, so a local edit made while it ran wins, and
// the row is no change for the next sync to carry. Without a start, the merge's own second.
FarStamps far_stamps(double now, std::optional<double> sync_start);

// The new task list: each local row in its place, replaced by a downloaded row of the same
// C_UUID whose C_UPDATED_TIME is greater (a tie keeps the local row), then the rows of new
// identities in download order, a later duplicate replacing an earlier one only when newer.
// Downloaded rows keep their values, a far change time aside, and are padded to 20 slots with
// empty texts.
//
// nullopt abandons the whole merge: a downloaded row that is not a list long enough to hold a
// text C_UUID, or one that meets a row of its identity when either lacks a numeric change time.
// Local rows sharing an identity all stay; the first of them is the one compared.
std::optional<core::Value> merge_in_box_tasks(const core::Value& tasks, const core::Value& rows, const FarStamps& far);

}  // namespace cloud
