// GlbModel: a written .glb loaded back, with its nodes' world positions at each keyframe.
#pragma once

// A .glb file loaded back with tinygltf, and the world positions of its nodes
// at a keyframe, composed as a glTF viewer composes them.

#include "math/Vector3.h"

#include <tiny_gltf.h>

#include <array>
#include <string>
#include <vector>

namespace kestrune {

using Matrix4 = std::array<double, 16>;  // column-major, as glTF stores matrices

// Returns a * b, which applies b to a point first and then a. Row r of column c sits at index c *
// 4 + r.
inline Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    // The zero start matters, because the loops add each product onto the element.
    Matrix4 m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

// Builds the matrix that rotates by q and then moves by t. q is in glTF order x, y, z, w and must
// have unit length, since nothing normalises it here. For a quarter turn about z, z = w = 0.7071,
// the first column comes out as (0, 1, 0): the x axis turns onto y.
inline Matrix4 translationRotation(const std::array<double, 3>& t, const std::array<double, 4>& q) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // Each source row here is one column of the matrix, so the translation fills the last four
    // elements.
    return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
            2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
            2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
            t[0],                    t[1],                    t[2],                    1};
}

// Treats p as having w = 1 and skips the bottom row, which holds for matrices made of rotations
// and translations.
inline Vector3 transformPoint(const Matrix4& m, const Vector3& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

class GlbModel {
public:
    // A failed load is reported through loaded and error, so check loaded before using the
    // accessors below.
    explicit GlbModel(const std::string& path) {
        tinygltf::TinyGLTF loader;
        loaded = loader.LoadBinaryFromFile(&model, &error, &warning, path);
    }

    // Points into the model's own buffer, so the result is valid only while the model lives
    // unchanged. T must match the accessor's component type, and elements are taken as tightly
    // packed, because the view's stride is not looked at.
    template <typename T>
    const T* values(int accessorIndex) const {
        const tinygltf::Accessor& a = model.accessors.at(accessorIndex);
        const tinygltf::BufferView& v = model.bufferViews.at(a.bufferView);
        return reinterpret_cast<const T*>(model.buffers.at(v.buffer).data.data() + v.byteOffset + a.byteOffset);
    }

    const tinygltf::Animation& animation() const { return model.animations.at(0); }

    // The key times of the animation (one sampler input shared by all).
    std::vector<float> times() const {
        // Reading the first sampler's input is enough only because the samplers share one list of
        // key times.
        const int input = animation().samplers.at(0).input;
        const float* t = values<float>(input);
        return {t, t + model.accessors[input].count};
    }

    // Every node's world matrix at keyframe k; the nodes of the scene's first
    // root and their descendants only.
    std::vector<Matrix4> worldMatrices(std::size_t k) const {
        std::vector<std::array<double, 3>> t(model.nodes.size());
        // Nodes without a stored rotation keep the identity quaternion, and those without a
        // translation keep zero. Scale and matrix properties of a node are not read.
        std::vector<std::array<double, 4>> r(model.nodes.size(), {0, 0, 0, 1});
        for (std::size_t i = 0; i < model.nodes.size(); ++i) {
            const auto& n = model.nodes[i];
            if (n.translation.size() == 3) t[i] = {n.translation[0], n.translation[1], n.translation[2]};
            if (n.rotation.size() == 4) r[i] = {n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]};
        }
        // A channel replaces the node's rest value instead of adding to it. Keys are read directly
        // without interpolation, so k must be below times().size(); for k = 2 a translation takes
        // floats 6 to 8 and a rotation floats 8 to 11.
        for (const auto& channel : animation().channels) {
            const int output = animation().samplers.at(channel.sampler).output;
            const float* v = values<float>(output);
            const int node = channel.target_node;
            if (channel.target_path == "translation") t[node] = {v[3 * k], v[3 * k + 1], v[3 * k + 2]};
            if (channel.target_path == "rotation") r[node] = {v[4 * k], v[4 * k + 1], v[4 * k + 2], v[4 * k + 3]};
        }
        // Nodes the walk doesn't reach keep an all-zero matrix, so worldPositions() puts them at
        // the origin.
        std::vector<Matrix4> world(model.nodes.size());
        std::vector<std::pair<int, Matrix4>> pending{{model.scenes.at(0).nodes.at(0), identity()}};
        while (!pending.empty()) {
            // Copies the entry, since pop_back() destroys the original.
            const auto [node, parent] = pending.back();
            pending.pop_back();
            // The parent goes on the left, so the node's local transform applies first. Children
            // are pushed only afterwards, with this finished matrix as their parent.
            world[node] = multiply(parent, translationRotation(t[node], r[node]));
            for (int child : model.nodes[node].children) pending.push_back({child, world[node]});
        }
        return world;
    }

    // Results follow the file's node numbering, not the order of the tree walk; elements 12 to 14
    // are the translation column.
    std::vector<Vector3> worldPositions(std::size_t k) const {
        std::vector<Vector3> positions;
        for (const Matrix4& m : worldMatrices(k)) positions.push_back({m[12], m[13], m[14]});
        return positions;
    }

    static Matrix4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

    tinygltf::Model model;
    std::string error;
    std::string warning;
    bool loaded = false;
};

}  // namespace kestrune
