// A small clip whose joints below the root carry translation channels, and translation channels added to a joint.
#pragma once

#include "motion/BVHNode.h"

#include <string>

namespace kestrune {

// Below a six-channel root: a Chest with all three translation channels in
// an odd order between its rotations, a Neck that only turns, a Head raised
// 50 units by its Yposition, and a Jaw that only translates. Each such joint
// stands at its OFFSET plus its translation values, in its parent's frame.
inline const std::string kTranslatingJointsClip =
    "HIERARCHY\n"
    "ROOT Hips\n{\n\tOFFSET 1 2 3\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
    "\tJOINT Chest\n\t{\n\t\tOFFSET 0 10 0\n"
    "\t\tCHANNELS 6 Zrotation Yposition Xrotation Zposition Yrotation Xposition\n"
    "\t\tJOINT Neck\n\t\t{\n\t\t\tOFFSET 0 8 1\n\t\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
    "\t\t\tJOINT Head\n\t\t\t{\n\t\t\t\tOFFSET 0 6 0\n\t\t\t\tCHANNELS 4 Yposition Zrotation Xrotation Yrotation\n"
    "\t\t\t\tJOINT Jaw\n\t\t\t\t{\n\t\t\t\t\tOFFSET 0 -1 2\n\t\t\t\t\tCHANNELS 3 Xposition Yposition Zposition\n"
    "\t\t\t\t\tEnd Site\n\t\t\t\t\t{\n\t\t\t\t\t\tOFFSET 0 0 3\n\t\t\t\t\t}\n\t\t\t\t}\n"
    "\t\t\t\tEnd Site\n\t\t\t\t{\n\t\t\t\t\tOFFSET 0 5 0\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n"
    "\tJOINT Leg\n\t{\n\t\tOFFSET 3 -2 0\n\t\tCHANNELS 3 Xrotation Yrotation Zrotation\n"
    "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 -40 0\n\t\t}\n\t}\n"
    "}\n"
    "MOTION\nFrames: 3\nFrame Time: 0.0333333\n"
    "1 90 -2 10 20 30 5 1.5 -20 2 15 -3 10 -5 20 50 -10 5 12 0.5 -1 2 30 -10 5\n"
    "4 91 -1 -30 15 60 -25 -4 40 -6 -70 7 -35 25 -15 50 20 -30 45 -2 3 -1 -20 5 10\n"
    "7 92 0 80 -45 -120 90 12 -60 9 120 -11 60 -40 75 35 -80 60 -90 4 -5 6 10 0 -5\n";

// Gives a joint of at most three channels Xposition, Yposition and Zposition
// channels after its own, with the samples sample(0) to sample(frames - 1).
template <class Sample>
void addTranslationChannels(BVHNode& joint, int frames, Sample sample) {
    DataContainer& data = joint.data;
    for (const char* name : {"Xposition", "Yposition", "Zposition"}) data.format.readChannel(data.format.numChannels++, name);
    data.hasPositions = true;
    data.positions.clear();
    for (int k = 0; k < frames; ++k) data.positions.push_back(sample(k));
}

}  // namespace kestrune
