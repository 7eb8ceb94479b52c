// Reads a shared capture's reference joint positions from its CSV file.
#include "ReferenceJoints.h"

#include <fstream>
#include <sstream>

namespace kestrune {

std::map<int, std::vector<ReferenceJoint>> readReferenceJoints(const std::string& csvPath) {
    std::map<int, std::vector<ReferenceJoint>> frames;
    std::ifstream in(csvPath);
    std::string line;
    // The first line is dropped unparsed, so it can hold column names.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        // Blank and short rows are skipped; the second cell is not used.
        if (fields.size() < 6) continue;
        // Rows of one frame keep the file's order. A cell that is no number makes std::stoi or
        // std::stod throw.
        frames[std::stoi(fields[0])].push_back(
            {fields[2], Vector3(std::stod(fields[3]), std::stod(fields[4]), std::stod(fields[5]))});
    }
    return frames;
}

}  // namespace kestrune
