// A compact sort and filter index over the tasks, kept from one refresh of the list to the next.
//
// The refresh of a long list used to pass over every task's values several times (weights,
// categories, rows, the row map), each slot a heap node of its own. The index keeps, for every
// task, what those passes read: a copy of the slots the rows show (a snapshot), the sort keys and
// the filter's answer, in small arrays. A task is read again only when its row node changed,
// which its change stamp tells (core::Value::change_stamp), so a refresh where nothing changed
// touches each task once, and none at all when this thread has changed no container since.
//
// The list's rows are made when they are painted, from the snapshots taken at the fill
// (ListedRows): a task changed after the fill (the note box writes into it) shows as it was
// until the next fill, as a list filled all at once did.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <wx/datetime.h>

#include "core/constants.h"
#include "core/value.h"
#include "tasklist/task_rows.h"

namespace tasklist {

// The slots a row, its colour and the filter read: name to category.
inline constexpr size_t kSnapshotSlots = core::C_CATEGORY + 1;

struct TaskSnapshot {
    std::array<core::Value, kSnapshotSlots> slots;
    SlotView view() const { return {slots.data(), slots.size()}; }
};

// Snapshots by number, in chunks that fills share; a chunk a fill still holds is copied before
// it is written, so a fill keeps what it took.
class SnapshotStore {
public:
    static constexpr uint32_t kChunk = 256;
    struct Chunk {
        std::array<TaskSnapshot, kChunk> items;
    };
    using Chunks = std::vector<std::shared_ptr<const Chunk>>;

    void put(uint32_t id, TaskSnapshot snapshot);
    void clear(uint32_t id);
    const TaskSnapshot& at(uint32_t id) const { return chunks_[id / kChunk]->items[id % kChunk]; }
    Chunks share() const { return {chunks_.begin(), chunks_.end()}; }

private:
    std::vector<std::shared_ptr<Chunk>> chunks_;
};

// The rows of one fill: for row r, the snapshot of the task at position position(r) as the fill
// found it, and the options it was made with.
class ListedRows {
public:
    long size() const { return static_cast<long>(snapshots_.size()); }
    // Every task listed, row r showing position r.
    bool all_positions() const { return positions_.empty(); }
    long position(long r) const { return all_positions() ? r : positions_[static_cast<size_t>(r)]; }
    // The rows' positions, empty when every position is listed.
    const std::vector<long>& positions() const { return positions_; }
    // What build_rows made for the row's task at the fill.
    TaskRow row(long r) const;

private:
    friend class TaskIndex;
    SnapshotStore::Chunks chunks_;
    std::vector<uint32_t> snapshots_;
    std::vector<long> positions_;  // empty when every position is listed
    RowOptions options_;
};

class TaskIndex {
public:
    TaskIndex() = default;
    TaskIndex(const TaskIndex&) = delete;
    TaskIndex& operator=(const TaskIndex&) = delete;

    // Reorders tasks in place as sort_for_view does: stable and highest first, by sort weight
    // (core::rate_task on `today`) in the normal view, by change time (C_UPDATED_TIME) in the
    // archive view, every task included. The list is left alone when the order stands.
    void sort(core::Value& tasks, bool archive_view, const wxDateTime& today);

    // The tasks listed under opt (is_listed), in the order of tasks.
    std::shared_ptr<const ListedRows> listed(const core::Value& tasks, const RowOptions& opt);

    // task_categories(tasks).
    const std::vector<std::string>& categories(const core::Value& tasks);

private:
    static constexpr int64_t kNoPlanStart = INT64_MIN;
    static constexpr int32_t kNoDay = -1;
    // What the index keeps of the task at one position. The arrays below run by position and
    // move with the tasks; a snapshot keeps its number, which at_ gives.
    struct Entry {
        const void* row = nullptr;  // the row node; nullptr for a row that is no node
        uint64_t stamp = 0;         // its change stamp when the entry was made
        int32_t category = -1;      // into category_names_, -1 for a category that is no text
        bool deleted = false;
        long double updated = 0;    // the archive view's key
    };
    // What the normal view's sort reads of a task, in one place: its weight and the day it is
    // for, the plan start (wall-clock seconds) and whether it lies after that day's midnight,
    // and its weight at the last sort.
    struct Weight {
        double weight = 0;
        double sorted = 0;
        int64_t plan_start = kNoPlanStart;
        int32_t day = kNoDay;
        char planned_after = 0;
    };

    // What the index keeps of a task: what the sort reads by position (the task's snapshot
    // number and weight), which moves with the tasks, and the rest by snapshot number, which
    // stays where it is.
    struct Columns {
        std::vector<uint32_t> snapshot;
        std::vector<Weight> weight;

        size_t size() const { return snapshot.size(); }
    };
    struct BySnapshot {
        Entry entry;
        long double sorted_updated = 0;  // the archive view's key at the last sort
        uint32_t listed_generation = 0;  // the options listed answers for
        char listed = 0;                 // the filter's answer
    };
    BySnapshot& of(size_t position) { return by_snapshot_[cols_.snapshot[position]]; }
    const BySnapshot& of(size_t position) const { return by_snapshot_[cols_.snapshot[position]]; }

    // Brings the columns in line with the rows of tasks, position by position.
    void sync(const core::Value& tasks);
    // Takes a new snapshot of the row onto the end of into.
    void append_entry(Columns& into, const core::Value& row);
    int32_t category_id(const core::Value& category);
    void reorder(core::Value& tasks, const std::vector<uint32_t>& order);
    // Fills order_ with the stable order by key, highest first; false when it is the order the
    // tasks are in. sorted_of(i) is the key of position i at the last sort.
    template <class K, class KeyOf, class SortedOf>
    bool order_by(const KeyOf& key_of, const SortedOf& sorted_of, std::vector<K>& keys, bool same_view);

    Columns cols_;
    std::vector<BySnapshot> by_snapshot_;
    SnapshotStore snapshots_;
    std::vector<uint32_t> free_snapshots_;
    uint32_t snapshot_count_ = 0;

    // Where the last sync left off: nothing to look at while the list is the same node and the
    // thread that synced it has made or changed no container since.
    const void* synced_list_ = nullptr;
    std::thread::id synced_thread_;
    uint64_t synced_at_ = 0;
    bool synced_ = false;
    // The order after the last sort: while no entry changed since, a sort on the same view and
    // day finds it standing.
    bool sorted_ = false;
    bool ever_sorted_ = false;
    bool sorted_archive_ = false;
    int32_t sorted_day_ = kNoDay;
    // The filter's options of the last fill; a change asks every task again.
    uint32_t generation_ = 0;
    bool generation_archive_ = false;
    std::string generation_filter_;
    // The last fill's rows, given again while nothing they show can have changed.
    std::shared_ptr<const ListedRows> last_listed_;
    bool listed_stale_ = true;
    // Categories by first sight, and the sorted list of those in use.
    std::unordered_map<std::string, int32_t> category_ids_;
    std::vector<std::string> category_names_;
    std::vector<std::string> categories_;
    bool categories_valid_ = false;
    // Scratch of the sort, kept to spare the allocations.
    std::vector<uint32_t> kept_, moved_, order_, scratch_snapshots_;
    std::vector<Weight> scratch_weights_;
    core::List scratch_rows_;
    std::vector<double> weight_keys_;
    std::vector<long double> updated_keys_;
};

}  // namespace tasklist
