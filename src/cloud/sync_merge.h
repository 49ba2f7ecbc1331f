// The merge of downloaded task rows into the task list, by identity and change time.
#pragma once

#include <optional>

#include "core/value.h"

namespace cloud {

// The new task list: each local row in its place, replaced by a downloaded row of the same
// C_UUID whose C_UPDATED_TIME is greater (a tie keeps the local row), then the rows of new
// identities in download order, a later duplicate replacing an earlier one only when newer.
// Downloaded rows keep their values and are padded to 20 slots with empty texts.
//
// nullopt abandons the whole merge: a downloaded row that is not a list long enough to hold a
// text C_UUID, or one that meets a row of its identity when either lacks a numeric change time.
// Local rows sharing an identity all stay; the first of them is the one compared.
std::optional<core::Value> merge_in_box_tasks(const core::Value& tasks, const core::Value& rows);

}  // namespace cloud
