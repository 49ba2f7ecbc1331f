// Pickle writer. It follows CPython's C pickler (Modules/_pickle.c) step by step where the bytes
// depend on it: lazy frame opening, the frame test at the start of every save(), the bypass of
// frames for large texts, memo indices counted in order of writing.
#include "core/pickle.h"


#include <bit>
#include <cstdio>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unordered_map>
#include <vector>

#include "core/pickle_internal.h"

namespace core::pickle {
namespace {

using namespace detail;



constexpr size_t kFrameHeader = 9;
constexpr size_t kFrameTarget = 64 * 1024;  // a frame is closed once its payload reaches this
constexpr size_t kFrameMin = 4;             // a smaller payload stands unframed
constexpr size_t kNoFrame = SIZE_MAX;
constexpr size_t kBatch = 1000;
constexpr int kMaxEncodeDepth = 10000;
constexpr size_t kMaxReserve = size_t(64) << 20;
constexpr size_t kHugeFrom = size_t(4) << 20;

// The empty text and one-character Latin-1 texts are single instances (value.h); a map key that is
// one of them has that identity, as in the reference runtime, so it shares memo entries with equal
// text values. Any other key is a text of its own.
const void* interned_key_identity(const std::string& k) {
    if (k.empty()) return empty_text().identity();
    auto b0 = uint8_t(k[0]);
    bool interned = (k.size() == 1 && b0 < 0x80) ||
                    (k.size() == 2 && (b0 == 0xC2 || b0 == 0xC3) && (uint8_t(k[1]) & 0xC0) == 0x80);
    return interned ? Value(std::string_view(k)).identity() : nullptr;  // no allocation for these
}

// An estimate of the output size and of the count of nodes the memo will hold (those referenced
// more than once), to size the buffer and the memo once. Large containers are sampled, each
// sampled child standing for its share of the rest, so the walk costs little; sharing is not
// followed, so the result may be high, and the reserve is capped. A low estimate only costs the
// buffer a regrowth.
struct SizeEstimate {
    double bytes = 64;
    double memoized = 0;
    size_t budget = size_t(1) << 16;  // nodes visited at most
    static constexpr size_t kSample = 64;

    void walk(const Value& v, int depth, double weight) {
        if (budget == 0 || depth > 64) return;
        --budget;
        switch (v.kind()) {
            case Value::Kind::Str:
                bytes += weight * double(v.as_str().size() + 10);
                if (!v.is_unique()) memoized += weight;
                return;
            case Value::Kind::List:
            case Value::Kind::Tuple: {
                bytes += weight * 8;
                if (!v.is_unique()) memoized += weight;
                const List& items = v.items();
                size_t n = items.size();
                double step = n > kSample ? double(n) / kSample : 1.0;
                for (size_t k = 0; k < std::min(n, kSample); ++k)
                    walk(items[size_t(double(k) * step)], depth + 1, weight * step);
                return;
            }
            case Value::Kind::Dict: {
                bytes += weight * 8;
                if (!v.is_unique()) memoized += weight;
                const auto& entries = v.as_dict().entries();
                size_t n = entries.size();
                double step = n > kSample ? double(n) / kSample : 1.0;
                for (size_t k = 0; k < std::min(n, kSample); ++k) {
                    const auto& [key, x] = entries[size_t(double(k) * step)];
                    bytes += weight * step * double(key.size() + 10);
                    walk(x, depth + 1, weight * step);
                }
                return;
            }
            case Value::Kind::Int: bytes += weight * (v.is_big_int() ? 64 : 10); return;
            default: bytes += weight * 10; return;
        }
    }
};

class Encoder {
public:
    std::string run(const Value& v) {
        SizeEstimate estimate;
        estimate.walk(v, 0, 1.0);
        double bytes = estimate.bytes * 1.05 + estimate.bytes / 4096 + 64;  // margin, frame headers
        out_.reserve(size_t(std::min(bytes, double(kMaxReserve))));
        if (out_.capacity() >= kHugeFrom) {
            // Fresh memory for a large file: huge pages take a few hundred page faults where
            // 4 KiB pages take thousands (half the writing time on a virtual machine). A hint only.
            auto begin = (reinterpret_cast<uintptr_t>(out_.data()) + 4095) & ~uintptr_t(4095);
            auto end = (reinterpret_cast<uintptr_t>(out_.data()) + out_.capacity()) & ~uintptr_t(4095);
            if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        }
        memo_ = PointerMap(size_t(std::min(estimate.memoized, double(size_t(1) << 22))));
        out_.push_back(char(op::PROTO));
        out_.push_back(char(kHighestProtocol));
        framing_ = true;
        save(v, 0);
        put(op::STOP);
        commit_frame();
        return std::move(out_);
    }

private:
    void open_frame_if_needed() {
        if (frame_start_ == kNoFrame && framing_) {
            frame_start_ = out_.size();
            out_.append(kFrameHeader, '\0');
        }
    }

