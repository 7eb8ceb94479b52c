// ScenePicture: a real scene view painted and read back, with clip builders and reference comparison.
#pragma once

// A real scene view shown on the test display, painted on demand and read
// back from its back buffer, plus a few helpers to build small clips and to
// compare pictures with reference screenshots.

#include "OutputCapture.h"
#include "math/Vector3.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kestrune {

struct Rgb {
    int r, g, b;
};

inline bool isBlack(Rgb c, int tolerance = 4) {
    return c.r <= tolerance && c.g <= tolerance && c.b <= tolerance;
}

// Rows bottom to top, as OpenGL reads them.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb at(int x, int y) const {
        if (!contains(x, y)) {
            ADD_FAILURE() << "pixel " << x << "," << y << " lies outside the picture";
            return {-1, -1, -1};
        }
        const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
    bool operator==(const Picture&) const = default;
};

class ScenePicture {
public:
    explicit ScenePicture(int width = 855, int height = 715) {
        Fl_Group::current(nullptr);
        slider = std::make_unique<Fl_Value_Slider>(0, 0, 100, 20);
        slider->bounds(0, 100);
        view = std::make_unique<GSceneWindow>(0, 0, width, height);
        view->end();
        view->setFrameSlider(slider.get());
        view->show();
        while (!view->shown()) Fl::wait(0.01);
        Fl::check();
    }

    GSceneWindow& scene() { return *view; }
    void setFrame(double frame) {
        slider->value(frame);
        view->showFrame(frame);
    }

    // Paints the scene and reads the back buffer.
    Picture render() {
        view->make_current();
        while (glGetError() != GL_NO_ERROR) {
        }
        view->draw();
        glFinish();
        Picture picture;
        picture.width = view->w();
        picture.height = view->h();
        picture.rgb.resize(3 * static_cast<size_t>(picture.width) * picture.height);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, picture.width, picture.height, GL_RGB, GL_UNSIGNED_BYTE,
                     picture.rgb.data());
        dumpIfAsked(picture);
        return picture;
    }

    // Window pixel of a world point under the view of the last render.
    void project(const Vector3& p, int& x, int& y) const {
        view->make_current();
        double model[16], projection[16];
        int viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        double wx, wy, wz;
        gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz);
        x = static_cast<int>(wx);
        y = static_cast<int>(wy);
    }

    Rgb pixelOf(const Picture& picture, const Vector3& p) const {
        int x, y;
        project(p, x, y);
        return picture.at(x, y);
    }

private:
    // KESTRUNE_PICTURE_DUMP=<folder> keeps every rendered picture as a PPM there.
    static void dumpIfAsked(const Picture& picture);

    std::unique_ptr<Fl_Value_Slider> slider;
    std::unique_ptr<GSceneWindow> view;
};

// Loads a clip through the Load command, the chooser answering `path`.
inline void loadThroughTheCommand(GSceneWindow& scene, const std::string& path) {
    scene.setFileChooser([path](const char*, const char*, const char*) { return path.c_str(); });
    OutputCapture quiet;
    scene.readBVHFile();
    ASSERT_TRUE(scene.document().figure().root) << quiet.text();
}

// A clip of two equal bones in a row, each along `bone`, whose root stands at
// placements[f] in frame f.
inline std::string writeStickClip(const std::filesystem::path& dir,
                                  const std::vector<Vector3>& placements,
                                  const Vector3& bone = {0, 30, 0}) {
    std::ostringstream text;
    const std::string offset = std::to_string(bone.x) + " " + std::to_string(bone.y) + " " +
                               std::to_string(bone.z);
    text << "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n"
         << "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
         << "  JOINT Chest\n  {\n    OFFSET " << offset << "\n"
         << "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
         << "    End Site\n    {\n      OFFSET " << offset << "\n    }\n  }\n}\n"
         << "MOTION\nFrames: " << placements.size() << "\nFrame Time: 0.0333333\n";
    for (const Vector3& p : placements)
        text << p.x << " " << p.y << " " << p.z << " 0 0 0 0 0 0\n";
    const std::filesystem::path file = dir / "stick.bvh";
    std::ofstream(file) << text.str();
    return file.string();
}

