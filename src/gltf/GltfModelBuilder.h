// GltfModelBuilder: builds a glTF model of the figure as drawn, with nodes, animation and mesh.
#pragma once

#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace kestrune {

class BVHFigure;
class BVHNode;

// Builds a glTF model of a figure as it is drawn: one node per joint and End
// Site in the BVH hierarchy (depth-first pre-order, the file's order), one
// animation that turns every joint and moves the root, and every other joint
// with translation samples, at the clip's frame times, and a mesh of tapered
// boxes skinned to the joints. Lengths are the file's units times scale.
class GltfModelBuilder {
public:
    GltfModelBuilder(const BVHFigure& figure, double scale);
    ~GltfModelBuilder();

    // The animation holds only frames first to last (both within the clip),
    // its first key at time 0; every frame by default.
    void setFrames(int first, int last);

    // False (with the reason in error) when the figure cannot be exported.
    bool build(tinygltf::Model& model, std::string& error);

private:
    // Seconds between frames in the animation: the clip's frame time, or 1/30
    // when that is not a positive number.
    double frameTime() const;
    int frameCount() const;
    struct Joint;

    void collectJoints();
    void addNodes(tinygltf::Model& model) const;
    void addSkinnedMesh(tinygltf::Model& model) const;
    void addAnimation(tinygltf::Model& model) const;

    const BVHFigure& figure_;
    double scale_;
    int firstFrame_ = 0;
    // Every frame of the clip while negative.
    int frameCount_ = -1;
    std::vector<Joint> joints_;
};

}  // namespace kestrune
