// makeWanderingRoot(): a bare root walking a slow wandering path, for the path benchmarks.
#pragma once

#include "motion/BVHFigure.h"

#include <cmath>
#include <memory>

namespace kestrune {

// frames frames of a root alone at 120 frames a second; with turns, its
// rotation samples sway and turn slowly too.
inline void makeWanderingRoot(BVHFigure& figure, int frames, bool withTurns) {
    figure.root = std::make_unique<BVHNode>();
    DataContainer& data = figure.root->data;
    data.hasPositions = true;
    data.hasRotations = withTurns;
    data.numFrames = frames;
    for (int f = 0; f < frames; ++f) {
        data.positions.emplace_back(300 * std::sin(f / 9000.0), 90 + 2 * std::sin(f / 60.0), 0.05 * f);
        if (withTurns) data.rotations.emplace_back(5 * std::sin(f / 50.0), 30 * std::sin(f / 4000.0), 0);
    }
    figure.numFrames = frames;
    figure.frameTime = 1.0 / 120;
    figure.resizeTracks(frames);
}

}  // namespace kestrune
