// Collects the joints and adds the nodes, skinned mesh and animation of the glTF model.
#include "gltf/GltfModelBuilder.h"

#include "motion/BVHFigure.h"
#include "gltf/BoneMesh.h"
#include "gltf/GlbFile.h"
#include "gltf/GltfBuffer.h"
#include "motion/EulerQuaternion.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
constexpr double kFallbackFrameTime = 1.0 / 30.0;

// JSON has no way to write NaN or infinity, and one such value would spread into the positions of
// all joints below, so it becomes 0.
double orZero(double v) { return std::isfinite(v) ? v : 0.0; }
Vector3 orZero(const Vector3& v) { return {orZero(v.x), orZero(v.y), orZero(v.z)}; }
}  // namespace

// A joint's place in joints_ is also its node index in the model and its index in the skin.
// Parents stand before their children.
struct GltfModelBuilder::Joint {
    const BVHNode* node;
    int parent;  // index in joints_, -1 for the root
    Vector3 bindPosition;  // where the node stands with every rotation zero, as translated at the first frame exported
    std::vector<int> children;
};

GltfModelBuilder::GltfModelBuilder(const BVHFigure& figure, double scale) : figure_(figure), scale_(scale) {}

// Defined here, where Joint is a complete type, so that joints_ can be destroyed.
GltfModelBuilder::~GltfModelBuilder() = default;

// Both ends count: 20 to 29 gives 10 frames. The range is not checked here and must be set before
// build().
void GltfModelBuilder::setFrames(int first, int last) {
    firstFrame_ = first;
    frameCount_ = last - first + 1;
}

// A negative frameCount_ stands for the whole clip, and a negative clip length counts as no
// frames.
int GltfModelBuilder::frameCount() const { return frameCount_ < 0 ? std::max(figure_.numFrames, 0) : frameCount_; }

double GltfModelBuilder::frameTime() const {
    return hasUsableFrameTime(figure_) ? figure_.frameTime : kFallbackFrameTime;
}

// On failure error says why and model is left as it was, since every check comes before the model
// is reset.
bool GltfModelBuilder::build(tinygltf::Model& model, std::string& error) {
    if (!figure_.root) {
        error = "no motion is loaded";
        return false;
    }
    // One past the last frame exported, not the number exported: frames 20 to 29 need tracks of at
    // least 30 entries. addAnimation() indexes yawTrack without a check and relies on this.
    const std::size_t frames = static_cast<std::size_t>(firstFrame_ + frameCount());
    if (figure_.placementTrack.size() < frames || figure_.offsetTrack.size() < frames ||
        figure_.yawTrack.size() < frames) {
        error = "the figure's tracks are shorter than its frames";
        return false;
    }
    collectJoints();
    // addSkinnedMesh() narrows joint indices to 16 bits. With 65535 joints the largest index is
    // 65534, which fits.
    if (joints_.size() > 65535) {
        error = "more than 65535 joints";
        return false;
    }
    model = tinygltf::Model();
    model.asset.version = "2.0";
    model.asset.generator = "Kestrune";
    // GltfBuffer appends to buffers[0], so the buffer must exist before anything is added.
    model.buffers.emplace_back();
    // Nodes go first: the skin and the animation refer to them by their joints_ index, and
    // addSkinnedMesh() adds its own node to the scene made here.
    addNodes(model);
    addSkinnedMesh(model);
    if (frameCount() > 0) addAnimation(model);
    return true;
}

// Pre-order without recursion, so that no depth of tree can exhaust the stack.
void GltfModelBuilder::collectJoints() {
    joints_.clear();
    std::vector<std::pair<const BVHNode*, int>> pending{{figure_.root.get(), -1}};
    while (!pending.empty()) {
        // The entry is copied, because pop_back() destroys it.
        const auto [node, parent] = pending.back();
        pending.pop_back();
        const Vector3 offset = orZero(node->translationAt(firstFrame_)).scaled(scale_);
        // With no rotations, a position is the sum of the translations down from the root: a
        // parent at height 10 and an offset of 5 give 15. The parent's sum is ready because
        // parents are visited first. It is copied, since push_back() below may move the joints.
        const Vector3 base = parent < 0 ? Vector3() : joints_[parent].bindPosition;
        const int index = static_cast<int>(joints_.size());
        joints_.push_back({node, parent, base.plus(offset), {}});
        if (parent >= 0) joints_[parent].children.push_back(index);
        // Pushed last to first, so the first child is popped first and its whole branch is
        // numbered before the next child, which keeps the figure's order.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back({child->get(), index});
    }
}

