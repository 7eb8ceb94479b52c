// FloorDrawing: the checkered floor drawn as one batch of quads from arrays kept between draws.
#pragma once

#include "document/SceneLayout.h"

#include <vector>

namespace kestrune {

// The floor's tiles, alternating two translucent greens, each facing up. The
// corners and colours are built when the tiles change and drawn with one
// call, so a large floor costs one batch per draw.
class FloorDrawing {
public:
    void draw(const FloorTiles& tiles);

private:
    void build(const FloorTiles& tiles);

    FloorTiles built_;
    bool valid_ = false;
    std::vector<float> corners_;
    std::vector<float> colours_;
    std::vector<float> normals_;
};

}  // namespace kestrune
