#include "core/pickle_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/pickle_internal.h"

namespace core::pickle::detail {
namespace {

// tasks.t is a list of flat rows as CPython's pickler writes it: the list, then batches of rows,
// each row a list of texts and numbers, repeated objects fetched from the memo. A quick scan over
// the opcodes finds where each row starts and the memo index it starts with; the rows are then
// built on several threads, a fetch of an object an earlier piece made is filled in once all are
// done. Anything outside that shape (or a limit reached, or any failure) leaves the bytes to the
// plain decoder, which then gives exactly what it always gave.

struct RowStart {
    size_t at;      // offset of the row's EMPTY_LIST
    uint64_t memo;  // the memo index its MEMOIZE takes
};

class RowsScan {
public:
    RowsScan(const uint8_t* begin, const uint8_t* end) : b_(begin), p_(begin), e_(end) {}

    // True when the bytes have the shape above; rows then says where each row starts.
    bool run(const Limits& limits) {
        if (!op(op::PROTO) || !have(1) || *p_++ > kHighestProtocol) return false;
        if (!frames() || !op(op::EMPTY_LIST) || !memoize()) return false;
        values_ = 1;
        for (;;) {
            if (!frames()) return false;
            if (!have(1)) return false;
            if (*p_ == op::STOP) break;
            if (*p_ == op::MARK) {
                if (!appends([this] { return row(); })) return false;
            } else {
                if (!row()) return false;
                if (!frames()) return false;
                if (!op(op::APPEND)) return false;
            }
        }
        return values_ <= limits.max_values && limits.max_depth >= 2;
    }

    std::vector<RowStart> rows;
    uint64_t memo = 0;

private:
    bool have(size_t n) const { return size_t(e_ - p_) >= n; }
    bool op(uint8_t code) {
        if (!have(1) || *p_ != code) return false;
        ++p_;
        return true;
    }
    bool skip(size_t n) {
        if (!have(n)) return false;
        p_ += n;
        return true;
    }
    // Skips FRAME opcodes; false for one that runs past the end, which the decoder refuses.
    bool frames() {
        while (have(1) && *p_ == op::FRAME) {
            if (!have(9) || read_le(p_ + 1, 8) > uint64_t(e_ - p_ - 9)) return false;
            p_ += 9;
        }
        return true;
    }
    // MARK, then what `each` takes, up to APPENDS.
    template <class Each>
    bool appends(Each each) {
        ++p_;
        for (;;) {
            if (!frames()) return false;
            if (have(1) && *p_ == op::APPENDS) {
                ++p_;
                return true;
            }
            if (!each()) return false;
        }
    }
    bool memoize() {
        if (!op(op::MEMOIZE)) return false;
        ++memo;
        return true;
    }
    bool row() {
        rows.push_back({size_t(p_ - b_), memo});
        if (!op(op::EMPTY_LIST)) return false;
        if (!frames() || !memoize()) return false;
        ++values_;
        for (;;) {
            if (!frames()) return false;
            if (!have(1)) return false;
            if (*p_ == op::MARK) {
                if (!appends([this] { return item(); })) return false;
            } else if (starts_item(*p_)) {
                if (!item()) return false;
                if (!frames()) return false;
                if (!op(op::APPEND)) return false;
            } else {
                return true;  // the row ends: what comes belongs to the list of rows
            }
        }
    }
    static bool starts_item(uint8_t c) {
        switch (c) {
            case op::SHORT_BINUNICODE: case op::BINUNICODE: case op::BINUNICODE8: case op::BININT1:
            case op::BININT2: case op::BININT: case op::LONG1: case op::BINFLOAT: case op::NONE:
            case op::NEWTRUE: case op::NEWFALSE: case op::BINGET: case op::LONG_BINGET: return true;
            default: return false;
        }
    }
    bool item() {
        if (!have(1)) return false;
        const uint8_t c = *p_++;
        bool ok = true;
        switch (c) {
            case op::SHORT_BINUNICODE: ok = have(1) && skip(1 + size_t(p_[0])); break;
            case op::BINUNICODE: ok = have(4) && skip(4 + size_t(read_le(p_, 4))); break;
            case op::BINUNICODE8: ok = have(8) && read_le(p_, 8) <= uint64_t(e_ - p_) && skip(8 + size_t(read_le(p_, 8))); break;
            case op::BININT1: ok = skip(1); break;
            case op::BININT2: ok = skip(2); break;
            case op::BININT: ok = skip(4); break;
            case op::LONG1: ok = have(1) && skip(1 + size_t(p_[0])); break;
            case op::BINFLOAT: ok = skip(8); break;
            case op::BINGET: ok = skip(1); break;
            case op::LONG_BINGET: ok = skip(4); break;
            default: break;  // NONE, NEWTRUE, NEWFALSE
        }
        if (!ok) return false;
        ++values_;
        if (!frames()) return false;
        if (have(1) && *p_ == op::MEMOIZE) {
            ++p_;
            ++memo;
        }
        return true;
    }

