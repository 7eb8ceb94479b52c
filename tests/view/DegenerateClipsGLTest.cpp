// Clips without frames, flat, one frame long or with odd values load, draw, play, drag and save.
#include "SceneCommandFixture.h"

#include <functional>

using namespace kestrune;

namespace {

const char* const kRootSixChannels =
    "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";

// A root and one end site `height` above it, then the motion section.
std::string twoNodes(const std::string& channels, const std::string& height,
                     const std::string& motion) {
    // Channels and height go in as text, so a case can write values such as 1e999 that no number
    // formatting would give.
    std::ostringstream out;
    out << "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\n" << channels << "End Site\n{\nOFFSET 0 "
        << height << " 0\n}\n}\n" << motion;
    return out.str();
}

// Builds the motion section, calling line(i) once for each frame. With n = 0 it is not called,
// which is why NoFrameLines can pass an empty function.
std::string framesOf(int n, const std::function<std::string(int)>& line,
                     const char* frameTime = "0.04") {
    std::ostringstream out;
    out << "MOTION\nFrames: " << n << "\nFrame Time: " << frameTime << "\n";
    for (int i = 0; i < n; ++i) out << line(i) << "\n";
    return out.str();
}

// One clip and what the scene must show after loading it. The text is a function, so the clip of a
// hundred thousand frames is built only when its own test runs.
struct DegenerateClip {
    const char* name;
    std::function<std::string()> text;
    int frames;
    // The counts agree with samplePath() asked for ten points: 30 frames give a step of 3, so
    // frames 0 to 27 make ten and the last frame, 29, an eleventh. For 100000 frames the step is
    // 11111 and the tenth point is already the last frame.
    std::size_t pathPoints;
    bool hasFrameTime;  // a usable frame time reaches the playback controls
    double sceneSize;   // 15 is the size of the clip loaded before
};

std::vector<DegenerateClip> degenerateClips() {
    return {
        {"HierarchyOnly", [] { return twoNodes(kRootSixChannels, "10", ""); }, 0, 0, false, 15},
        {"NoFrameLines", [] { return twoNodes(kRootSixChannels, "10", framesOf(0, {})); }, 0, 0,
         true, 15},
        {"NegativeFrameTime",
         [] {
             return twoNodes(kRootSixChannels, "15",
                             framesOf(5, [](int i) { return std::to_string(10 * i) + " 9 0 0 0 0"; },
                                      "-0.5"));
         },
         5, 5, false, 15},
        {"OneFrame", [] { return clipText(1); }, 1, 1, true, 15},
        {"FlatFigure",
         [] {
             // Both nodes stand at one height, so the figure has no extent of its own and the
             // earlier size is expected to stay.
             return twoNodes(kRootSixChannels, "0",
                             framesOf(8, [](int i) { return std::to_string(10 * i) + " 0 0 0 0 0"; }));
         },
         8, 8, true, 15},
        {"InfiniteOffset",
         [] {
             // 1e999 is beyond the range of a double, so a size taken from this offset could not
             // be finite.
             return twoNodes(kRootSixChannels, "1e999",
                             framesOf(30, [](int i) { return std::to_string(i) + " 5 0 0 0 0"; }));
         },
         30, 11, true, 15},
        {"NanAngle",
         [] {
             // The fourth value is Zrotation, so every frame has a bad angle while the root's
             // positions stay finite. The expected size is the offset's 10.
             return twoNodes(kRootSixChannels, "10",
                             framesOf(30, [](int i) { return std::to_string(i) + " 5 0 nan 0 0"; }));
         },
         30, 11, true, 10},
        {"NanRootTranslation",
         [] {
             // Only frame 7 has the bad Xposition. With a step of 3 the path takes frames 0, 3, 6,
             // 9 and so on, so no control point falls on it.
             return twoNodes(kRootSixChannels, "10", framesOf(30, [](int i) {
                                 return (i == 7 ? std::string("nan") : std::to_string(i)) +
                                        " 5 0 0 0 0";
                             }));
         },
         30, 11, true, 10},
        {"RootWithoutTranslation",
         [] {
             // Without position channels there are no root samples to take points from, so no path
             // is expected and the test leaves out its drag.
             return twoNodes("CHANNELS 3 Zrotation Xrotation Yrotation\n", "12",
                             framesOf(20, [](int i) { return "0 0 " + std::to_string(i); }));
         },
         20, 0, true, 12},
        {"HundredThousandFrames", [] { return clipText(100000); }, 100000, 10, true, 15},
    };
}

class DegenerateClipTest : public SceneCommandTest,
                           public ::testing::WithParamInterface<DegenerateClip> {
protected:
    // Every camera mode gives finite matrices.
    void expectFiniteView() {
        for (int mode = 0; mode <= 7; ++mode) {
            view->setMode(mode);
            view->make_current();
            view->setupView(true);
            double modelview[16], projection[16];
            glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            // Gathers all 32 values into one flag, so a bad mode is reported once, with its
            // number.
            bool finite = true;
            for (int i = 0; i < 16; ++i)
                finite = finite && std::isfinite(modelview[i]) && std::isfinite(projection[i]);
            EXPECT_TRUE(finite) << "mode " << mode;
        }
        // Leaves the view in mode 1, so the drawing and dragging that follow do not depend on the
        // last mode tried.
        view->setMode(1);
    }
    // What the playback button does on each tick.
    void playTicks(int n) {
        for (int i = 0; i < n; ++i) {
            const double next = frameSlider->value() + 1;
            // Goes back to 0 unless the next frame is below the maximum. A clip of one frame or
            // none has a maximum of 0 and so stays on frame 0.
            showFrame(frameSlider->maximum() > next ? next : 0);
            drawNow();
        }
    }
};

TEST_P(DegenerateClipTest, LoadsDrawsPlaysDragsAndSaves) {
    const DegenerateClip& clip = GetParam();
    // A longer clip, moved to frame 30, comes first, so that a slider, count or path left over
    // from it would show up in the checks below.
    load(clipFile("before.bvh", 40));
    showFrame(30);
    const std::string path = writeFile(dir / "clip.bvh", clip.text());

    const std::string out = load(path);
    ASSERT_NE(out.find("File read in Succesful!"), std::string::npos) << out;
    ASSERT_TRUE(view->document().figure().root);
    EXPECT_EQ(view->document().figure().fileName, path);
    EXPECT_EQ(view->document().figure().numFrames, clip.frames);
    EXPECT_EQ(pathPoints().size(), clip.pathPoints);
    EXPECT_EQ(view->document().pathEdit().numPoints(), static_cast<int>(clip.pathPoints));

    EXPECT_EQ(frameSlider->minimum(), 0);
    // Clips of no frames and of one frame both end at 0.
    EXPECT_EQ(frameSlider->maximum(), std::max(clip.frames - 1, 0));
    EXPECT_EQ(frameSlider->value(), 0);
    EXPECT_EQ(frameCount->value(), clip.frames);
    // Two loads have run by now; the second entry is expected only when this clip's own frame time
    // is usable.
    EXPECT_EQ(runButton.times.size(), clip.hasFrameTime ? 2u : 1u);
    EXPECT_DOUBLE_EQ(frameRateSlider->value(), 25);
    EXPECT_DOUBLE_EQ(view->document().sceneSize(), clip.sceneSize);
    EXPECT_DOUBLE_EQ(view->sceneCentre().y, clip.sceneSize / 2);
    expectFiniteView();

    {
        // Descriptor 2 and standard output are captured apart. The block ends both captures before
        // the drag, so later messages reach the console again.
        OutputCapture errors(2);
        OutputCapture reports;
        drawNow();
        playTicks(3);
        EXPECT_EQ(errors.text().find("OpenGL Error"), std::string::npos);
        // Not even a clip without frames is reported on every paint.
        EXPECT_EQ(reports.text().find("Error occured"), std::string::npos);
    }

    // Clips without control points have nothing to drag.
    if (!pathPoints().empty()) {
        // Passes over the list's front element and takes the one after it, which must be there
        // even for the one-frame clip. The pick below expects it under the name 3.
        ControlPoint& first = *std::next(view->document().controlPoints().begin());
        const Vector3 start = first.getPosition();
        int x, y;
        screenOf(start, x, y);
        drag(x, y, x + 30, y + 20);
        EXPECT_EQ(view->pickedName(), 3);
        // Asks for a real move, so a drag that only picks the point does not pass.
        EXPECT_GT(first.getPosition().minus(start).length(), 0.1);
        EXPECT_FALSE(view->pointPressed());
        drawNow();
    }
    // Checked again because the drag may have changed what the camera modes look at.
    expectFiniteView();

    const std::string saved = (dir / "saved.bvh").string();
    ASSERT_NE(saveAs(saved).find("was successful!"), std::string::npos);
    BVHFigure back;
    {
        OutputCapture quiet;
        ASSERT_EQ(back.readFile(saved), 0);
    }
    // The number of frames must survive saving and reading back, also when it is 0.
    EXPECT_EQ(back.numFrames, clip.frames);
}

// The clip names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Clips, DegenerateClipTest, ::testing::ValuesIn(degenerateClips()),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
