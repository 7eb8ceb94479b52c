// writeGlbFile(): exports the figure as drawn (or a range of its frames) to a binary glTF file, with its name and timing checks.
#pragma once

#include <string>

namespace kestrune {

class BVHFigure;

// Writes the figure as it is drawn (path edits included) to a binary glTF
// file, lengths times scale. The file is replaced only once the new one is
// complete. Returns 0, 18 when the file cannot be written or 19 when no motion
// is loaded, with the reports the BVH writer prints for the same causes.
int writeGlbFile(const BVHFigure& figure, const std::string& name, double scale = 1.0);

// The same with only frames first to last (both included) in the animation,
// from time 0; 15 when the range is not within the clip.
int writeGlbFrameRange(const BVHFigure& figure, const std::string& name, int first, int last);

// Whether the clip's frame time can time a glTF animation (a positive finite
// number); when not, frames are written 1/30 s apart.
bool hasUsableFrameTime(const BVHFigure& figure);

// Whether a file name ends in ".glb", in any letter case.
bool hasGlbExtension(const std::string& name);

}  // namespace kestrune
