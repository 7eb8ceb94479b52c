// DrawingStore: what the drawing keeps between draws about a few core objects, by their ids.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kestrune {

// What the drawing keeps between draws about each of a few objects of the
// core (a figure's root path, a path's segment lines), found by the object's
// InstanceId: made empty for an object first drawn, and forgotten for the
// object drawn longest ago when more are drawn. One store per thread that
// draws: the caller holds it thread_local.
template <class Kept, std::size_t Objects = 4>
class DrawingStore {
public:
    Kept& of(std::uint64_t id) {
        ++uses_;
        Slot* slot = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.id == id; });
        if (slot == slots_.end()) {
            slot = std::min_element(slots_.begin(), slots_.end(),
                                    [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
            *slot = {id, 0, std::make_unique<Kept>()};
        }
        slot->lastUse = uses_;
        return *slot->kept;
    }

private:
    struct Slot {
        std::uint64_t id = 0;  // no InstanceId is 0
        std::uint64_t lastUse = 0;
        std::unique_ptr<Kept> kept;
    };
    std::array<Slot, Objects> slots_;
    std::uint64_t uses_ = 0;
};

}  // namespace kestrune