// Reference screenshots: tests/view/reference/<name>.png, written by ImageMagick's
// convert from raw PPM dumps. KESTRUNE_UPDATE_REFERENCE=1 rewrites them.
namespace reference {

inline std::filesystem::path folder() {
    return std::filesystem::path(KESTRUNE_SOURCE_DIR) / "tests" / "view" / "reference";
}

inline bool haveConvert() { return std::system("convert -version >/dev/null 2>&1") == 0; }

inline void writePpm(const Picture& picture, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (int y = picture.height - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char*>(&picture.rgb[3 * static_cast<size_t>(y) *
                                                              picture.width]),
                  3 * picture.width);
}

inline bool readPpm(const std::filesystem::path& file, Picture& picture) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    in.get();
    if (!in || magic != "P6" || maxValue != 255) return false;
    picture.rgb.assign(3 * static_cast<size_t>(picture.width) * picture.height, 0);
    for (int y = picture.height - 1; y >= 0; --y)
        in.read(reinterpret_cast<char*>(&picture.rgb[3 * static_cast<size_t>(y) *
                                                      picture.width]),
                3 * picture.width);
    return static_cast<bool>(in);
}

inline int run(const std::string& command) { return std::system(command.c_str()); }

// How a picture differs from a reference of the same size: pixels with a
// channel off by more than `levels`, and among them the pixels that are off
// by more than that from every reference pixel within one pixel of them (an
// edge that moved by one pixel does not count there, a changed colour does).
struct PictureDifference {
    std::size_t differing = 0;
    std::size_t displaced = 0;
    std::size_t pixels = 0;
    double share() const { return pixels ? static_cast<double>(differing) / pixels : 0.0; }
};

inline bool closeTo(const Picture& a, int ax, int ay, const Picture& b, int bx, int by,
                    int levels) {
    const unsigned char* p = &a.rgb[3 * (static_cast<size_t>(ay) * a.width + ax)];
    const unsigned char* q = &b.rgb[3 * (static_cast<size_t>(by) * b.width + bx)];
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - q[c]) > levels) return false;
    return true;
}

inline bool closeToNeighbourhood(const Picture& picture, int x, int y, const Picture& reference,
                                 int levels) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (reference.contains(x + dx, y + dy) &&
                closeTo(picture, x, y, reference, x + dx, y + dy, levels))
                return true;
    return false;
}

inline PictureDifference compare(const Picture& picture, const Picture& reference, int levels) {
    PictureDifference difference;
    difference.pixels = static_cast<size_t>(picture.width) * picture.height;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (closeTo(picture, x, y, reference, x, y, levels)) continue;
            ++difference.differing;
            if (!closeToNeighbourhood(picture, x, y, reference, levels)) ++difference.displaced;
        }
    }
    return difference;
}

// Compares with the reference (or rewrites it when asked): at most
// maxDiffering of the pixels may differ by more than `levels` in a channel,
// and none may be further than that from all of its reference neighbours.
inline void expectMatches(const Picture& picture, const std::string& name, int levels = 6,
                          double maxDiffering = 0.005) {
    if (!haveConvert()) GTEST_SKIP() << "ImageMagick's convert is needed for reference pictures";
    const std::filesystem::path png = folder() / (name + ".png");
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::filesystem::path shot = dir / ("kestrune-" + name + "-shot.ppm");
    const std::filesystem::path expected = dir / ("kestrune-" + name + "-expected.ppm");
    writePpm(picture, shot);
    const char* update = std::getenv("KESTRUNE_UPDATE_REFERENCE");
    if (update && std::string(update) == "1") {
        ASSERT_EQ(run("convert '" + shot.string() + "' '" + png.string() + "'"), 0);
        std::printf("rewrote %s\n", png.c_str());
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(png))
        << png << " is missing; run with KESTRUNE_UPDATE_REFERENCE=1 to write it";
    ASSERT_EQ(run("convert '" + png.string() + "' -depth 8 ppm:'" + expected.string() + "'"), 0);
    Picture reference;
    ASSERT_TRUE(readPpm(expected, reference));
    ASSERT_EQ(reference.width, picture.width);
    ASSERT_EQ(reference.height, picture.height);
    const PictureDifference difference = compare(picture, reference, levels);
    std::printf("%s: %zu pixels (%.3f %%) differ by more than %d levels, %zu beyond their "
                "neighbours\n",
                name.c_str(), difference.differing, 100 * difference.share(), levels,
                difference.displaced);
    const std::string where = "; the picture is in " + shot.string() +
                              " (KESTRUNE_UPDATE_REFERENCE=1 rewrites the reference)";
    EXPECT_LE(difference.share(), maxDiffering)
        << difference.differing << " pixels differ from " << png << where;
    EXPECT_EQ(difference.displaced, 0u)
        << difference.displaced << " pixels differ from all their neighbours in " << png << where;
}

}  // namespace reference

inline void ScenePicture::dumpIfAsked(const Picture& picture) {
    static int count = 0;
    const char* folder = std::getenv("KESTRUNE_PICTURE_DUMP");
    if (!folder) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    reference::writePpm(picture, std::filesystem::path(folder) /
                                     (name + "-" + std::to_string(++count) + ".ppm"));
}

}  // namespace kestrune
