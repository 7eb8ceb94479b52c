// KeyTable: an open-addressing map from 64-bit keys to vertex indices, emptied in constant time.
#pragma once

#include <cstdint>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune {

// Two 32-bit values (cell or pixel coordinates, vertex indices) as one key.
inline std::uint64_t packKey(std::int64_t a, std::int64_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// A map from 64-bit keys to vertex indices, open addressing with linear
// probing, that grows with what it holds and is emptied in constant time,
// so that one table serves reduction after reduction: the line reduction
// puts every vertex it looks at through a few of these, and the keys they
// hold (a view's cells and steps) are few beside the vertices.
class KeyTable {
public:
    KeyTable() { slots_.resize(kFirstCapacity); }

    void clear() {
        size_ = 0;
        if (++generation_ == 0) {  // the stamps wrapped: start them again
            slots_.assign(slots_.size(), Slot{});
            generation_ = 1;
        }
    }
    // The index stored under key, after storing `index` there if there was none.
    std::uint32_t emplace(std::uint64_t key, std::uint32_t index, bool& inserted) {
        if (2 * (size_ + 1) > slots_.size()) grow();
        for (std::size_t i = hash(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.generation != generation_) {
                slot = {key, index, generation_};
                ++size_;
                inserted = true;
                return index;
            }
            if (slot.key == key) {
                inserted = false;
                return slot.index;
            }
        }
    }
    bool insert(std::uint64_t key) {
        bool inserted = false;
        emplace(key, 0, inserted);
        return inserted;
    }
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t kFirstCapacity = 1024;
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };
    std::size_t hash(std::uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old(2 * slots_.size());
        old.swap(slots_);
        const std::uint32_t generation = generation_;
        generation_ = 1;
        size_ = 0;
        bool inserted = false;
        for (const Slot& slot : old)
            if (slot.generation == generation) emplace(slot.key, slot.index, inserted);
    }

    std::vector<Slot> slots_;
    std::uint32_t generation_ = 1;
    std::size_t size_ = 0;
};

}  // namespace kestrune
