// The BVH writer's entry points, checkFrames(), the test that each joint holds every frame, and writeFrameRange().
#pragma once

// The BVH writer. BVHWriter.cpp holds every writing member of the motion
// model: BVHFigure::writeFile (the whole file, written aside and moved over
// the old one, the root baked as drawn), BVHNode::writeNode and writeFrame,
// DataContainer::writeFrame and DataFormat::writeChannels.

#include "motion/BVHFigure.h"

namespace kestrune {

// 0 when every joint and every track holds each frame the figure counts;
// else 15, the code writeFile then fails with before writing anything.
int checkFrames(const BVHFigure& figure);

// writeFile for a file in a folder that takes no new file: the file is
// rewritten in place once its old text is kept, synced, in the new file
// backup (see AtomicFileWriter::keepBackupIn). An empty backup is writeFile.
int writeFileKeepingBackup(BVHFigure& figure, const std::string& name, const std::string& backup);

// Writes frames first to last (both included) as writeFile writes them, with
// the root as drawn and Frames: their count, leaving the figure as it is.
// 15 when the range is not within the clip.
int writeFrameRange(const BVHFigure& figure, const std::string& name, int first, int last);

}  // namespace kestrune
