// Builds the model, serializes it as binary glTF and replaces the file atomically.
#include "gltf/GlbFile.h"

#include "base/AtomicFileWriter.h"
#include "motion/BVHFigure.h"
#include "base/Console.h"
#include "base/ErrorReport.h"
#include "gltf/GltfModelBuilder.h"

#include <tiny_gltf.h>

#include <cctype>
#include <cmath>
#include <ostream>

namespace kestrune {

namespace {
constexpr const char* kWhere = "writeGlbFile()";

// Shared tail of both exports. The model is built before the file is opened, so a figure that
// can't be exported leaves an existing file untouched.
int writeModel(const BVHFigure& figure, GltfModelBuilder& builder, const std::string& name) {
    // Tested ahead of build(), which also refuses a missing root, so that this case returns 19 and
    // not 18.
    if (!figure.root) {
        console() << "No File read in to write out." << std::endl;
        return 19;
    }
    tinygltf::Model model;
    std::string error;
    if (!builder.build(model, error)) {
        reportError(kWhere, "Error, can't export '" + name + "': " + error);
        return 18;
    }
    // A single frame has no spacing, so a bad frame time goes unmentioned there.
    if (!hasUsableFrameTime(figure) && figure.numFrames > 1)
        console() << "** Warning, the frame time is not a positive number: frames are written 1/30 s apart." << std::endl;
    AtomicFileWriter file(name);
    if (!file.open()) {
        reportError(kWhere, "Error, can't open file name '" + name + "': " + file.error());
        return 18;
    }
    tinygltf::TinyGLTF gltf;
    // The two flags ask for no pretty-printing and for binary output. commit() runs only after a
    // successful write, so a partial file is not committed.
    if (!gltf.WriteGltfSceneToStream(&model, file.stream(), false, true) || !file.commit()) {
        reportError(kWhere, "Error, can't write file name '" + name + "': " + file.error());
        return 18;
    }
    return 0;
}
}  // namespace

int writeGlbFile(const BVHFigure& figure, const std::string& name, double scale) {
    GltfModelBuilder builder(figure, scale);
    return writeModel(figure, builder, name);
}

int writeGlbFrameRange(const BVHFigure& figure, const std::string& name, int first, int last) {
    // Without a root the range is not judged, and writeModel() reports the missing motion. With 10
    // frames, 0 to 9 passes and 0 to 10 is refused.
    if (figure.root && (first < 0 || last < first || last >= figure.numFrames)) return kCodeFrameOutOfRange;
    GltfModelBuilder builder(figure, 1.0);
    builder.setFrames(first, last);
    return writeModel(figure, builder, name);
}

bool hasUsableFrameTime(const BVHFigure& figure) {
    return std::isfinite(figure.frameTime) && figure.frameTime > 0.0;
}

bool hasGlbExtension(const std::string& name) {
    const std::size_t n = name.size();
    // The length test comes first, because n - 4 would wrap around on a shorter name.
    return n >= 4 && name[n - 4] == '.' && std::tolower(static_cast<unsigned char>(name[n - 3])) == 'g' &&
           std::tolower(static_cast<unsigned char>(name[n - 2])) == 'l' &&
           std::tolower(static_cast<unsigned char>(name[n - 1])) == 'b';
}

}  // namespace kestrune
