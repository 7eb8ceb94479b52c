// Appends arrays to the model's buffer with their buffer views, accessors and bounds.
#include "gltf/GltfBuffer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kestrune {

namespace {
// The glTF buffer view targets for vertex attributes and for triangle indices.
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

std::size_t components(int type) { return static_cast<std::size_t>(tinygltf::GetNumComponentsInType(type)); }

// Per component, the smallest and the largest value.
void setBounds(tinygltf::Accessor& accessor, const std::vector<float>& values) {
    // Values lie interleaved, so i % n picks the component: for VEC3, value 4 is the y of the
    // second element.
    const std::size_t n = components(accessor.type);
    // Starting from the opposite extremes lets the first value replace both bounds.
    accessor.minValues.assign(n, std::numeric_limits<double>::max());
    accessor.maxValues.assign(n, std::numeric_limits<double>::lowest());
    for (std::size_t i = 0; i < values.size(); ++i) {
        accessor.minValues[i % n] = std::min<double>(accessor.minValues[i % n], values[i]);
        accessor.maxValues[i % n] = std::max<double>(accessor.maxValues[i % n], values[i]);
    }
}
}  // namespace

// Every public add ends here. count is in whole elements, not in bytes or single numbers. The
// accessor needs no byte offset of its own, since its view holds just this array.
int GltfBuffer::add(const void* data, std::size_t bytes, int target, int componentType, int type, std::size_t count) {
    std::vector<unsigned char>& buffer = model_.buffers[0].data;
    // Rounds the size up, 10 to 12 while 12 stays 12. This must come before byteOffset is taken
    // from the size.
    buffer.resize((buffer.size() + 3) / 4 * 4, 0);  // every view starts on a 4-byte boundary
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    buffer.resize(buffer.size() + bytes);
    // An empty vector may hand over a null pointer, which memcpy must not get even for zero bytes.
    if (bytes > 0) std::memcpy(buffer.data() + view.byteOffset, data, bytes);
    model_.bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model_.bufferViews.size()) - 1;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    model_.accessors.push_back(accessor);
    return static_cast<int>(model_.accessors.size()) - 1;
}

int GltfBuffer::addFloats(const std::vector<float>& values, int type) {
    // Target 0 leaves the view without one, as fits matrices and animation data, which are not
    // vertex attributes or indices.
    return add(values.data(), values.size() * sizeof(float), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, type,
               values.size() / components(type));
}

int GltfBuffer::addTimes(const std::vector<float>& times) {
    const int index = addFloats(times, TINYGLTF_TYPE_SCALAR);
    // The accessor is reached by its index, as it was copied into the model's list.
    setBounds(model_.accessors[index], times);
    return index;
}

int GltfBuffer::addVertexFloats(const std::vector<float>& values, int type, bool withBounds) {
    const int index = add(values.data(), values.size() * sizeof(float), kArrayBuffer, TINYGLTF_COMPONENT_TYPE_FLOAT,
                          type, values.size() / components(type));
    if (withBounds) setBounds(model_.accessors[index], values);
    return index;
}

int GltfBuffer::addVertexJoints(const std::vector<std::uint16_t>& joints) {
    // Four joint indices make one element, so 8 values count as 2 vertices.
    return add(joints.data(), joints.size() * sizeof(std::uint16_t), kArrayBuffer,
               TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, joints.size() / 4);
}

int GltfBuffer::addIndices(const std::vector<std::uint32_t>& indices) {
    return add(indices.data(), indices.size() * sizeof(std::uint32_t), kElementArrayBuffer,
               TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indices.size());
}

}  // namespace kestrune
