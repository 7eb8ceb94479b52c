#pragma once

class BVHFigure;

// The figure's height in a frame: the extent in y of its joints and End Sites
// as they are drawn.
double figureHeightAt(const BVHFigure& figure, int frame);
