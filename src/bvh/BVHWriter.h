#pragma once

// The BVH writer. BVHWriter.cpp holds every writing member of the motion
// model: BVHFigure::writeFile (the whole file, written aside and moved over
// the old one, the root baked as drawn), BVHNode::writeNode and writeFrame,
// DataContainer::writeFrame and DataFormat::writeChannels.

#include "bvh/BVHFigure.h"

// 0 when every joint and every track holds each frame the figure counts;
// else 15, the code writeFile then fails with before writing anything.
int checkFrames(const BVHFigure& figure);