    void put(uint8_t b) {
        open_frame_if_needed();
        out_.push_back(char(b));
    }

    void put(const void* data, size_t n) {
        open_frame_if_needed();
        out_.append(static_cast<const char*>(data), n);
    }

    void commit_frame() {
        if (frame_start_ == kNoFrame) return;
        size_t len = out_.size() - frame_start_ - kFrameHeader;
        if (len >= kFrameMin) {
            char* h = out_.data() + frame_start_;
            h[0] = char(op::FRAME);
            for (int i = 0; i < 8; ++i) h[1 + i] = char(uint8_t(uint64_t(len) >> (8 * i)));
        } else {
            out_.erase(frame_start_, kFrameHeader);
        }
        frame_start_ = kNoFrame;
    }

    // The test CPython makes before the first opcode of every value.
    void opcode_boundary() {
        if (frame_start_ != kNoFrame && out_.size() - frame_start_ - kFrameHeader >= kFrameTarget) commit_frame();
    }

    void memo_put(const void* id) {
        uint32_t index = memo_count_++;
        if (id) memo_.insert(id, index);
        put(op::MEMOIZE);
    }

    void memo_get(uint32_t index) {
        if (index < 256) {
            uint8_t b[2] = {op::BINGET, uint8_t(index)};
            put(b, 2);
        } else {
            uint8_t b[5] = {op::LONG_BINGET, uint8_t(index), uint8_t(index >> 8), uint8_t(index >> 16),
                            uint8_t(index >> 24)};
            put(b, 5);
        }
    }

