#include "tasklist/task_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "core/plan_time.h"
#include "core/task_rules.h"

namespace tasklist {

namespace {

bool text_is(const core::Value& v, std::string_view s) { return v.is_str() && v.as_str() == s; }

// long double holds every 64-bit stamp and every double exactly.
long double stamp_key(const core::Value& v) {
    if (v.is_int()) return v.is_big_int() ? static_cast<long double>(v.to_double()) : v.as_int();
    if (v.is_float()) return v.as_float();
    // Stamps are numbers after loading; anything else sorts as the oldest.
    return -std::numeric_limits<long double>::infinity();
}

// The local date as rate_task takes it.
int32_t day_of(const wxDateTime& today) {
    const wxDateTime::Tm tm = today.GetTm();
    return tm.year * 10000 + (static_cast<int32_t>(tm.mon) + 1) * 100 + tm.mday;
}

// v in the order given, through a scratch vector that keeps its capacity for the next time.
template <class T>
void permute_vector(std::vector<T>& v, const std::vector<uint32_t>& order, std::vector<T>& scratch) {
    scratch.clear();
    scratch.reserve(order.size());
    for (uint32_t k : order) scratch.push_back(std::move(v[k]));
    v.swap(scratch);
    scratch.clear();
}

}  // namespace

// ---------------------------------------------------------------- snapshots

void SnapshotStore::put(uint32_t id, TaskSnapshot snapshot) {
    while (chunks_.size() <= id / kChunk) chunks_.push_back(std::make_shared<Chunk>());
    std::shared_ptr<Chunk>& c = chunks_[id / kChunk];
    if (c.use_count() > 1) c = std::make_shared<Chunk>(*c);
    c->items[id % kChunk] = std::move(snapshot);
}

void SnapshotStore::clear(uint32_t id) {
    // A chunk no fill holds lets go of the values now; a held one keeps them for its fill and
    // is copied when the number is used again.
    if (id / kChunk < chunks_.size() && chunks_[id / kChunk].use_count() == 1)
        chunks_[id / kChunk]->items[id % kChunk] = TaskSnapshot{};
}

TaskRow ListedRows::row(long r) const {
    const uint32_t id = snapshots_[static_cast<size_t>(r)];
    return make_row(chunks_[id / SnapshotStore::kChunk]->items[id % SnapshotStore::kChunk].view(), position(r),
                    options_);
}

// ---------------------------------------------------------------- entries

int32_t TaskIndex::category_id(const core::Value& category) {
    if (!category.is_str()) return -1;
    auto [it, added] = category_ids_.try_emplace(category.as_str(), static_cast<int32_t>(category_names_.size()));
    if (added) category_names_.push_back(category.as_str());
    return it->second;
}

void TaskIndex::append_entry(Columns& into, const core::Value& row) {
    const SlotView slots = slots_of(row);  // throws for a row that is no list, as the rows did
    TaskSnapshot snapshot;
    for (size_t k = 0; k < kSnapshotSlots; ++k) snapshot.slots[k] = slots[k];
    Entry entry;
    entry.row = row.identity();
    entry.stamp = row.change_stamp();
    entry.category = category_id(slots[core::C_CATEGORY]);
    entry.deleted = text_is(slots[core::C_TASK_STATUS], core::C_STATUS_DELETED);
    entry.updated = stamp_key(slots[core::C_UPDATED_TIME]);
    const auto start = core::parse_plan_time(slots[core::C_PLAN_START]);
    // A new entry has no place in the last order: NaN equals no key.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const Weight weight{0, nan, start ? core::civil_seconds(*start) : kNoPlanStart, kNoDay, 0};

    const uint32_t id = free_snapshots_.empty() ? snapshot_count_ : free_snapshots_.back();
    if (id >= by_snapshot_.size()) by_snapshot_.resize(size_t(id) + 1);
    snapshots_.put(id, std::move(snapshot));
    if (free_snapshots_.empty()) ++snapshot_count_;
    else free_snapshots_.pop_back();
    into.snapshot.push_back(id);
    into.weight.push_back(weight);
    by_snapshot_[id] = BySnapshot{entry, nan, 0, 0};
}

void TaskIndex::sync(const core::Value& tasks) {
    // A count is this thread's own: the index may have been synced on the start-up worker.
    if (synced_ && tasks.identity() == synced_list_ && std::this_thread::get_id() == synced_thread_ &&
        core::stamps_drawn_on_this_thread() == synced_at_)
        return;
    const core::List& rows = tasks.items();
    size_t same = 0;
    if (rows.size() == cols_.size()) {
        while (same < rows.size()) {
            const Entry& e = of(same).entry;
            if (!e.row || rows[same].identity() != e.row || rows[same].change_stamp() != e.stamp) break;
            ++same;
        }
    }
    bool changed = false;
    if (same != rows.size() && rows.size() == cols_.size()) {
        // Rows changed in place (an edit): each is taken again where it stands.
        size_t i = same;
        for (; i < rows.size(); ++i) {
            const Entry& e = of(i).entry;
            if (!e.row || rows[i].identity() != e.row) break;
            if (rows[i].change_stamp() == e.stamp) continue;
            Columns one;
            append_entry(one, rows[i]);
            snapshots_.clear(cols_.snapshot[i]);
            by_snapshot_[cols_.snapshot[i]] = BySnapshot{};
            free_snapshots_.push_back(cols_.snapshot[i]);
            cols_.snapshot[i] = one.snapshot[0];
            cols_.weight[i] = one.weight[0];
            changed = true;
        }
        if (i == rows.size()) same = i;
    }
    if (same != rows.size()) {
        changed = true;
        // Rows that moved (a sync, a task taken out) are found by their node.
        std::unordered_map<const void*, size_t> old_at;
        for (size_t j = 0; j < cols_.size(); ++j)
            if (of(j).entry.row) old_at.try_emplace(of(j).entry.row, j);
        std::vector<bool> taken(cols_.size(), false);
        Columns next;
        next.snapshot.reserve(rows.size());
        next.weight.reserve(rows.size());
        try {
            for (size_t i = 0; i < rows.size(); ++i) {
                const void* id = rows[i].identity();
                size_t j = i;
                if (!(j < cols_.size() && of(j).entry.row == id)) {
                    const auto it = id ? old_at.find(id) : old_at.end();
                    j = it == old_at.end() ? cols_.size() : it->second;
                }
                if (id && j < cols_.size() && !taken[j] && of(j).entry.stamp == rows[i].change_stamp()) {
                    taken[j] = true;
                    next.snapshot.push_back(cols_.snapshot[j]);
                    next.weight.push_back(cols_.weight[j]);
                } else {
                    append_entry(next, rows[i]);
                }
            }
        } catch (...) {
            // The snapshots taken for this attempt go back; the old columns stand.
            std::vector<bool> kept(snapshot_count_, false);
            for (uint32_t id : cols_.snapshot) kept[id] = true;
            for (uint32_t id : next.snapshot)
                if (!kept[id]) {
                    snapshots_.clear(id);
                    free_snapshots_.push_back(id);
                }
            throw;
        }
        for (size_t j = 0; j < cols_.size(); ++j) {
            if (taken[j]) continue;
            snapshots_.clear(cols_.snapshot[j]);
            by_snapshot_[cols_.snapshot[j]] = BySnapshot{};
            free_snapshots_.push_back(cols_.snapshot[j]);
        }
        cols_ = std::move(next);
    }
    if (changed) {
        categories_valid_ = false;
        sorted_ = false;
        listed_stale_ = true;
    }
    synced_list_ = tasks.identity();
    synced_thread_ = std::this_thread::get_id();
    synced_at_ = core::stamps_drawn_on_this_thread();
    synced_ = true;
}

// ---------------------------------------------------------------- order

template <class K, class KeyOf, class SortedOf>
bool TaskIndex::order_by(const KeyOf& key_of, const SortedOf& sorted_of, std::vector<K>& keys, bool same_view) {
    const size_t n = cols_.size();
    keys.resize(n);
    // One pass: each task's key, against its key at the last sort. The tasks whose key stands
    // were in order after that sort; only the others need placing, and a merge of the two by
    // (key, position) is the stable sort of all. The kept ones are checked, so a list that
    // someone else reordered is still sorted right.
    kept_.clear();
    moved_.clear();
    bool has_nan = false, in_order = true;
    for (size_t i = 0; i < n; ++i) {
        const K k = key_of(i);
        keys[i] = k;
        has_nan |= std::isnan(k);
        const auto u = static_cast<uint32_t>(i);
        K& sorted = sorted_of(i);
        if (same_view && k != sorted) {
            moved_.push_back(u);
        } else {
            if (!kept_.empty() && keys[kept_.back()] < k) in_order = false;
            kept_.push_back(u);
        }
        sorted = k;
    }
    // Every key as at the last sort, and still in order: the stable sort leaves them be.
    if (moved_.empty() && in_order && !has_nan) return false;

    order_.resize(n);
    auto higher = [&keys](uint32_t a, uint32_t b) { return keys[a] > keys[b] || (keys[a] == keys[b] && a < b); };
    if (has_nan) {
        // No order to merge by: the plain stable sort, as the list was always sorted.
        std::iota(order_.begin(), order_.end(), 0u);
        std::stable_sort(order_.begin(), order_.end(), [&keys](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
    } else if (!in_order) {
        std::iota(order_.begin(), order_.end(), 0u);
        std::sort(order_.begin(), order_.end(), higher);
    } else {
        std::sort(moved_.begin(), moved_.end(), higher);
        std::merge(kept_.begin(), kept_.end(), moved_.begin(), moved_.end(), order_.begin(), higher);
    }
    for (size_t k = 0; k < n; ++k)
        if (order_[k] != k) return true;
    return false;
}

void TaskIndex::reorder(core::Value& tasks, const std::vector<uint32_t>& order) {
    permute_vector(tasks.items(), order, scratch_rows_);
    permute_vector(cols_.snapshot, order, scratch_snapshots_);
    permute_vector(cols_.weight, order, scratch_weights_);
    listed_stale_ = true;
    // The reordering is this index's own: the rows and their entries moved together.
    synced_at_ = core::stamps_drawn_on_this_thread();
}

void TaskIndex::sort(core::Value& tasks, bool archive_view, const wxDateTime& today) {
    sync(tasks);
    const int32_t day = day_of(today);
    if (sorted_ && sorted_archive_ == archive_view && (archive_view || sorted_day_ == day)) return;
    // Each entry keeps its key of the last sort (a new one has none), so after changes too the
    // last sort's keys tell which tasks moved.
    const bool same_view = ever_sorted_ && sorted_archive_ == archive_view;
    bool moved;
    if (archive_view) {
        moved = order_by([this](size_t i) { return of(i).entry.updated; },
                         [this](size_t i) -> long double& { return of(i).sorted_updated; }, updated_keys_, same_view);
    } else {
        const core::List& rows = std::as_const(tasks).items();
        const int64_t midnight = core::civil_seconds(core::civil_of(today.GetDateOnly()));
        auto weight_of = [&](size_t i) {
            Weight& w = cols_.weight[i];
            if (w.day != day) {
                // rate_task reads the day only through "planned to start after today's
                // midnight": a new day changes a weight only where that answer changes.
                const char after = w.plan_start != kNoPlanStart && w.plan_start > midnight;
                if (w.day == kNoDay || after != w.planned_after) w.weight = core::rate_task(rows[i], today).to_double();
                w.planned_after = after;
                w.day = day;
            }
            return w.weight;
        };
        moved = order_by(weight_of, [this](size_t i) -> double& { return cols_.weight[i].sorted; }, weight_keys_,
                         same_view);
    }
    sorted_ = ever_sorted_ = true;
    sorted_archive_ = archive_view;
    sorted_day_ = day;
    if (moved) reorder(tasks, order_);
}

// ---------------------------------------------------------------- rows and categories

std::shared_ptr<const ListedRows> TaskIndex::listed(const core::Value& tasks, const RowOptions& opt) {
    sync(tasks);
    if (generation_ == 0 || opt.archive_view != generation_archive_ || opt.filter != generation_filter_) {
        ++generation_;
        generation_archive_ = opt.archive_view;
        generation_filter_ = opt.filter;
    }
    // The rows read the day only through today's date.
    auto same_options = [&](const RowOptions& a) {
        return a.archive_view == opt.archive_view && a.filter == opt.filter &&
               a.show_action_last_line == opt.show_action_last_line && a.count_down_limit == opt.count_down_limit &&
               a.compact == opt.compact && a.today.year == opt.today.year && a.today.month == opt.today.month &&
               a.today.day == opt.today.day;
    };
    if (!listed_stale_ && last_listed_ && same_options(last_listed_->options_)) return last_listed_;

    auto out = std::make_shared<ListedRows>();
    out->chunks_ = snapshots_.share();
    out->options_ = opt;
    const size_t n = cols_.size();
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        BySnapshot& b = of(i);
        if (b.listed_generation != generation_) {
            b.listed = is_listed(snapshots_.at(cols_.snapshot[i]).view(), opt);
            b.listed_generation = generation_;
        }
        count += b.listed != 0;
    }
    if (count == n) {
        out->snapshots_ = cols_.snapshot;
    } else {
        out->snapshots_.reserve(count);
        out->positions_.reserve(count);
        for (size_t i = 0; i < n; ++i) {
            if (!of(i).listed) continue;
            out->snapshots_.push_back(cols_.snapshot[i]);
            out->positions_.push_back(static_cast<long>(i));
        }
    }
    last_listed_ = out;
    listed_stale_ = false;
    return out;
}

const std::vector<std::string>& TaskIndex::categories(const core::Value& tasks) {
    sync(tasks);
    if (categories_valid_) return categories_;
    std::vector<bool> used(category_names_.size(), false);
    for (size_t i = 0; i < cols_.size(); ++i) {
        const Entry& e = of(i).entry;
        if (!e.deleted && e.category >= 0) used[static_cast<size_t>(e.category)] = true;
    }
    categories_.clear();
    for (size_t c = 0; c < used.size(); ++c)
        if (used[c]) categories_.push_back(category_names_[c]);
    // Byte order of UTF-8 is code-point order.
    std::sort(categories_.begin(), categories_.end());
    categories_valid_ = true;
    return categories_;
}

}  // namespace tasklist
