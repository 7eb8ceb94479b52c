/*
 * Measures a posed figure by walking its joint tree with an explicit stack, carrying each parent's
 * origin and accumulated turn down to its children. The root must exist.
 */
#include "cli/FigureHeight.h"

#include "bvh/BVHFigure.h"
#include "gltf/Quaternion.h"

#include <algorithm>
#include <limits>
#include <vector>

double figureHeightAt(const BVHFigure& figure, int frame) {
    struct Placed {
        const BVHNode* node;
        Vector3 origin;
        Quaternion turn;
    };
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    std::vector<Placed> pending{{figure.root.get(), {}, {}}};
    while (!pending.empty()) {
        const Placed p = pending.back();
        pending.pop_back();
        // The offset is turned by the ancestors only; the node's own rotation affects just its
        // children. The root's motion translation is left out, as it would shift low and high
        // equally.
        const Vector3 origin = p.origin.plus(p.turn.rotate(p.node->offset));
        low = std::min(low, origin.y);
        high = std::max(high, origin.y);
        const auto& rotations = p.node->data.rotations;
        // A node without a rotation for this frame passes on its parent's turn.
        const Quaternion turn =
            static_cast<std::size_t>(frame) < rotations.size()
                ? p.turn * eulerToQuaternion(p.node->data.format, rotations[frame])
                : p.turn;
        for (const auto& child : p.node->children) pending.push_back({child.get(), origin, turn});
    }
    return high - low;
}
