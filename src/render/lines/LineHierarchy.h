// LineHierarchy: a strip's vertices as a tree of ranges with error bounds, to select chords for a view.
#pragma once

#include "render/lines/WindowMatrix.h"

#include <cstdint>

#include <cstddef>
#include <vector>

namespace kestrune {

// A line strip's vertices as a binary tree of index ranges, built once per
// strip in one pass: range k of level l runs from vertex k * 2^l to vertex
// (k + 1) * 2^l (or the last), and knows how far its vertices lie at most
// from the chord between its two end vertices. Ranges of 2^kBoxLevel
// segments and more also keep their bounding boxes.
//
// For a view, select() takes the strip as chords of whole ranges, from the
// top of the tree down: a range is taken as its chord once its bound is
// under the given number of pixels at the most pixels a unit can span
// anywhere in its box under the view; a range whose box lies wholly outside
// the view is left out; one whose box reaches to or before the near plane is
// looked at in its parts, and the smallest such parts are taken with every
// vertex. What it costs grows with what it selects, not with the strip.
class LineHierarchy {
public:
    struct Selection {
        // Chained chords: vertices[runStarts[r]] up to the next run's start
        // is a strip of vertices in their order along the line.
        std::vector<std::uint32_t> vertices;
        std::vector<std::size_t> runStarts;
        // First and last vertex of each range to be drawn with all its vertices.
        std::vector<std::uint32_t> whole;
        void clear();
    };

    // x, y, z of each vertex in turn.
    void build(const std::vector<double>& xyz);
    void select(const WindowMatrix& view, double pixels, Selection& selection,
                std::size_t mostThreads = kMostThreads) const;

    static constexpr int kBoxLevel = 5;
    // Strips of more than 2^kShareLevel segments are built by a few threads.
    static constexpr int kShareLevel = 14;
    static constexpr std::size_t kMostThreads = 8;
    // Their selections too, walked in ranges this many levels below the top.
    static constexpr int kShareDepth = 6;
    // How far outside the view a box must lie, in pixels, to be left out.
    static constexpr double kOutsideMarginPixels = 4.0;

private:
    struct Box {
        double low[3], high[3];
    };
    class Walk;
    // What the walk above the share level takes, in order.
    struct Token {
        enum class Kind { Chord, Break, Range } kind;
        std::size_t first, last;  // a chord's ends; a range's index at the share level
        double tolerance;         // a range's
    };
    struct Part {
        Selection selection;
        bool startsWithChord = false, endsOpen = false;
    };
    static void playBack(const std::vector<Token>& tokens, const std::vector<Part>& parts, Selection& out);

    std::size_t begin(int level, std::size_t k) const { return k << level; }
    std::size_t end(int level, std::size_t k) const;
    float error(int level, std::size_t k) const { return level == 0 ? 0.0f : errors_[level - 1][k]; }
    bool hasRange(int level, std::size_t k) const { return begin(level, k) < segments_; }
    std::size_t rangeCount(int level) const { return (segments_ + (std::size_t{1} << level) - 1) >> level; }
    void computeError(const std::vector<double>& xyz, int level, std::size_t k);
    void computeBox(const std::vector<double>& xyz, int level, std::size_t k);
    void buildShare(const std::vector<double>& xyz, int top, std::size_t first, std::size_t end);

    std::size_t segments_ = 0;
    int levels_ = 0;    // the root's level
    int boxLevel_ = 0;  // the lowest level with boxes
    std::vector<std::vector<float>> errors_;  // levels 1 to levels_
    std::vector<std::vector<Box>> boxes_;     // levels boxLevel_ to levels_
    // Kept from one shared selection to the next, so that they are not allocated again.
    mutable struct {
        std::vector<Token> tokens;
        std::vector<Part> parts;
        std::size_t lastSelected = 0;  // vertices, or the line's before its first selection
    } work_;
};

}  // namespace kestrune
