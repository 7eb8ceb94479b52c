// Building the range tree's error bounds and boxes, and the threaded walk that selects chords.
#include "render/lines/LineHierarchy.h"

#include "base/ThreadShares.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
double distanceToSegment(const double* p, const double* a, const double* b) {
    const double abx = b[0] - a[0], aby = b[1] - a[1], abz = b[2] - a[2];
    const double apx = p[0] - a[0], apy = p[1] - a[1], apz = p[2] - a[2];
    const double abab = abx * abx + aby * aby + abz * abz;
    const double apab = apx * abx + apy * aby + apz * abz;
    const double t = apab <= 0 || !(abab > 0) ? 0.0 : apab >= abab ? 1.0 : apab / abab;
    const double dx = apx - t * abx, dy = apy - t * aby, dz = apz - t * abz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The float at or above e >= 0 (its rounding off is below 2^-24 of it), so
// that a stored bound never falls short.
float roundedUp(double e) { return static_cast<float>(e * (1 + 0x1p-22)); }

// Least and greatest of row . (x, y, z, 1) over a box given by its centre and
// half sizes.
struct Span {
    double low, high;
};
Span spanOf(const double row[4], const double centre[3], const double half[3]) {
    const double middle = row[0] * centre[0] + row[1] * centre[1] + row[2] * centre[2] + row[3];
    const double spread =
        std::abs(row[0]) * half[0] + std::abs(row[1]) * half[1] + std::abs(row[2]) * half[2];
    return {middle - spread, middle + spread};
}

// A chord from vertex `first` to `last`, going on from the open run or else
// opening one.
void appendChord(LineHierarchy::Selection& out, bool& open, std::size_t first, std::size_t last) {
    if (!open) {
        out.runStarts.push_back(out.vertices.size());
        out.vertices.push_back(static_cast<std::uint32_t>(first));
        open = true;
    }
    out.vertices.push_back(static_cast<std::uint32_t>(last));
}
}  // namespace

void LineHierarchy::Selection::clear() {
    vertices.clear();
    runStarts.clear();
    whole.clear();
}

std::size_t LineHierarchy::end(int level, std::size_t k) const {
    return std::min((k + 1) << level, segments_);
}

// A range's bound is its larger half's plus how far its middle vertex lies
// from its chord: the halves' chords lie that close to it.
void LineHierarchy::computeError(const std::vector<double>& xyz, int level, std::size_t k) {
    const std::size_t middle = begin(level, k) + (std::size_t{1} << (level - 1));
    const float left = error(level - 1, 2 * k);
    float& bound = errors_[static_cast<std::size_t>(level - 1)][k];
    if (middle >= segments_) {
        bound = left;
        return;
    }
    const double off = distanceToSegment(&xyz[3 * middle], &xyz[3 * begin(level, k)], &xyz[3 * end(level, k)]);
    bound = roundedUp(std::max(left, error(level - 1, 2 * k + 1)) + off);
}

void LineHierarchy::computeBox(const std::vector<double>& xyz, int level, std::size_t k) {
    Box& box = boxes_[static_cast<std::size_t>(level - boxLevel_)][k];
    if (level == boxLevel_) {
        const std::size_t first = begin(level, k), last = end(level, k);
        for (int a = 0; a < 3; ++a) {
            double low = xyz[3 * first + a], high = low;
            for (std::size_t i = first + 1; i <= last; ++i) {
                low = std::min(low, xyz[3 * i + a]);
                high = std::max(high, xyz[3 * i + a]);
            }
            box.low[a] = low;
            box.high[a] = high;
        }
        return;
    }
    const std::vector<Box>& below = boxes_[static_cast<std::size_t>(level - 1 - boxLevel_)];
    box = below[2 * k];
    if (2 * k + 1 == below.size()) return;
    for (int a = 0; a < 3; ++a) {
        box.low[a] = std::min(box.low[a], below[2 * k + 1].low[a]);
        box.high[a] = std::max(box.high[a], below[2 * k + 1].high[a]);
    }
}

// The ranges of levels 0 to `top` within ranges [first, end) of level `top`.
void LineHierarchy::buildShare(const std::vector<double>& xyz, int top, std::size_t first, std::size_t end) {
    for (int level = 0; level <= top; ++level) {
        const std::size_t from = first << (top - level), to = std::min(end << (top - level), rangeCount(level));
        if (level >= 1)
            for (std::size_t k = from; k < to; ++k) computeError(xyz, level, k);
        if (level >= boxLevel_)
            for (std::size_t k = from; k < to; ++k) computeBox(xyz, level, k);
    }
}