void GltfModelBuilder::addNodes(tinygltf::Model& model) const {
    for (const Joint& joint : joints_) {
        tinygltf::Node node;
        const BVHNode& bvh = *joint.node;
        // A nameless joint below the root is named after its parent, so one under "Hand" becomes
        // "Hand_End". A nameless root stays nameless.
        node.name = bvh.name.empty() && joint.parent >= 0 ? joints_[joint.parent].node->name + "_End" : bvh.name;
        // This is the fixed offset, not the translation at the first frame. Joints with position
        // data get theirs from the animation channels.
        const Vector3 offset = orZero(bvh.offset).scaled(scale_);
        node.translation = {offset.x, offset.y, offset.z};
        node.children = joint.children;
        model.nodes.push_back(node);
    }
    model.scenes.emplace_back();
    model.scenes[0].nodes.push_back(0);
    model.defaultScene = 0;
}

void GltfModelBuilder::addSkinnedMesh(tinygltf::Model& model) const {
    BoneMesh mesh;
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        // One box per link to a child, all moved by the parent: three children give three boxes, a
        // joint without children none.
        for (int child : joints_[i].children)
            mesh.addBone(joints_[i].bindPosition, joints_[child].bindPosition, static_cast<std::uint16_t>(i));
    }
    GltfBuffer buffer(model);
    tinygltf::Skin skin;
    std::vector<float> inverseBind;
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        const Vector3& p = joints_[i].bindPosition;
        // The bind pose has no rotation, so its inverse just moves by -p. In column order the
        // translation comes last. For a joint at height 10, a vertex at height 12 lands at 2,
        // measured from the joint.
        inverseBind.insert(inverseBind.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(-p.x), float(-p.y), float(-p.z), 1});
        skin.joints.push_back(static_cast<int>(i));
    }
    skin.skeleton = 0;
    skin.inverseBindMatrices = buffer.addFloats(inverseBind, TINYGLTF_TYPE_MAT4);
    model.skins.push_back(skin);
    // Without a single box, as for a lone root, the model keeps its skin but gets no mesh,
    // material or mesh node.
    if (mesh.indices.empty()) return;

    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = buffer.addVertexFloats(mesh.positions, TINYGLTF_TYPE_VEC3, true);
    primitive.attributes["NORMAL"] = buffer.addVertexFloats(mesh.normals, TINYGLTF_TYPE_VEC3, false);
    primitive.attributes["JOINTS_0"] = buffer.addVertexJoints(mesh.joints);
    primitive.attributes["WEIGHTS_0"] = buffer.addVertexFloats(mesh.weights, TINYGLTF_TYPE_VEC4, false);
    primitive.indices = buffer.addIndices(mesh.indices);
    // Refers to the material pushed a few lines below, the model's first. The mesh and skin
    // indices of 0 further down work the same way.
    primitive.material = 0;
    tinygltf::Material material;
    material.name = "bone";
    material.pbrMetallicRoughness.baseColorFactor = {0.9, 0.9, 0.1, 1.0};
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    model.materials.push_back(material);
    tinygltf::Mesh gltfMesh;
    gltfMesh.name = "bones";
    gltfMesh.primitives.push_back(primitive);
    model.meshes.push_back(gltfMesh);

    tinygltf::Node node;
    node.name = "skin";
    node.mesh = 0;
    node.skin = 0;
    // Appended after all joints, so their node indices stay equal to their joints_ indices. It
    // stands in the scene beside the root, not under a joint.
    model.nodes.push_back(node);
    model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size()) - 1);
}

