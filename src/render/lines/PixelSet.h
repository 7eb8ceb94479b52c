// PixelSet: a counted set of window pixels, a bit per viewport pixel and a table for the rest.
#pragma once

#include "render/lines/KeyTable.h"

#include <cstdint>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune {

// A set of window pixels that knows how many it holds: a bit for each pixel
// of a viewport, so that the pixels inside it, nearly all, are looked up
// without hashing; those outside go into a KeyTable.
class PixelSet {
public:
    void clear(const int viewport[4]) {
        x0_ = viewport[0];
        y0_ = viewport[1];
        width_ = std::max(viewport[2], 0);
        height_ = std::max(viewport[3], 0);
        bits_.assign((static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) + 63) / 64, 0);
        outside_.clear();
        size_ = 0;
    }
    // Whether the pixel was not held before.
    bool insert(std::int64_t x, std::int64_t y) {
        const std::int64_t u = x - x0_, v = y - y0_;
        if (u >= 0 && v >= 0 && u < width_ && v < height_) {
            const std::size_t bit = static_cast<std::size_t>(v * width_ + u);
            std::uint64_t& word = bits_[bit >> 6];
            const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
            if (word & mask) return false;
            word |= mask;
        } else if (!outside_.insert(packKey(x, y))) {
            return false;
        }
        ++size_;
        return true;
    }
    std::size_t size() const { return size_; }

private:
    std::vector<std::uint64_t> bits_;
    KeyTable outside_;
    std::int64_t x0_ = 0, y0_ = 0, width_ = 0, height_ = 0;
    std::size_t size_ = 0;
};

}  // namespace kestrune
