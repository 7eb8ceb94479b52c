// The floor's arrays of corners, colours and normals, and its one-call draw.
#include "render/FloorDrawing.h"

#include <GL/gl.h>

namespace kestrune {

namespace {
const float kOddTile[4] = {0.0f, 0.5f, 0.1f, 0.7f};
const float kEvenTile[4] = {0.0f, 0.7f, 0.1f, 0.7f};

bool sameTiles(const FloorTiles& a, const FloorTiles& b) {
    return a.startX == b.startX && a.startZ == b.startZ && a.tile == b.tile && a.columns == b.columns &&
           a.rows == b.rows;
}
}  // namespace

// Tile (column, row) from the corner (startX, startZ); its corners in the
// order (x, z), (x, z + tile), (x + tile, z + tile), (x + tile, z).
void FloorDrawing::build(const FloorTiles& tiles) {
    corners_.clear();
    colours_.clear();
    normals_.clear();
    for (int column = 0; column < tiles.columns; ++column) {
        const double x = tiles.startX + tiles.tile * column;
        for (int row = 0; row < tiles.rows; ++row) {
            const double z = tiles.startZ + tiles.tile * row;
            const double corners[4][2] = {{x, z}, {x, z + tiles.tile}, {x + tiles.tile, z + tiles.tile}, {x + tiles.tile, z}};
            const float* colour = (column + row) % 2 ? kOddTile : kEvenTile;
            for (const auto& c : corners) {
                corners_.insert(corners_.end(), {static_cast<float>(c[0]), 0.0f, static_cast<float>(c[1])});
                colours_.insert(colours_.end(), colour, colour + 4);
                normals_.insert(normals_.end(), {0.0f, 1.0f, 0.0f});
            }
        }
    }
    built_ = tiles;
    valid_ = true;
}

void FloorDrawing::draw(const FloorTiles& tiles) {
    if (!valid_ || !sameTiles(tiles, built_)) build(tiles);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners_.data());
    glColorPointer(4, GL_FLOAT, 0, colours_.data());
    glNormalPointer(GL_FLOAT, 0, normals_.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(corners_.size() / 3));
    glPopClientAttrib();
}

}  // namespace kestrune
