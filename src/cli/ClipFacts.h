// ClipFacts: what the info subcommand tells about a clip, as lines or JSON, and a units guess.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kestrune {

class BVHFigure;

// What `info` tells about a loaded clip.
struct ClipFacts {
    int joints = 0;    // ROOT and JOINT nodes
    int endSites = 0;
    int channels = 0;  // values per frame line
    int frames = 0;
    double frameTime = 0.0;
    double duration = 0.0;  // seconds
    double figureHeight = 0.0;  // at frame 0, in file units
    std::string units;          // a guess from the height: "cm", "m", "inches" or "unknown"
    double rootPathLength = 0.0;  // along the root's positions, frame by frame

    explicit ClipFacts(const BVHFigure& figure);

    std::vector<std::string> lines() const;
    nlohmann::json json() const;
};

// The unit a human figure of this height was most likely measured in.
const char* guessUnits(double height);
// Metres in one of those units; 0 for "unknown".
double metresPerUnit(const std::string& units);

}  // namespace kestrune
