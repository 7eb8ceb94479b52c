// ChordCells: cuts a view's chords by window cells into few lines, on threads for long selections.
#pragma once

#include "render/lines/KeyTable.h"
#include "render/lines/LineHierarchy.h"
#include "render/lines/PixelSet.h"
#include "render/lines/WindowMatrix.h"

#include <cstdint>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune {

// The chords a LineHierarchy picked for a view, cut by square cells of the
// window: each cell they pass through is drawn through one of its vertices
// (the first to land there), and each step from one cell to another is
// drawn once, as a line between the two cells' vertices; a run of chords
// within one cell is drawn as one line. A long selection is cut by a few
// threads, each taking a stretch of the chords with tables of its own, and
// their steps are joined in the order of the chords, so that the lines are
// the same, in the same order, as one thread makes them.
class ChordCells {
public:
    enum class Outcome {
        Cut,         // the lines are in `lines`
        Whole,       // at least `wholePixels` pixels lie under the chords
        Unprojected  // a vertex lands nowhere in the window
    };
    explicit ChordCells(std::size_t mostThreads = kMostThreads) : mostThreads_(mostThreads) {}

    // xyz: the strip's vertices; lines: pairs of line ends, indices of them.
    Outcome cut(const double* xyz, const LineHierarchy::Selection& selection, const WindowMatrix& view,
                double cellsPerPixel, double wholePixels, std::vector<std::uint32_t>& lines);

    // Selections of at least this many chords' vertices are cut by threads.
    static constexpr std::size_t kShareVertices = std::size_t{1} << 14;
    static constexpr std::size_t kMostThreads = 8;

private:
    // A step between the cells entered at two positions of the selection,
    // or a run within one cell from one position to another.
    struct Item {
        std::uint32_t from, to;
        bool run;
    };
    struct Share {
        std::size_t begin = 0, end = 0;
        KeyTable entries, steps;
        std::vector<std::uint32_t> entered;           // positions where the share entered a cell first
        std::vector<std::uint64_t> nearSteps;  // of each of these cells, see firstStep()
        std::vector<Item> items;
        bool unprojected = false;
    };

    void project(Share& share, const double* xyz, const std::vector<std::uint32_t>& chosen, const WindowMatrix& view,
                 double cellsPerPixel);
    bool coversPixels(double pixels, const int viewport[4]);
    void findSteps(Share& share, const LineHierarchy::Selection& selection);
    std::size_t entryOf(std::size_t position, const std::vector<std::size_t>& runStarts) const;
    bool firstStep(Share& share, std::uint32_t a, std::uint32_t b);
    static constexpr std::int64_t kNear = 3;  // cells about a cell whose steps are kept as bits
    void join(const std::vector<std::uint32_t>& chosen, std::vector<std::uint32_t>& lines);

    std::vector<std::uint64_t> cells_, pixels_;  // of each chosen vertex
    std::vector<std::uint32_t> drawnThrough_;  // at each position a share entered a cell first: the cell's vertex
    std::vector<bool> steplessRuns_;
    std::vector<Share> shares_;
    PixelSet pixelSet_;
    KeyTable cellVertex_, steps_;  // of all shares, when there are several
    std::size_t mostThreads_;
};

}  // namespace kestrune
