// The scene's pixels: floor tiles, shadows, light marker, mirror image, box, strobes and GL state.
#include "OutputCapture.h"
#include "ScenePicture.h"
#include "SharedData.h"
#include "render/GLHelpers.h"
#include "render/SpotLight.h"

#include <set>

using namespace kestrune;

namespace {
// Renders the scene offscreen of any expectation file and judges single pixels: a world point is
// projected to the picture and its colour compared with that of floor, shadow, skin or box line.
// Most tests render once before and once after a change, so that the difference can come only from
// that change. The later tests look at OpenGL itself, at error reports, light settings and the
// state a frame leaves behind. These depend on the context being current and on errors being read,
// because both outlive a single call.
const Rgb kEvenTile = {0, 124, 18};  // (0.0, 0.7, 0.1) at alpha 0.7 over black
const Rgb kOddTile = {0, 89, 18};    // (0.0, 0.5, 0.1) at alpha 0.7 over black

// The tolerance holds for each channel by itself. At the default of 3 the two tile colours stay
// apart, since their greens differ by 35.
bool near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool isFloor(Rgb c) { return near(c, kEvenTile) || near(c, kOddTile); }
// The box's lit lines: pure green, unlike the floor's blue-tinged tiles.
bool isGreenLine(Rgb c) { return c.g >= 40 && c.r <= 8 && c.b <= 8; }
// The figure's yellow skin, lit or in shadow.
bool isSkin(Rgb c) { return c.r >= 25 && c.b < c.r / 2; }

// Whether any pixel within `radius` of the point's projection passes the test.
template <typename Test>
bool anyAround(const ScenePicture& view, const Picture& picture, const Vector3& p, Test test,
               int radius = 2) {
    // Lines are thin and may be rasterised a pixel or so off the projected point, so a square is
    // searched: radius 2 covers 5 x 5 = 25 pixels.
    int x, y;
    view.project(p, x, y);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (test(picture.at(x + dx, y + dy))) return true;
    return false;
}

class DrawingTest : public ::testing::Test {
protected:
    // The clip's figure is two equal bones in a row, so the default bone gives a pose 60 high
    // above its placement.
    void load(const std::vector<Vector3>& placements, const Vector3& bone = {0, 30, 0}) {
        OutputCapture quiet;
        ASSERT_EQ(view.scene().document().figure().readFile(writeStickClip(dir, placements, bone)), 0);
    }

    ScenePicture view;
    std::filesystem::path dir = makeTempDir("drawing");
};
}  // namespace

TEST_F(DrawingTest, FloorTilesAlternateBetweenTheTwoColours) {
    // Lifts every control point, the light's marker included, far above the floor so that no
    // marker covers a tile's centre.
    for (ControlPoint& marker : view.scene().document().controlPoints()) marker.setPosition(0, 1000, 0);
    const Picture picture = view.render();
    int checked = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            int x, y;
            // Tiles are 30 wide and these are their centres, from -135 for index 0 to 135 for
            // index 9, so the floor reaches from -150 to 150 on both axes.
            view.project({-135.0 + 30 * i, 0, -135.0 + 30 * j}, x, y);
            // Some tiles project outside the picture from the start camera, and there is no pixel
            // to read for them.
            if (!picture.contains(x, y)) continue;
            const Rgb expected = (i + j) % 2 ? kOddTile : kEvenTile;
            const Rgb seen = picture.at(x, y);
            EXPECT_TRUE(near(seen, expected))
                << "tile " << i << "," << j << ": " << seen.r << " " << seen.g << " " << seen.b;
            ++checked;
        }
    }
    // Keeps the test from passing by skipping: without it a camera that saw no floor would check
    // nothing.
    EXPECT_GE(checked, 40);
    // Beyond the floor's far edge the background stays black.
    EXPECT_TRUE(isBlack(view.pixelOf(picture, {0, 0, -200})));
}

TEST_F(DrawingTest, StartMarkersCastBlackShadowsAndTheLightNone) {
    const Picture picture = view.render();
    // The light falls from (-40, 100, 0): a point at height y lands 0.4 y further along +x.
    EXPECT_TRUE(isBlack(view.pixelOf(picture, {7.5, 0, 4})));   // cube at (4, 1, 4)
    // This cube's centre is 5 high, so its shadow is centred near x = 4 + 0.4 * 5 = 6. The point
    // at 9 lies further out in the same shadow.
    EXPECT_TRUE(isBlack(view.pixelOf(picture, {9.0, 0, -4})));  // cube at (4, 5, -4)
    // Along the same z as the first cube but past the end of its shadow, which bounds how long the
    // shadow may be.
    EXPECT_TRUE(isFloor(view.pixelOf(picture, {12, 0, 4})));
    EXPECT_TRUE(isFloor(view.pixelOf(picture, {-40, 0, 0})));   // under the light marker
}