// A long strip's lower levels are shared out among a few threads, in whole
// ranges of level kShareLevel; the levels above take few ranges.
void LineHierarchy::build(const std::vector<double>& xyz) {
    const std::size_t n = xyz.size() / 3;
    segments_ = n > 0 ? n - 1 : 0;
    levels_ = 0;
    while ((std::size_t{1} << levels_) < segments_) ++levels_;
    boxLevel_ = std::min(kBoxLevel, levels_);
    errors_.resize(static_cast<std::size_t>(levels_));
    boxes_.resize(static_cast<std::size_t>(levels_ - boxLevel_ + 1));
    for (int level = 1; level <= levels_; ++level) errors_[static_cast<std::size_t>(level - 1)].resize(rangeCount(level));
    for (int level = boxLevel_; level <= levels_; ++level) boxes_[static_cast<std::size_t>(level - boxLevel_)].resize(rangeCount(level));
    work_.lastSelected = segments_ + 1;
    if (segments_ == 0) return;

    const int top = std::min(kShareLevel, levels_);
    const std::size_t shares = rangeCount(top);
    const std::size_t threads = std::min<std::size_t>({shares, usableCores(), kMostThreads});
    runShares(threads, [&](std::size_t t) { buildShare(xyz, top, shares * t / threads, shares * (t + 1) / threads); });
    for (int level = top + 1; level <= levels_; ++level) {
        for (std::size_t k = 0; k < rangeCount(level); ++k) computeError(xyz, level, k);
        if (level >= boxLevel_)
            for (std::size_t k = 0; k < rangeCount(level); ++k) computeBox(xyz, level, k);
    }
}

// One selection: the view's rows in clip space and where the walk stands.
class LineHierarchy::Walk {
public:
    // With `tokens`, the walk stops at the ranges of `shareLevel`, and puts
    // down what it takes above them, and those ranges, as tokens instead.
    Walk(const LineHierarchy& line, const WindowMatrix& view, double pixels, Selection& out,
         std::vector<Token>* tokens = nullptr, int shareLevel = -1)
        : line_(line), pixels_(pixels), out_(out), tokens_(tokens), shareLevel_(shareLevel) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) rows_[r][c] = view.m[c * 4 + r];
        width_ = view.viewport[2];
        height_ = view.viewport[3];
        marginX_ = width_ > 0 ? 2 * kOutsideMarginPixels / width_ : 0;
        marginY_ = height_ > 0 ? 2 * kOutsideMarginPixels / height_ : 0;
        for (int r = 0; r < 4; ++r)
            gradients_[r] = std::sqrt(rows_[r][0] * rows_[r][0] + rows_[r][1] * rows_[r][1] + rows_[r][2] * rows_[r][2]);
    }

    // tolerance: the chord's largest allowed distance in units, or < 0 for
    // one still to be found from the range's box.
    void visit(int level, std::size_t k, double tolerance) {
        if (tokens_ && level == shareLevel_) {
            tokens_->push_back({Token::Kind::Range, k, 0, tolerance});
            return;
        }
        const std::size_t first = line_.begin(level, k), last = line_.end(level, k);
        if (level >= line_.boxLevel_) {
            double unitPixels = 0;
            switch (place(line_.boxes_[static_cast<std::size_t>(level - line_.boxLevel_)][k], unitPixels)) {
            case Place::Outside:
                act(false);
                open_ = false;
                if (tokens_) tokens_->push_back({Token::Kind::Break, 0, 0, 0});
                return;
            case Place::Across:
                if (level == line_.boxLevel_) return whole(first, last);
                tolerance = -1;
                break;
            case Place::Beyond:
                tolerance = unitPixels > 0 ? pixels_ / unitPixels : INFINITY;
                break;
            }
        }
        if (tolerance >= 0 && line_.error(level, k) <= tolerance) return chord(first, last);
        visit(level - 1, 2 * k, tolerance);
        if (line_.hasRange(level - 1, 2 * k + 1)) visit(level - 1, 2 * k + 1, tolerance);
    }

    // Whether the walk ends in a run of chords still open, and whether the
    // first thing it took was a chord.
    bool open() const { return open_; }
    bool startedWithChord() const { return startedWithChord_; }

