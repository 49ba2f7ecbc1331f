// The task list's row map: row number -> position in tasks, as a flat table, or no table at all
// while every row shows the task at its own position. Every fill writes it anew; a tree of ten
// thousand nodes made that a tenth of the refresh.
#pragma once

#include <climits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace tasklist {

class RowMap {
public:
    // The rows of a fill, in order.
    void assign(std::vector<long> positions) {
        positions_ = std::move(positions);
        count_ = positions_.size();
        identity_ = 0;
    }
    // Rows 0 to n - 1, each showing the task at its own position.
    void assign_identity(size_t n) {
        positions_.clear();
        count_ = identity_ = n;
    }
    void clear() {
        positions_.clear();
        count_ = identity_ = 0;
    }
    // The position of a row; throws std::out_of_range for a row with none.
    long at(long row) const {
        if (!contains(row)) throw std::out_of_range("no task for list row " + std::to_string(row));
        return lookup(row);
    }
    // The position of a row, -1 for a row with none.
    long lookup(long row) const {
        if (identity_) return row >= 0 && static_cast<size_t>(row) < identity_ ? row : -1;
        return contains(row) ? positions_[static_cast<size_t>(row)] : -1;
    }
    bool contains(long row) const {
        if (identity_) return row >= 0 && static_cast<size_t>(row) < identity_;
        return row >= 0 && static_cast<size_t>(row) < positions_.size() && positions_[static_cast<size_t>(row)] != kNone;
    }
    size_t count(long row) const { return contains(row) ? 1 : 0; }
    // Maps a row, as std::map's operator[] does.
    long& operator[](long row) {
        if (row < 0) throw std::out_of_range("negative list row");
        if (identity_) {
            positions_.resize(identity_);
            std::iota(positions_.begin(), positions_.end(), 0L);
            identity_ = 0;
        }
        if (static_cast<size_t>(row) >= positions_.size()) positions_.resize(static_cast<size_t>(row) + 1, kNone);
        long& p = positions_[static_cast<size_t>(row)];
        if (p == kNone) {
            p = 0;
            ++count_;
        }
        return p;
    }
    // Rows mapped.
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    static constexpr long kNone = LONG_MIN;  // a row with no entry
    std::vector<long> positions_;
    size_t count_ = 0;
    size_t identity_ = 0;  // while positive, rows below it map to themselves and positions_ is empty
};

}  // namespace tasklist
