// ReferencePositions: joint positions from BVH text by a forward-kinematics reader apart from the editor's.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace kestrune {

// A plain forward-kinematics reader of BVH text, apart from the editor's: each
// joint at its parent's transform times T(OFFSET + its translation values)
// times its rotations in channel order; every complete frame line counts.
class ReferencePositions {
public:
    // Reads the hierarchy word by word up to MOTION, skips to the frame time line, then offers
    // each later line to addFrame(). The joints must come first, because addFrame() counts their
    // channels to tell whether a line is complete.
    explicit ReferencePositions(const std::string& text) {
        std::istringstream in(text);
        std::string word;
        // Indices into joints_ of the blocks not yet closed; the last one is the parent of the
        // next node.
        std::vector<int> open;
        while (in >> word && upper(word) != "MOTION") {
            const std::string key = upper(word);
            if (key == "ROOT" || key == "JOINT" || key == "END") {
                // Discards the rest of the line, so a joint whose name is a keyword, such as
                // Motion, is not taken for one.
                std::getline(in, word);
                joints_.push_back({open.empty() ? -1 : open.back(), {}, {}});
            } else if (key == "{") {
                // An opening brace belongs to the node pushed last.
                open.push_back(static_cast<int>(joints_.size()) - 1);
            } else if (key == "}") {
                open.pop_back();
            } else if (key == "OFFSET") {
                in >> joints_.back().offset[0] >> joints_.back().offset[1] >> joints_.back().offset[2];
            } else if (key == "CHANNELS") {
                int n = 0;
                in >> n;
                for (int i = 0; i < n && in >> word; ++i) joints_.back().channels.push_back(upper(word));
            }
        }
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(upper(line));
            std::string first, second;
            // Tests for a prefix because the word carries its colon, as in "Time:". The "Frames:"
            // line does not match, so its count is passed over and the frames are counted from
            // their lines.
            if (words >> first >> second && first == "FRAME" && second.rfind("TIME", 0) == 0) break;
        }
        while (std::getline(in, line)) addFrame(line);
    }

    std::size_t frames() const { return frames_.size(); }
    std::size_t joints() const { return joints_.size(); }

    // The extent in y of every node at the frame.
    double height(std::size_t frame) const {
        // Starting from the infinities lets the first node set both ends. A NaN height compares
        // false and so changes neither.
        double low = INFINITY, high = -INFINITY;
        for (const auto& p : pose(frame)) {
            low = std::min(low, p[1]);
            high = std::max(high, p[1]);
        }
        return high - low;
    }

    // Every node's position at the frame, in the file's order.
    std::vector<std::array<double, 3>> pose(std::size_t frame) const {
        std::vector<Matrix> world(joints_.size());
        std::vector<std::array<double, 3>> positions;
        // Runs on across all joints, since a frame line holds the channels of every joint one
        // after another.
        std::size_t value = 0;
        for (std::size_t j = 0; j < joints_.size(); ++j) {
            const Joint& joint = joints_[j];
            Matrix local = translation(joint.offset);
            for (const std::string& channel : joint.channels) {
                const double v = frames_[frame][value++];
                // Names were stored in upper case, so the first letter gives the index: X is 0, Y
                // is 1, Z is 2.
                const int axis = channel[0] - 'X';
                if (channel.find("POSITION") != std::string::npos) {
                    // Added to the translation column instead of multiplied in, so a position
                    // channel listed after a rotation still moves along the parent's axes.
                    local.m[axis][3] += v;
                } else {
                    // Multiplying on the right makes the first listed channel the outermost turn:
                    // Z, X, Y gives T * Rz * Rx * Ry. The rotations have no translation, so the
                    // column built so far stays as it is.
                    local = local * rotation(axis, v);
                }
            }
            // The parent's matrix is ready because a node is pushed before its children.
            world[j] = joint.parent < 0 ? local : world[joint.parent] * local;
            positions.push_back({world[j].m[0][3], world[j].m[1][3], world[j].m[2][3]});
        }
        return positions;
    }

private:
    struct Matrix {
        // Starts as the identity, so translation() and rotation() set only the cells that differ.
        double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        Matrix operator*(const Matrix& b) const {
            Matrix r;
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 4; ++k) {
                    // Clears the identity's value before the sum is built up in the cell.
                    r.m[i][k] = 0;
                    for (int j = 0; j < 4; ++j) r.m[i][k] += m[i][j] * b.m[j][k];
                }
            return r;
        }
    };
    struct Joint {
        // Index into joints_, or -1 for a root.
        int parent;
        double offset[3];
        std::vector<std::string> channels;
    };

    static std::string upper(std::string s) {
        // std::toupper is undefined for negative values, hence the cast to unsigned char first.
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    static Matrix translation(const double (&t)[3]) {
        Matrix r;
        for (int i = 0; i < 3; ++i) r.m[i][3] = t[i];
        return r;
    }
    static Matrix rotation(int axis, double degrees) {
        const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
        // The two axes that turn, in cyclic order, which keeps the sign right for each axis. For Y
        // (1) they are 2 and 0, so -s goes to m[2][0] and s to m[0][2].
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        Matrix r;
        r.m[u][u] = c;
        r.m[u][w] = -s;
        r.m[w][u] = s;
        r.m[w][w] = c;
        return r;
    }

    // A line with a value for every channel; any other line is no frame.
    void addFrame(const std::string& line) {
        std::size_t needed = 0;
        for (const Joint& j : joints_) needed += j.channels.size();
        std::istringstream in(line);
        std::vector<double> values;
        std::string token;
        while (in >> token) {
            char* end = nullptr;
            values.push_back(std::strtod(token.c_str(), &end));
            // One token with text left over rejects the whole line. Words such as nan, and 1e999,
            // are read by strtod to their end and so count as values.
            if (*end != '\0') return;
        }
        // Extra values are kept but pose() does not read them. Without the second test, a
        // hierarchy with no channels would take every blank line for a frame.
        if (values.size() >= needed && needed > 0) frames_.push_back(values);
    }

    std::vector<Joint> joints_;
    std::vector<std::vector<double>> frames_;
};

}  // namespace kestrune