TEST_F(DrawingTest, LightMarkerIsAYellowSphereThatMovesWithTheLight) {
    Picture picture = view.render();
    Rgb sphere = view.pixelOf(picture, {-40, 40, 0});
    EXPECT_GE(sphere.r, 40);
    // Equal red and green with almost no blue is yellow at whatever brightness the lighting gives,
    // so only a lower limit is set for the brightness.
    EXPECT_NEAR(sphere.r, sphere.g, 3);
    EXPECT_LE(sphere.b, 4);

    // The first control point is the light's. Its old place must show floor again, which tells a
    // moved sphere from a second one.
    view.scene().document().controlPoints().front().setPosition(40, 40, 0);
    picture = view.render();
    EXPECT_TRUE(isFloor(view.pixelOf(picture, {-40, 40, 0})));
    sphere = view.pixelOf(picture, {40, 40, 0});
    EXPECT_GE(sphere.r, 40);
    EXPECT_LE(sphere.b, 4);
}

TEST_F(DrawingTest, FigureIsMirroredThroughTheTranslucentFloor) {
    // Taken before the clip is loaded, as the picture to compare with.
    const Picture empty = view.render();
    load({{0, 0, 0}});
    const Picture loaded = view.render();
    // The upper bone's mirror image, seen through the floor in front of the figure.
    const Rgb before = view.pixelOf(empty, {0, -45, 0});
    // Both tile colours have no red, so a rise in red at this point must come from the yellow
    // figure behind the floor.
    const Rgb after = view.pixelOf(loaded, {0, -45, 0});
    EXPECT_TRUE(isFloor(before));
    EXPECT_GE(after.r, before.r + 8) << after.r << " " << after.g << " " << after.b;
    // Beside the figure the floor shows nothing mirrored.
    EXPECT_TRUE(isFloor(view.pixelOf(loaded, {60, -45, 0})));
}

TEST_F(DrawingTest, NothingIsMirroredAboveTheFloor) {
    const Picture empty = view.render();
    // The pose reaches from y = -70 to -10, so an unclipped mirror image would fill 10 to 70,
    // where the three heights below are looked at.
    load({{0, -70, 0}});  // the figure hangs below the floor: its mirror would stand above it
    const Picture loaded = view.render();
    for (double y : {20.0, 40.0, 55.0}) {
        const Rgb before = view.pixelOf(empty, {0, y, 0});
        const Rgb after = view.pixelOf(loaded, {0, y, 0});
        // Tolerance 0: even a faint trace of the mirror image above the floor fails.
        EXPECT_TRUE(near(before, after, 0)) << "height " << y;
    }
    // The figure itself shows through the floor.
    EXPECT_FALSE(near(view.pixelOf(empty, {0, -40, 0}), view.pixelOf(loaded, {0, -40, 0}), 10));
}

TEST_F(DrawingTest, BoundBoxShowsGreenEdgesAroundThePose) {
    load({{0, 0, 0}}, {20, 30, 10});  // the pose spans (0, 0, 0) to (40, 60, 20)
    // The two points are the middles of box edges: (20, 60, 20) on the top edge at z = 20 and (40,
    // 30, 20) on the upright edge at x = 40.
    const auto edgeIsGreen = [&](const Picture& picture) {
        return anyAround(view, picture, {20, 60, 20}, isGreenLine) &&
               anyAround(view, picture, {40, 30, 20}, isGreenLine);
    };
    // Without the box neither the figure nor the floor may pass for a green line, or the check
    // after switching it on would prove nothing.
    EXPECT_FALSE(edgeIsGreen(view.render()));
    view.scene().setShowBoundBox(true);
    EXPECT_TRUE(edgeIsGreen(view.render()));
}

TEST_F(DrawingTest, BoundBoxWithoutAFigureShowsNothing) {
    const Picture plain = view.render();
    view.scene().setShowBoundBox(true);
    // Pictures are compared pixel for pixel, so not even a degenerate box at the origin may be
    // drawn.
    EXPECT_EQ(view.render(), plain);
}