    const uint8_t* b_;
    const uint8_t* p_;
    const uint8_t* e_;
    size_t values_ = 0;
};

// Builds rows [from, to) of a scan. Memo indices from `base` on are this piece's own; a fetch of
// an earlier one is left as a hole to fill.
class RowsPiece {
public:
    struct Hole {
        size_t row;
        size_t slot;
        uint64_t memo;
    };

    // prefix, when given: a piece made before (from memo index 1 on) whose objects this one may
    // fetch at once rather than leave holes for.
    RowsPiece(const uint8_t* begin, const uint8_t* end, uint64_t base, const RowsPiece* prefix = nullptr)
        : b_(begin), e_(end), base_(base), prefix_(prefix) {}

    bool build(const std::vector<RowStart>& starts, size_t from, size_t to) {
        rows.reserve(to - from);
        for (size_t r = from; r < to; ++r) {
            p_ = b_ + starts[r].at;
            if (memo.size() + base_ != starts[r].memo) return false;
            if (!row()) return false;
        }
        return true;
    }

    std::vector<Value> rows;
    std::vector<Value> memo;  // indices base_ ...
    std::vector<Hole> holes;

private:
    void frames() {
        while (size_t(e_ - p_) >= 9 && *p_ == op::FRAME) p_ += 9;
    }
    // The scan has bounded every read below.
    bool row() {
        ++p_;  // EMPTY_LIST
        frames();
        ++p_;  // MEMOIZE
        List& items = scratch_;  // the row's list is made once, at its size
        items.clear();
        const size_t row_memo = memo.size();
        memo.emplace_back();  // the row itself, once made: a fetch of it inside it is refused below
        for (;;) {
            frames();
            if (*p_ == op::MARK) {
                ++p_;
                for (;;) {
                    frames();
                    if (*p_ == op::APPENDS) {
                        ++p_;
                        break;
                    }
                    if (!item(items)) return false;
                }
            } else if (*p_ == op::APPEND || *p_ == op::APPENDS || *p_ == op::EMPTY_LIST) {
                break;  // the row ends, as the scan found
            } else {
                if (!item(items)) return false;
                frames();
                ++p_;  // APPEND
            }
        }
        Value row = Value::list(List(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())));
        memo[row_memo] = row;
        rows.push_back(std::move(row));
        return true;
    }
    bool item(List& items) {
        const uint8_t c = *p_++;
        Value v;
        switch (c) {
            case op::SHORT_BINUNICODE:
            case op::BINUNICODE:
            case op::BINUNICODE8: {
                const int width = c == op::SHORT_BINUNICODE ? 1 : c == op::BINUNICODE ? 4 : 8;
                const size_t n = size_t(read_le(p_, width));
                p_ += width;
                if (!valid_utf8(p_, n)) return false;
                v = Value(std::string_view(reinterpret_cast<const char*>(p_), n));
                p_ += n;
                break;
            }
            case op::BININT1: v = Value(int64_t(*p_++)); break;
            case op::BININT2: v = Value(int64_t(read_le(p_, 2))); p_ += 2; break;
            case op::BININT: v = Value(int64_t(int32_t(uint32_t(read_le(p_, 4))))); p_ += 4; break;
            case op::LONG1: {
                const size_t n = *p_++;
                if (n <= 8) {
                    uint64_t u = n ? read_le(p_, int(n)) : 0;
                    if (n && n < 8 && (p_[n - 1] & 0x80)) u |= ~uint64_t(0) << (8 * n);
                    v = Value(int64_t(u));
                } else {
                    v = Value(BigInt::from_le_bytes(p_, n));
                }
                p_ += n;
                break;
            }
            case op::BINFLOAT: {
                uint64_t bits = 0;
                for (int i = 0; i < 8; ++i) bits = (bits << 8) | p_[i];
                p_ += 8;
                v = Value(std::bit_cast<double>(bits));
                break;
            }
            case op::NONE: break;
            case op::NEWTRUE: v = Value(true); break;
            case op::NEWFALSE: v = Value(false); break;
            case op::BINGET:
            case op::LONG_BINGET: {
                const uint64_t idx = c == op::BINGET ? *p_ : read_le(p_, 4);
                p_ += c == op::BINGET ? 1 : 4;
                if (idx < base_ && prefix_ && idx >= prefix_->base_ && idx - prefix_->base_ < prefix_->memo.size()) {
                    v = prefix_->memo[size_t(idx - prefix_->base_)];
                    if (v.is_list() || v.is_none()) return false;
                } else if (idx < base_) {
                    holes.push_back({rows.size(), items.size(), idx});
                } else {
                    if (idx - base_ >= memo.size()) return false;  // not made yet: the decoder says so
                    v = memo[size_t(idx - base_)];
                    if (v.is_list() || v.is_none()) return false;  // a row, or the row being made
                }
                break;
            }
            default: return false;
        }
        items.push_back(std::move(v));
        frames();
        if (*p_ == op::MEMOIZE) {
            ++p_;
            if (!holes.empty() && holes.back().row == rows.size() && holes.back().slot == items.size() - 1)
                return false;  // memoizing a hole: leave it to the decoder
            memo.push_back(items.back());
        }
        return true;
    }

