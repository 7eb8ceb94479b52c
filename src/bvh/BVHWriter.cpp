#include "bvh/BVHFigure.h"

#include <ostream>

int BVHFigure::writeFile(std::string sFileName) {
    (void)sFileName;
    return 19;
}

int BVHFigure::writeFile() { return writeFile(fileName); }

int BVHNode::writeNode(std::ostream&, int, bool) const { return 0; }
int BVHNode::writeFrame(std::ostream&, int) const { return 0; }
int DataContainer::writeFrame(std::ostream&, int) const { return 0; }
void DataFormat::writeChannels(std::ostream&) const {}
