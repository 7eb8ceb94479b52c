#pragma once

#include <string>
#include <vector>

namespace tinygltf {
class Model;
}
class BVHFigure;
class BVHNode;

// Builds a glTF model of a figure as it is drawn: one node per joint and End
// Site in the BVH hierarchy (depth-first pre-order, the file's order), one
// animation that turns every joint and moves the root at the clip's frame
// times, and a mesh of tapered boxes skinned to the joints. Lengths are the
// file's units times scale.
class GltfModelBuilder {
public:
    GltfModelBuilder(const BVHFigure& figure, double scale);
    ~GltfModelBuilder();

    // False (with the reason in error) when the figure cannot be exported.
    bool build(tinygltf::Model& model, std::string& error);

private:
    // Seconds between frames in the animation: the clip's frame time, or 1/30
    // when that is not a positive number.
    double frameTime() const;
    struct Joint;

    void collectJoints();
    void addNodes(tinygltf::Model& model) const;
    void addSkinnedMesh(tinygltf::Model& model) const;
    void addAnimation(tinygltf::Model& model) const;

    const BVHFigure& figure_;
    double scale_;
    std::vector<Joint> joints_;
};