    void save_int(int64_t x) {
        if (x >= 0 && x <= 0xff) {
            uint8_t b[2] = {op::BININT1, uint8_t(x)};
            put(b, 2);
        } else if (x >= 0 && x <= 0xffff) {
            uint8_t b[3] = {op::BININT2, uint8_t(x), uint8_t(x >> 8)};
            put(b, 3);
        } else if (x >= INT32_MIN && x <= INT32_MAX) {
            auto u = uint32_t(x);
            uint8_t b[5] = {op::BININT, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
            put(b, 5);
        } else {
            uint8_t b[10] = {op::LONG1, 0};
            auto u = uint64_t(x);
            for (int i = 0; i < 8; ++i) b[2 + i] = uint8_t(u >> (8 * i));
            size_t n = 8;  // shortest two's complement that keeps the sign
            while (n > 1 && ((b[1 + n] == 0x00 && !(b[n] & 0x80)) || (b[1 + n] == 0xFF && (b[n] & 0x80)))) --n;
            b[1] = uint8_t(n);
            put(b, 2 + n);
        }
    }

    void save_big(const BigInt& big) {
        std::vector<uint8_t> bytes = big.to_le_bytes();
        size_t n = bytes.size();
        if (n < 256) {
            uint8_t h[2] = {op::LONG1, uint8_t(n)};
            put(h, 2);
        } else {
            uint8_t h[5] = {op::LONG4, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
            put(h, 5);
        }
        put(bytes.data(), n);
    }

    void save_float(double d) {
        uint64_t bits = std::bit_cast<uint64_t>(d);
        uint8_t b[9] = {op::BINFLOAT};
        for (int i = 0; i < 8; ++i) b[1 + i] = uint8_t(bits >> (8 * (7 - i)));
        put(b, 9);
    }

    // The text's opcode, length and bytes; the caller writes MEMOIZE after it.
    void save_text_bytes(const std::string& s) {
        size_t n = s.size();
        uint8_t h[9];
        size_t hn;
        if (n <= 0xff) {
            h[0] = op::SHORT_BINUNICODE;
            h[1] = uint8_t(n);
            hn = 2;
        } else if (n <= 0xffffffffULL) {
            h[0] = op::BINUNICODE;
            for (int i = 0; i < 4; ++i) h[1 + i] = uint8_t(n >> (8 * i));
            hn = 5;
        } else {
            h[0] = op::BINUNICODE8;
            for (int i = 0; i < 8; ++i) h[1 + i] = uint8_t(uint64_t(n) >> (8 * i));
            hn = 9;
        }
        if (n >= kFrameTarget) {
            // Large data stands outside any frame; the next opcode (its MEMOIZE) opens a new one.
            commit_frame();
            framing_ = false;
            put(h, hn);
            put(s.data(), n);
            framing_ = true;
        } else {
            open_frame_if_needed();
            out_.append(reinterpret_cast<const char*>(h), hn);
            out_.append(s);
        }
    }

    void save_key(const std::string& k) {
        opcode_boundary();
        const void* id = interned_key_identity(k);
        if (id)
            if (const uint32_t* index = memo_.find(id)) {
                memo_get(*index);
                return;
            }
        save_text_bytes(k);
        memo_put(id);
    }

    void save(const Value& v, int depth) {
        opcode_boundary();
        const Value::Kind kind = v.kind();
        switch (kind) {
            case Value::Kind::None: put(op::NONE); return;
            case Value::Kind::Bool: put(v.as_bool() ? op::NEWTRUE : op::NEWFALSE); return;
            case Value::Kind::Int:
                if (v.is_big_int())
                    save_big(v.as_big());
                else
                    save_int(v.as_int());
                return;
            case Value::Kind::Float: save_float(v.as_float()); return;
            default: break;
        }
        // A node that only this reference holds cannot come again: it takes a memo index but no
        // entry (most nodes of a file are such, and the memo's lookups are its main cost).
        const void* id = v.is_unique() ? nullptr : v.identity();
        if (id)
            if (const uint32_t* index = memo_.find(id)) {
                memo_get(*index);
                return;
            }
        if (depth > kMaxEncodeDepth) throw std::invalid_argument("pickle: value nested too deeply to encode");
        switch (kind) {
            case Value::Kind::Str:
                save_text_bytes(v.as_str());
                memo_put(id);
                return;
            case Value::Kind::List: save_list(v, id, depth); return;
            case Value::Kind::Tuple: save_tuple(v, id, depth); return;
            case Value::Kind::Dict: save_dict(v, id, depth); return;
            default: return;
        }
    }

    void save_list(const Value& v, const void* id, int depth) {
        put(op::EMPTY_LIST);
        memo_put(id);
        const List& items = v.items();
        size_t n = items.size();
        if (n == 0) return;
        if (n == 1) {
            save(items[0], depth + 1);
            put(op::APPEND);
            return;
        }
        size_t i = 0;
        do {
            put(op::MARK);
            size_t end = std::min(n, i + kBatch);
            for (; i < end; ++i) save(items[i], depth + 1);
            put(op::APPENDS);
        } while (i < n);
    }

    void save_tuple(const Value& v, const void* id, int depth) {
        const List& items = v.items();
        size_t n = items.size();
        if (n == 0) {
            put(op::EMPTY_TUPLE);  // never memoized
            return;
        }
        if (n > 3) put(op::MARK);
        for (const Value& x : items) save(x, depth + 1);
        // A tuple reached again through one of its elements (a cycle through a list or map) is in
        // the memo by now: drop what was pushed and fetch it.
        if (const uint32_t* index = id ? memo_.find(id) : nullptr) {
            if (n > 3) {
                put(op::POP_MARK);
            } else {
                for (size_t i = 0; i < n; ++i) put(op::POP);
            }
            memo_get(*index);
            return;
        }
        static constexpr uint8_t by_len[4] = {op::EMPTY_TUPLE, op::TUPLE1, op::TUPLE2, op::TUPLE3};
        put(n <= 3 ? by_len[n] : op::TUPLE);
        memo_put(id);
    }

    void save_dict(const Value& v, const void* id, int depth) {
        put(op::EMPTY_DICT);
        memo_put(id);
        const auto& entries = v.as_dict().entries();
        size_t n = entries.size();
        if (n == 0) return;
        if (n == 1) {
            save_key(entries[0].first);
            save(entries[0].second, depth + 1);
            put(op::SETITEM);
            return;
        }
        // As CPython: a full batch is always followed by another, so a count that is a multiple
        // of the batch size ends with an empty MARK SETITEMS.
        size_t i = 0, in_batch;
        do {
            put(op::MARK);
            in_batch = 0;
            while (i < n) {
                save_key(entries[i].first);
                save(entries[i].second, depth + 1);
                ++i;
                if (++in_batch == kBatch) break;
            }
            put(op::SETITEMS);
        } while (in_batch == kBatch);
    }

    std::string out_;
    size_t frame_start_ = kNoFrame;
    bool framing_ = false;
    PointerMap memo_;
    uint32_t memo_count_ = 0;
};


}  // namespace

std::string encode(const Value& v) { return Encoder().run(v); }

}  // namespace core::pickle
