// Whether the rows of a list are the very nodes they were when last asked, none changed since
// (by their change stamps). A result worked out from the rows alone stands while they do: the
// window's one-second refresh asks this of ten thousand tasks instead of reading them again.
#pragma once

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "core/value.h"

namespace core {

class RowsWatch {
public:
    // True when rows holds the same row nodes in the same order as at the last call, each with
    // the stamp it had then; either way the watch then holds the rows as they are now. A row that
    // is no container can change unseen and is never taken as the same.
    bool same(const Value& rows) {
        // Nothing on this thread drew a stamp since the last look: no container changed, so the
        // same list is as it was (stamps_drawn_on_this_thread), without a walk over its rows.
        if (valid_ && rows.identity() == list_ && std::this_thread::get_id() == thread_ &&
            stamps_drawn_on_this_thread() == stamps_)
            return true;
        if (!rows.is_sequence()) {
            seen_.clear();
            valid_ = false;
            return false;
        }
        const List& items = rows.items();
        bool same = valid_ && items.size() == seen_.size();
        bool trackable = true;
        seen_.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const std::pair<const void*, uint64_t> now{items[i].identity(), items[i].change_stamp()};
            trackable = trackable && now.first;
            same = same && seen_[i] == now;
            seen_[i] = now;
        }
        valid_ = trackable;
        list_ = rows.identity();
        thread_ = std::this_thread::get_id();
        stamps_ = stamps_drawn_on_this_thread();
        return same && trackable;
    }

private:
    std::vector<std::pair<const void*, uint64_t>> seen_;
    bool valid_ = false;
    const void* list_ = nullptr;
    std::thread::id thread_;
    uint64_t stamps_ = 0;
};

}  // namespace core