void GltfModelBuilder::addAnimation(tinygltf::Model& model) const {
    const int frames = frameCount();
    GltfBuffer buffer(model);
    std::vector<float> times(frames);
    // Times start at 0 even when firstFrame_ is later. Multiplying instead of summing keeps
    // rounding errors from piling up: at 1/30 s, key 30 falls at 1 s.
    for (int i = 0; i < frames; ++i) times[i] = static_cast<float>(i * frameTime());
    const int input = buffer.addTimes(times);
    tinygltf::Animation animation;
    animation.name = "motion";
    // Adds one sampler and the channel that uses it. All channels share the key times in input, so
    // values must hold one element of the given type per exported frame.
    auto addChannel = [&](int node, const char* path, const std::vector<float>& values, int type) {
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = buffer.addFloats(values, type);
        sampler.interpolation = "LINEAR";
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
        channel.target_node = node;
        channel.target_path = path;
        animation.channels.push_back(channel);
    };

    const BVHNode& root = *figure_.root;
    std::vector<float> translations;
    translations.reserve(3 * frames);
    for (int i = firstFrame_; i < firstFrame_ + frames; ++i) {
        // A node's rotation turns its children but not its own translation, so the root's offset
        // is turned by the yaw here, before the root position is added.
        const double yaw = figure_.adjustRotation ? orZero(figure_.yawTrack[i].y) : 0.0;
        const Vector3 p = orZero(figure_.getRootPosition(i)).scaled(scale_)
                              .plus(Quaternion::aboutAxis(1, yaw).rotate(orZero(root.offset).scaled(scale_)));
        translations.insert(translations.end(), {float(p.x), float(p.y), float(p.z)});
    }
    addChannel(0, "translation", translations, TINYGLTF_TYPE_VEC3);

    for (std::size_t j = 1; j < joints_.size(); ++j) {
        const BVHNode& node = *joints_[j].node;
        // A joint without position data keeps the fixed translation of its node.
        if (node.data.positions.empty()) continue;
        std::vector<float> moved;
        moved.reserve(3 * frames);
        for (int i = firstFrame_; i < firstFrame_ + frames; ++i) {
            const Vector3 p = orZero(node.translationAt(i)).scaled(scale_);
            moved.insert(moved.end(), {float(p.x), float(p.y), float(p.z)});
        }
        addChannel(static_cast<int>(j), "translation", moved, TINYGLTF_TYPE_VEC3);
    }

    for (std::size_t j = 0; j < joints_.size(); ++j) {
        const BVHNode& node = *joints_[j].node;
        const bool isRoot = j == 0;
        // The root gets a rotation channel even without rotation data, because the yaw may still
        // turn it.
        if (node.data.rotations.empty() && !isRoot) continue;
        std::vector<float> rotations;
        rotations.reserve(4 * frames);
        Quaternion previous;
        for (int i = firstFrame_; i < firstFrame_ + frames; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            // Frames beyond the joint's rotation data get the default quaternion.
            Quaternion q = k < node.data.rotations.size()
                               ? eulerToQuaternion(node.data.format, orZero(node.data.rotations[k]))
                               : Quaternion();
            // The yaw stands on the left, so it acts after the root's own rotation, about the
            // vertical axis of the scene and not of the turned root.
            if (isRoot && figure_.adjustRotation) q = Quaternion::aboutAxis(1, orZero(figure_.yawTrack[i].y)) * q;
            // q and -q are the same rotation, but interpolating between opposite signs takes the
            // long way round. If (0, 0, 0, 1) is followed by (0, 0, 0, -1), the dot product is -1
            // and the second is flipped, so nothing moves. previous holds the sign as written, so
            // each key follows its neighbour.
            if (q.dot(previous) < 0.0) q = q.negated();  // the short way between frames
            previous = q;
            rotations.insert(rotations.end(), {float(q.x), float(q.y), float(q.z), float(q.w)});
        }
        addChannel(static_cast<int>(j), "rotation", rotations, TINYGLTF_TYPE_VEC4);
    }
    model.animations.push_back(animation);
}

}  // namespace kestrune