    const uint8_t* b_;
    const uint8_t* p_ = nullptr;
    const uint8_t* e_;
    uint64_t base_;
    const RowsPiece* prefix_;
    List scratch_;
};

}  // namespace

std::optional<Value> decode_rows(std::string_view bytes, const Limits& limits) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* e = b + bytes.size();
    RowsScan scan(b, e);
    if (!scan.run(limits)) return std::nullopt;
    const size_t n = scan.rows.size();
    const unsigned threads = std::min<unsigned>(8, std::max(2u, std::thread::hardware_concurrency()));
    const size_t per_piece = std::max<size_t>(1, limits.rows_per_piece);
    // The first rows first, on this thread: the objects later rows fetch most (the empty text,
    // the digits) are memoized there, and the pieces then take them without leaving holes.
    const size_t head = std::min(n, per_piece / 4 + 1);
    const size_t pieces = std::min<size_t>(threads, (n - head) / per_piece);
    if (pieces < 2) return std::nullopt;
    RowsPiece first_rows(b, e, scan.rows[0].memo);
    try {
        if (!first_rows.build(scan.rows, 0, head)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }

    std::vector<RowsPiece> parts;
    std::vector<size_t> first(pieces + 1);
    for (size_t k = 0; k <= pieces; ++k) first[k] = head + (n - head) * k / pieces;
    for (size_t k = 0; k < pieces; ++k) parts.emplace_back(b, e, scan.rows[first[k]].memo, &first_rows);
    std::vector<char> ok(pieces, 0);
    auto work = [&](size_t k) {
        try {
            ok[k] = parts[k].build(scan.rows, first[k], first[k + 1]);
        } catch (const std::exception&) {
            ok[k] = 0;
        }
    };
    std::vector<std::thread> pool;
    try {
        for (size_t k = 1; k < pieces; ++k) pool.emplace_back(work, k);
    } catch (const std::system_error&) {
        for (std::thread& t : pool) t.join();
        return std::nullopt;
    }
    work(0);
    for (std::thread& t : pool) t.join();
    for (char good : ok)
        if (!good) return std::nullopt;

    // The memo of the whole file: the list of rows (index 0), the first rows', then each
    // piece's in turn.
    auto memo_at = [&](uint64_t idx) -> const Value* {
        for (size_t k = pieces; k-- > 0;) {
            const RowsPiece& p = parts[k];
            const uint64_t base = scan.rows[first[k]].memo;
            if (idx >= base) return idx - base < p.memo.size() ? &p.memo[size_t(idx - base)] : nullptr;
        }
        const uint64_t base = scan.rows[0].memo;
        if (idx >= base && idx - base < first_rows.memo.size()) return &first_rows.memo[size_t(idx - base)];
        return nullptr;  // the list of rows itself: rows inside rows
    };
    if (!first_rows.holes.empty()) return std::nullopt;  // a fetch of the list of rows itself
    List all;
    all.reserve(n);
    std::move(first_rows.rows.begin(), first_rows.rows.end(), std::back_inserter(all));
    for (size_t k = 0; k < pieces; ++k) {
        RowsPiece& p = parts[k];
        for (const RowsPiece::Hole& h : p.holes) {
            const Value* v = memo_at(h.memo);
            if (!v || v->is_list()) return std::nullopt;
            p.rows[h.row].items()[h.slot] = *v;
        }
        std::move(p.rows.begin(), p.rows.end(), std::back_inserter(all));
    }
    return Value::list(std::move(all));
}

}  // namespace core::pickle::detail