private:
    enum class Place { Outside, Beyond, Across };

    // Outside: wholly beyond one side of the view (by a margin), before its
    // near or beyond its far plane. Beyond: wholly beyond the near plane,
    // with the most window pixels a unit spans there. Across: neither.
    Place place(const Box& box, double& unitPixels) const {
        double centre[3], half[3];
        for (int a = 0; a < 3; ++a) {
            centre[a] = 0.5 * (box.low[a] + box.high[a]);
            half[a] = 0.5 * (box.high[a] - box.low[a]);
        }
        auto span = [&](int r, double wShare) {
            double row[4];
            for (int c = 0; c < 4; ++c) row[c] = rows_[r][c] + wShare * rows_[3][c];
            return spanOf(row, centre, half);
        };
        if (span(0, -1 - marginX_).low > 0 || span(0, 1 + marginX_).high < 0 ||
            span(1, -1 - marginY_).low > 0 || span(1, 1 + marginY_).high < 0 ||
            span(2, 1).high < 0 || span(2, -1).low > 0)
            return Place::Outside;
        const Span w = span(3, 0);
        if (!(span(2, 1).low > 0 && w.low > 0)) return Place::Across;
        const Span x = span(0, 0), y = span(1, 0);
        const double farX = std::max(std::abs(x.low), std::abs(x.high));
        const double farY = std::max(std::abs(y.low), std::abs(y.high));
        // |d(x/w)| <= (|dx| + |x / w| |dw|) / w
        const double perX = 0.5 * width_ * (gradients_[0] + farX / w.low * gradients_[3]) / w.low;
        const double perY = 0.5 * height_ * (gradients_[1] + farY / w.low * gradients_[3]) / w.low;
        unitPixels = std::sqrt(perX * perX + perY * perY);
        return Place::Beyond;
    }

    // The first thing the walk takes: a chord, or else a break or a whole range.
    void act(bool isChord) {
        if (!acted_) startedWithChord_ = isChord;
        acted_ = true;
    }

    void chord(std::size_t first, std::size_t last) {
        act(true);
        if (tokens_) {
            tokens_->push_back({Token::Kind::Chord, first, last, 0});
            return;
        }
        appendChord(out_, open_, first, last);
    }

    void whole(std::size_t first, std::size_t last) {
        act(false);
        open_ = false;
        out_.whole.insert(out_.whole.end(), {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
    }

    const LineHierarchy& line_;
    const double pixels_;
    Selection& out_;
    double rows_[4][4];
    double gradients_[4];  // length of each row's x, y, z part
    double width_ = 0, height_ = 0, marginX_ = 0, marginY_ = 0;
    std::vector<Token>* tokens_;
    const int shareLevel_;
    bool open_ = false, acted_ = false, startedWithChord_ = false;
};

// A long line's walk is shared out when the last one took many chords (a
// few threads cost more than a short walk): one walk takes the levels above
// the share level into tokens, a few threads walk each range of the share
// level it reaches on its own, and the tokens are played back in order with
// those parts put in their places, a part's first chord joined to the run
// before it where one walk would have joined it.
void LineHierarchy::select(const WindowMatrix& view, double pixels, Selection& selection,
                           std::size_t mostThreads) const {
    selection.clear();
    if (segments_ == 0) return;
    const int shareLevel = levels_ - kShareDepth;
    const bool large = work_.lastSelected >= (std::size_t{1} << kShareLevel) && shareLevel > boxLevel_;
    // The cores are asked only then: that is a system call, and a moving view selects on every draw.
    const std::size_t threads = large ? std::min(usableCores(), mostThreads) : 1;
    if (threads < 2) {
        Walk(*this, view, pixels, selection).visit(levels_, 0, -1);
        work_.lastSelected = selection.vertices.size();
        return;
    }
    std::vector<Token>& tokens = work_.tokens;
    tokens.clear();
    Walk(*this, view, pixels, selection, &tokens, shareLevel).visit(levels_, 0, -1);
    std::vector<const Token*> ranges;
    for (const Token& token : tokens)
        if (token.kind == Token::Kind::Range) ranges.push_back(&token);
    std::vector<Part>& parts = work_.parts;
    parts.resize(ranges.size());
    const std::size_t shares = std::min(threads, ranges.size());
    runShares(shares, [&](std::size_t t) {
        for (std::size_t r = ranges.size() * t / shares; r < ranges.size() * (t + 1) / shares; ++r) {
            Part& part = parts[r];
            part.selection.clear();
            Walk walk(*this, view, pixels, part.selection);
            walk.visit(shareLevel, ranges[r]->first, ranges[r]->tolerance);
            part.startsWithChord = walk.startedWithChord();
            part.endsOpen = walk.open();
        }
    });
    playBack(tokens, parts, selection);
    work_.lastSelected = selection.vertices.size();
}

void LineHierarchy::playBack(const std::vector<Token>& tokens, const std::vector<Part>& parts, Selection& out) {
    bool open = false;
    std::size_t next = 0;
    for (const Token& token : tokens) {
        switch (token.kind) {
        case Token::Kind::Chord:
            appendChord(out, open, token.first, token.last);
            break;
        case Token::Kind::Break:
            open = false;
            break;
        case Token::Kind::Range: {
            const Selection& part = parts[next].selection;
            // The part's first vertex is the last one here when its first chord goes on from it.
            const std::size_t skip = open && parts[next].startsWithChord ? 1 : 0;
            const std::size_t base = out.vertices.size() - skip;
            for (std::size_t r = skip; r < part.runStarts.size(); ++r) out.runStarts.push_back(part.runStarts[r] + base);
            out.vertices.insert(out.vertices.end(), part.vertices.begin() + static_cast<std::ptrdiff_t>(skip),
                                part.vertices.end());
            out.whole.insert(out.whole.end(), part.whole.begin(), part.whole.end());
            open = parts[next].endsOpen;
            ++next;
            break;
        }
        }
    }
}

}  // namespace kestrune
