// Projecting the chosen vertices into cells, finding each first step, and joining the shares' lines.
#include "render/lines/ChordCells.h"

#include "base/ThreadShares.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kestrune {

namespace {
std::int64_t firstOf(std::uint64_t key) { return static_cast<std::int32_t>(key >> 32); }
std::int64_t secondOf(std::uint64_t key) { return static_cast<std::int32_t>(key & 0xffffffffu); }

// std::floor for |x| under 2^52, without a call into the library.
std::int64_t floorOf(double x) {
    const auto truncated = static_cast<std::int64_t>(x);
    return truncated - (static_cast<double>(truncated) > x);
}
}  // namespace

ChordCells::Outcome ChordCells::cut(const double* xyz, const LineHierarchy::Selection& selection,
                                    const WindowMatrix& view, double cellsPerPixel, double wholePixels,
                                    std::vector<std::uint32_t>& lines) {
    lines.clear();
    const std::vector<std::uint32_t>& chosen = selection.vertices;
    const std::size_t n = chosen.size();
    cells_.resize(n);
    pixels_.resize(n);
    const std::size_t count =
        n < kShareVertices ? 1 : std::min({n / kShareVertices + 1, usableCores(), std::max<std::size_t>(mostThreads_, 1)});
    shares_.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        shares_[s].begin = n * s / count;
        shares_[s].end = n * (s + 1) / count;
    }
    runShares(count, [&](std::size_t s) { project(shares_[s], xyz, chosen, view, cellsPerPixel); });
    for (const Share& share : shares_)
        if (share.unprojected) return Outcome::Unprojected;
    if (coversPixels(wholePixels, view.viewport)) return Outcome::Whole;

    const std::vector<std::size_t>& starts = selection.runStarts;
    steplessRuns_.assign(starts.size(), false);
    for (std::size_t run = 0; run < starts.size(); ++run) {
        const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(starts[run]);
        const auto end = run + 1 < starts.size() ? cells_.begin() + static_cast<std::ptrdiff_t>(starts[run + 1]) : cells_.end();
        steplessRuns_[run] = std::adjacent_find(first, end, std::not_equal_to<>()) == end;
    }
    runShares(count, [&](std::size_t s) { findSteps(shares_[s], selection); });
    join(chosen, lines);
    return Outcome::Cut;
}

void ChordCells::project(Share& share, const double* xyz, const std::vector<std::uint32_t>& chosen,
                         const WindowMatrix& view, double cellsPerPixel) {
    share.unprojected = false;
    for (std::size_t i = share.begin; i < share.end; ++i) {
        double x, y;
        if (!view.project(&xyz[3 * static_cast<std::size_t>(chosen[i])], x, y) || std::abs(x) > 1e8 ||
            std::abs(y) > 1e8) {
            share.unprojected = true;
            return;
        }
        cells_[i] = packKey(floorOf(x * cellsPerPixel), floorOf(y * cellsPerPixel));
        pixels_[i] = packKey(floorOf(x), floorOf(y));
    }
}

// Whether the chosen vertices land in at least `pixels` pixels; they are not
// counted further.
bool ChordCells::coversPixels(double pixels, const int viewport[4]) {
    pixelSet_.clear(viewport);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // Neighbouring vertices mostly share a pixel: only a new one is looked up.
        if ((i == 0 || pixels_[i] != pixels_[i - 1]) && pixelSet_.insert(firstOf(pixels_[i]), secondOf(pixels_[i])) &&
            static_cast<double>(pixelSet_.size()) >= pixels)
            return true;
    }
    return false;
}

// Where the cell at `position` was entered: the start of its run or the
// first of the positions before it in the same cell.
std::size_t ChordCells::entryOf(std::size_t position, const std::vector<std::size_t>& runStarts) const {
    const std::size_t runStart = *(std::upper_bound(runStarts.begin(), runStarts.end(), position) - 1);
    while (position > runStart && cells_[position] == cells_[position - 1]) --position;
    return position;
}

