// Adds one tapered bone box: six flat faces of two triangles, weighted wholly to the bone's joint.
#include "gltf/BoneMesh.h"

#include <array>
#include <cmath>

namespace kestrune {

namespace {
// Half the box's width at the joint and at the far end, per unit of bone length.
constexpr double kStartHalfWidth = 0.1;
constexpr double kEndHalfWidth = 0.05;

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 unit(const Vector3& v) { return v.scaled(1.0 / v.length()); }

// Two unit vectors across the bone, at right angles to it and to each other.
std::array<Vector3, 2> across(const Vector3& along) {
    const Vector3 helper = std::fabs(along.y) < 0.9 ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    const Vector3 u = unit(cross(along, helper));
    return {u, cross(along, u)};
}
}  // namespace

void BoneMesh::addBone(const Vector3& start, const Vector3& end, std::uint16_t joint) {
    const Vector3 bone = end.minus(start);
    const double length = bone.length();
    if (!(length > 0.0) || !std::isfinite(length)) return;
    const auto [u, v] = across(unit(bone));
    // Corners: four around the start, then four around the end, counter-clockwise seen from the end.
    std::array<Vector3, 8> corner;
    const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        const Vector3 side = u.scaled(signs[i][0]).plus(v.scaled(signs[i][1]));
        corner[i] = start.plus(side.scaled(kStartHalfWidth * length));
        corner[i + 4] = end.plus(side.scaled(kEndHalfWidth * length));
    }
    const int faces[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {3, 2, 1, 0}, {4, 5, 6, 7}};
    for (const auto& face : faces) {
        const auto first = static_cast<std::uint32_t>(vertexCount());
        const Vector3 normal = unit(cross(corner[face[1]].minus(corner[face[0]]), corner[face[3]].minus(corner[face[0]])));
        for (int k : face) {
            positions.insert(positions.end(), {float(corner[k].x), float(corner[k].y), float(corner[k].z)});
            normals.insert(normals.end(), {float(normal.x), float(normal.y), float(normal.z)});
            joints.insert(joints.end(), {joint, 0, 0, 0});
            weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        }
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
}

}  // namespace kestrune
