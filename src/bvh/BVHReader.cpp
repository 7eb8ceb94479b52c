#include "bvh/BVHFigure.h"

int BVHFigure::readFile(std::string name) {
    (void)name;
    clear();
    return 4;
}