// The share's steps, each cell known by where the share (or, for the cell it
// starts in, the selection) first entered it.
void ChordCells::findSteps(Share& share, const LineHierarchy::Selection& selection) {
    share.entries.clear();
    share.steps.clear();
    share.items.clear();
    share.entered.clear();
    share.nearSteps.clear();
    if (share.begin == share.end) return;
    const std::vector<std::size_t>& starts = selection.runStarts;
    const std::size_t n = cells_.size();
    std::size_t run = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), share.begin) - starts.begin()) - 1;
    // A cell's entry: its place in `entered` and `nearSteps`.
    auto enter = [&share, this](std::size_t position) {
        bool inserted = false;
        const std::uint32_t entry = share.entries.emplace(cells_[position], static_cast<std::uint32_t>(share.entered.size()), inserted);
        if (inserted) {
            share.entered.push_back(static_cast<std::uint32_t>(position));
            share.nearSteps.push_back(0);
        }
        return entry;
    };
    std::uint32_t previous = 0;
    if (starts[run] != share.begin) previous = enter(entryOf(share.begin - 1, starts));
    for (std::size_t i = share.begin; i < share.end; ++i) {
        if (run + 1 < starts.size() && starts[run + 1] == i) ++run;
        if (i == starts[run]) {
            previous = enter(i);
        } else if (cells_[i] != cells_[i - 1]) {
            const std::uint32_t current = enter(i);
            const std::uint32_t from = share.entered[previous], to = share.entered[current];
            if (firstStep(share, previous, current)) share.items.push_back({from, to, false});
            previous = current;
        }
        const std::size_t runEnd = run + 1 < starts.size() ? starts[run + 1] : n;
        if (i + 1 == runEnd && steplessRuns_[run])
            share.items.push_back({static_cast<std::uint32_t>(starts[run]), static_cast<std::uint32_t>(i), true});
    }
}

// Whether the step between two entered cells is taken for the first time.
// A step to one of the 48 cells about a cell is kept as a bit of the cell it
// leaves towards the upper half of them (the row above, or the cells to the
// right); a longer one in a table.
bool ChordCells::firstStep(Share& share, std::uint32_t a, std::uint32_t b) {
    const std::uint64_t cellA = cells_[share.entered[a]], cellB = cells_[share.entered[b]];
    std::int64_t dx = firstOf(cellB) - firstOf(cellA), dy = secondOf(cellB) - secondOf(cellA);
    if (std::abs(dx) > kNear || std::abs(dy) > kNear) {
        const std::uint32_t from = share.entered[a], to = share.entered[b];
        return share.steps.insert(packKey(std::min(from, to), std::max(from, to)));
    }
    const bool upwards = dy > 0 || (dy == 0 && dx > 0);
    if (!upwards) {
        dx = -dx;
        dy = -dy;
    }
    const std::uint64_t bit = std::uint64_t{1} << (dy * (2 * kNear + 1) + dx - 1);
    std::uint64_t& taken = share.nearSteps[upwards ? a : b];
    const bool first = (taken & bit) == 0;
    taken |= bit;
    return first;
}

// The shares' items in order, as lines between the vertices through which
// their cells are drawn: each cell's first entry in the selection, each step
// once.
void ChordCells::join(const std::vector<std::uint32_t>& chosen, std::vector<std::uint32_t>& lines) {
    if (shares_.size() == 1) {
        for (const Item& item : shares_.front().items) lines.insert(lines.end(), {chosen[item.from], chosen[item.to]});
        return;
    }
    drawnThrough_.resize(cells_.size());
    cellVertex_.clear();
    steps_.clear();
    bool inserted = false;
    for (const Share& share : shares_) {
        for (const std::uint32_t position : share.entered)
            drawnThrough_[position] = cellVertex_.emplace(cells_[position], chosen[position], inserted);
        for (const Item& item : share.items) {
            if (item.run) {
                lines.insert(lines.end(), {chosen[item.from], chosen[item.to]});
                continue;
            }
            const std::uint32_t from = drawnThrough_[item.from], to = drawnThrough_[item.to];
            if (steps_.insert(packKey(std::min(from, to), std::max(from, to)))) lines.insert(lines.end(), {from, to});
        }
    }
}

}  // namespace kestrune