TEST_F(DrawingTest, AFrameBeyondTheClipShowsTheLastFrameWithItsBoundBox) {
    load({{-60, 0, 0}, {-30, 0, 0}, {0, 0, 0}}, {20, 30, 10});
    view.scene().setShowBoundBox(true);
    view.setFrame(2);
    const Picture last = view.render();
    view.setFrame(50);
    // The document holds the frame to the clip: 50 becomes 2, the last index of three frames.
    EXPECT_EQ(view.scene().document().currentFrame(), 2);
    OutputCapture out;
    const Picture picture = view.render();
    EXPECT_EQ(out.text(), "") << "nothing lies beyond the clip to report";
    EXPECT_TRUE(anyAround(view, picture, {20, 60, 20}, isGreenLine));
    EXPECT_TRUE(isFloor(view.pixelOf(picture, {-60, 0, 30})));
    // Equal to the picture of frame 2 in every pixel, so figure, shadow and box all use the same
    // held frame.
    EXPECT_EQ(picture, last);
}

TEST_F(DrawingTest, StrobingDrawsEarlierFramesByTheDelay) {
    // Frame f stands at x = -72 + 12 f, so each drawn frame shows at its own place;
    // the pixels looked at lie on the skin beside the bone line.
    std::vector<Vector3> placements;
    for (int f = 0; f < 13; ++f) placements.push_back({-72.0 + 12 * f, 0, 0});
    load(placements);
    struct Case {
        // The number of strobes counts the current frame too: frame 10 with delay 1 and 5 strobes
        // draws 10, 9, 8, 7 and 6. With delay 3 it draws 10, 7, 4 and 1, and the next, -2, falls
        // before the clip and is dropped.
        int frame, delay, strobes;
        std::set<int> drawn;
    };
    const Case cases[] = {{10, 3, 5, {7, 4, 1, 10}},
                          {10, 1, 5, {9, 8, 7, 6, 10}},
                          {0, 2, 5, {0}},
                          {12, 4, 2, {8, 12}}};
    for (const Case& c : cases) {
        view.scene().setStrobing(true);
        view.scene().setStrobeFrameDelay(c.delay);
        view.scene().setNumStrobes(c.strobes);
        view.setFrame(c.frame);
        const Picture picture = view.render();
        for (int f = 0; f < 13; ++f) {
            // Half way up the lower bone and 1.5 to the side of the bone line: frame 10 stands at
            // x = 48 and is looked at in 49.5.
            const Rgb seen = view.pixelOf(picture, {-70.5 + 12 * f, 15, 0});
            const bool drawn = isSkin(seen);
            EXPECT_EQ(drawn, c.drawn.count(f) == 1)
                << "frame " << c.frame << " delay " << c.delay << " strobes " << c.strobes
                << ": frame " << f << " seen as " << seen.r << " " << seen.g << " " << seen.b;
        }
    }
    // The delay and number of strobes from the last case stay set, so the single figure below is
    // due to the switch alone.
    view.scene().setStrobing(false);
    view.setFrame(10);
    const Picture single = view.render();
    for (int f = 0; f < 13; ++f)
        EXPECT_EQ(isSkin(view.pixelOf(single, {-70.5 + 12 * f, 15, 0})), f == 10) << f;
}

TEST_F(DrawingTest, OpenGLErrorsAreReportedAndDrawingGoesOn) {
    view.scene().make_current();
    // glGetError() hands out one recorded error at a time, so it is called until none is left; an
    // older error would otherwise be reported in place of the one raised here.
    while (glGetError() != GL_NO_ERROR) {
    }
    {
        // Captures descriptor 2, standard error, where the reports go.
        OutputCapture err(2);
        glEnable(0x7fff);
        checkGLError(42, "somewhere.cpp");
        // Prints nothing: the first check has already read the error and so cleared it.
        checkGLError(43, "somewhere.cpp");
        EXPECT_EQ(err.text(), "OpenGL Error (file somewhere.cpp: line 42): invalid enumerant\n");
    }
    OutputCapture err(2);
    // The error is left pending on purpose, for a check inside draw() to find.
    glEnable(0x7fff);
    view.scene().draw();
    const std::string text = err.text();
    EXPECT_EQ(text.rfind("OpenGL Error (file ", 0), 0u) << text;
    EXPECT_NE(text.find("GSceneWindowDrawing.cpp: line "), std::string::npos) << text;
    EXPECT_NE(text.find("): invalid enumerant\n"), std::string::npos) << text;
    // The first line break is also the last character. One error must give one report, not one
    // from every later check in the frame.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line only: " << text;
}

TEST_F(DrawingTest, SpotLightIsGivenInEyeCoordinates) {
    view.scene().make_current();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL transforms a light's position by the modelview matrix in force when it is set. Under
    // this translation (1, 2, 3) would be read back as (101, 202, 303), so the values below show
    // that it was set under the identity.
    glTranslated(100, 200, 300);
    const GLfloat position[4] = {1, 2, 3, 1};
    const GLfloat direction[4] = {0.5f, -0.5f, 0, 1};
    setupSpotLight(GL_LIGHT3, position, direction, 20, 1.0f, 0.0005f, 0.00001f, 1.02f);

    GLfloat p[4], d[3], value;
    glGetLightfv(GL_LIGHT3, GL_POSITION, p);
    glGetLightfv(GL_LIGHT3, GL_SPOT_DIRECTION, d);
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[1], 2);
    EXPECT_FLOAT_EQ(p[2], 3);
    EXPECT_FLOAT_EQ(d[0], 0.5f);
    EXPECT_FLOAT_EQ(d[1], -0.5f);
    EXPECT_FLOAT_EQ(d[2], 0);
    const std::pair<GLenum, GLfloat> settings[] = {{GL_SPOT_CUTOFF, 20},
                                                   {GL_CONSTANT_ATTENUATION, 1.0f},
                                                   {GL_LINEAR_ATTENUATION, 0.0005f},
                                                   {GL_QUADRATIC_ATTENUATION, 0.00001f},
                                                   {GL_SPOT_EXPONENT, 1.02f}};
    for (const auto& [name, expected] : settings) {
        glGetLightfv(GL_LIGHT3, name, &value);
        EXPECT_FLOAT_EQ(value, expected) << name;
    }
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The caller's translation is back after the call, so setting the light does not disturb what
    // is drawn next.
    EXPECT_EQ(m[12], 100);
    glDisable(GL_LIGHT3);
}

TEST_F(DrawingTest, LightSitsAtTheMarkerInWorldCoordinates) {
    view.render();
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);  // the camera view that draw() leaves
    GLfloat p[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, p);
    const double world[3] = {-40, 40, 0};
    for (int r = 0; r < 3; ++r) {
        // Row r of the column-major matrix times the marker's world position. OpenGL returns light
        // positions in eye coordinates, so the world position has to be brought there before
        // comparing.
        const double eye = m[r] * world[0] + m[4 + r] * world[1] + m[8 + r] * world[2] + m[12 + r];
        EXPECT_NEAR(p[r], eye, 1e-3) << r;
    }
    GLfloat d[3];
    glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, d);
    // The direction is the same plain value whatever the camera: it is given in eye coordinates,
    // unlike the position.
    EXPECT_FLOAT_EQ(d[0], 0.5f);
    EXPECT_FLOAT_EQ(d[1], -0.5f);
    // What draw() leaves behind.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Drawing the floor, shadows and mirror image may switch these, so the end of a frame is where
    // a missing restore shows.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
}

// A frame, strobed or not, leaves blending and the light colours the
// materials set as they were before it.
TEST_F(DrawingTest, AFrameLeavesTheStateItChangesAsItFoundIt) {
    std::vector<Vector3> placements;
    for (int f = 0; f < 13; ++f) placements.push_back({-72.0 + 12 * f, 0, 0});
    load(placements);
    // With 13 frames, frame 10 has earlier ones to strobe, so the second pass really draws more
    // than the current figure.
    view.setFrame(10);
    for (bool strobing : {false, true}) {
        view.scene().setStrobing(strobing);
        // A first frame sets the light's colours, so that the values read next are those a frame
        // starts with and not the context's defaults.
        view.render();  // the lights of a frame are set at its start
        GLfloat diffuse[4], after[4];
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glDisable(GL_BLEND);
        // A known blend function, which replaces the source over the destination, to be found
        // again after the frame. Blending that sets its own factors has to put these back.
        glBlendFunc(GL_ONE, GL_ZERO);
        view.render();
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << strobing;
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_EQ(source, GL_ONE) << strobing;
        EXPECT_EQ(destination, GL_ZERO) << strobing;
        // Compared exactly, since a restored colour is the same value and not a recomputed one.
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, after);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], diffuse[i]) << strobing;
    }
}

namespace {
// Every size the window may take draws without an OpenGL error, the
// smallest ones included.
TEST(SmallSceneDrawing, NoSizeOfTheWindowGivesAnOpenGLError) {
    const std::filesystem::path dir = makeTempDir("drawing");
    for (const auto& [width, height] : {std::pair{855, 715}, {320, 240}, {250, 200}, {120, 90}, {40, 30}, {1, 1}}) {
        // A new view for each size, so no size inherits the state or errors of the one before.
        ScenePicture view(width, height);
        {
            OutputCapture quiet;
            // The two placements differ, so the clip has a path of some length to draw and not
            // just a standing figure.
            ASSERT_EQ(view.scene().document().load(writeStickClip(dir, {{0, 0, 0}, {40, 0, 10}})), true);
        }
        // Opened after loading, so that only what the frame itself reports is counted.
        OutputCapture err(2);
        view.render();
        EXPECT_EQ(err.text(), "") << width << " x " << height;
    }
}
}  // namespace
