// The joint drawing's bones, spheres, skin and shadow, its failure reports, and trees past the stack.
#include "GLFeedback.h"
#include "GLTestContext.h"
#include "OutputCapture.h"
#include "TestTrees.h"
#include "motion/BVHNode.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace kestrune;

namespace {
void readLines(FrameReader way, BVHNode& root, int frames, const std::vector<StrVec>& lines) {
    // Room for all frames is made once, before the first line is read. A failed assertion below
    // leaves only this helper, not the calling test.
    root.allocateFrames(frames);
    for (const StrVec& line : lines) {
        int index = 0;
        ASSERT_EQ(readFrame(way, root, line, index), 0);
    }
}

// root at (1, 0, 0) with two bones: A up to (1, 2, 0), whose End Site lies 3
// along z, and B along x to (3, 0, 0), whose End Site is a bone of length zero.
// Frame 1 turns the root 90 degrees about z.
struct SmallTree {
    BVHNode root;
    explicit SmallTree(FrameReader way) {
        root.offset = Vector3(1, 0, 0);
        EXPECT_EQ(root.data.setSchema({"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation"}), 0);
        BVHNode* a = addChild(root, {0, 2, 0}, {"CHANNELS", "1", "Zrotation"});
        addChild(*a, {0, 0, 3}, {});
        BVHNode* b = addChild(root, {2, 0, 0}, {"CHANNELS", "1", "Xrotation"});
        addChild(*b, {0, 0, 0}, {});
        // The five values are the root's three angles followed by one each for A and B.
        readLines(way, root, 2, {{"0", "0", "0", "0", "0"}, {"90", "0", "0", "0", "0"}});
    }
    // The shadow pass comes last here so that it can be left out, whereas drawFrame takes it
    // second.
    int draw(int frame, bool skeleton, bool skin, bool joints, int shadowPass = 0) const {
        return root.drawFrame(frame, shadowPass, skeleton, skin, joints, nullptr);
    }
};

// A chain of `depth` joints, each 0.004 above its parent, ending in an End Site.
std::unique_ptr<BVHNode> makeChain(FrameReader way, int depth, bool lastLosesItsSample = false) {
    // The root counts as one of the joints, so the loop adds depth - 1 more. The End Site then
    // makes the number of bones equal to depth. At 1000 joints the chain is 4 units tall.
    auto root = std::make_unique<BVHNode>();
    EXPECT_EQ(root->data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
    BVHNode* node = root.get();
    for (int i = 1; i < depth; ++i) node = addChild(*node, {0, 0.004, 0}, {"CHANNELS", "1", "Zrotation"});
    addChild(*node, {0, 0.004, 0}, {});
    root->allocateFrames(1);
    int index = 0;
    // One channel per joint means one value per joint, and zeros keep the chain straight.
    EXPECT_EQ(readFrame(way, *root, StrVec(depth, "0"), index), 0);
    // Taking the sample away after reading leaves a tree that loads normally but whose deepest
    // joint has no rotation for frame 0.
    if (lastLosesItsSample) node->data.rotations.clear();
    return root;
}

bool near(const Vector3& a, const Vector3& b, double eps = 1e-4) {
    return a.minus(b).length() < eps;
}

bool hasLine(const Feedback& f, Vector3 a, Vector3 b) {
    for (const auto& l : f.lines) {
        // A line counts in either direction, so the tests do not depend on which end of a bone is
        // sent first.
        if ((near(l[0].p, a) && near(l[1].p, b)) || (near(l[0].p, b) && near(l[1].p, a))) return true;
    }
    return false;
}

void expectColour(const FeedbackVertex& v, float r, float g, float b) {
    EXPECT_NEAR(v.colour[0], r, 1e-3);
    EXPECT_NEAR(v.colour[1], g, 1e-3);
    EXPECT_NEAR(v.colour[2], b, 1e-3);
}

struct MatrixState {
    GLint depth;
    double m[16];
    // Constructing one of these records the current stack depth and top matrix. Comparing
    // MatrixState() with an earlier object therefore asks whether a drawing left things as it
    // found them.
    MatrixState() {
        depth = modelviewStackDepth();
        readModelview(m);
    }
    bool operator==(const MatrixState& o) const {
        if (depth != o.depth) return false;
        for (int i = 0; i < 16; ++i) {
            // The comparison is exact: restoring a matrix by popping gives back the same bits,
            // while undoing a transform by its inverse could leave rounding errors.
            if (m[i] != o.m[i]) return false;
        }
        return true;
    }
};

std::string report(const std::string& message) {
    // The captured output is compared as a whole, so the stars, the double space and the line ends
    // here are part of what is expected.
    return "***** Error occured in: BVHNode::drawFrame(int frameIndex)  *******\n>> " + message + " <<\n";
}

// Every test with the samples read both ways.
class BVHNodeGL : public ::testing::TestWithParam<FrameReader> {
protected:
    void SetUp() override {
        GLTestContext::makeCurrent();
        useTestProjection();
        glTranslated(0.25, -0.5, 0.125);  // a caller's matrix, kept by every drawing
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
    SmallTree tree{GetParam()};
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(FrameReaders, BVHNodeGL, ::testing::ValuesIn(kFrameReaders), frameReaderTestName);

TEST_P(BVHNodeGL, SkeletonDrawsOneLinePerBoneIncludingEndSites) {
    for (int frame : {0, 1}) {
        const Feedback f = captureFeedback([&] {
            // Drops the shift set by the fixture, so that the captured vertices can be compared
            // with the tree's own coordinates.
            glLoadIdentity();
            EXPECT_EQ(tree.draw(frame, true, false, false), 0);
        });
        EXPECT_TRUE(f.polygons.empty());
        if (frame == 0) {
            EXPECT_TRUE(hasLine(f, {1, 0, 0}, {1, 2, 0}));
            EXPECT_TRUE(hasLine(f, {1, 0, 0}, {3, 0, 0}));
            EXPECT_TRUE(hasLine(f, {1, 2, 0}, {1, 2, 3}));
        } else {
            // Turned by 90 degrees about z at (1, 0, 0), A's offset (0, 2, 0) becomes (-2, 0, 0),
            // which puts A at (-1, 0, 0). B moves to (1, 2, 0) in the same way. A's End Site keeps
            // its 3 along z.
            EXPECT_TRUE(hasLine(f, {1, 0, 0}, {-1, 0, 0}));
            EXPECT_TRUE(hasLine(f, {1, 0, 0}, {1, 2, 0}));
            EXPECT_TRUE(hasLine(f, {-1, 0, 0}, {-1, 0, 3}));
        }
        for (const auto& l : f.lines) {
            const bool zeroLength = near(l[0].p, l[1].p);
            // A line without length is accepted only where B stands, as that is the one bone of
            // length zero.
            EXPECT_TRUE(!zeroLength || near(l[0].p, frame == 0 ? Vector3(3, 0, 0) : Vector3(1, 2, 0)));
            expectColour(l[0], 0.85f, 0.85f, 0.95f);
        }
        // The bone of length zero may or may not come back as a line, so three and four are both
        // right.
        EXPECT_GE(f.lines.size(), 3u);
        EXPECT_LE(f.lines.size(), 4u);
    }
}

TEST_P(BVHNodeGL, JointSpheresSitOnJointsButNotOnEndSites) {
    const Feedback f = captureFeedback([&] {
        glLoadIdentity();
        EXPECT_EQ(tree.draw(0, false, false, true), 0);
    });
    EXPECT_TRUE(f.lines.empty());
    const Vector3 centres[] = {{1, 0, 0}, {1, 2, 0}, {3, 0, 0}};
    int verticesAt[3] = {0, 0, 0};
    for (const auto& polygon : f.polygons) {
        for (const FeedbackVertex& v : polygon) {
            int which = -1;
            for (int c = 0; c < 3; ++c) {
                // The centres are at least 2 apart and the radius is 0.5, so a vertex can lie on
                // one sphere only.
                if (std::abs(v.p.minus(centres[c]).length() - 0.5) < 2e-3) which = c;
            }
            // A vertex on none of the three spheres fails here. That rules out a sphere at an End
            // Site, such as the one at (1, 2, 3).
            ASSERT_GE(which, 0) << v.p.x << " " << v.p.y << " " << v.p.z;
            ++verticesAt[which];
            expectColour(v, 1.0f, 0.0f, 0.0f);
        }
    }
    for (int count : verticesAt) EXPECT_GT(count, 100);
    GLfloat diffuse[4];
    // Light settings are not part of the feedback, so they are read back separately once the
    // drawing is done.
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.9f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.2f);
}

// A joint with channels and no child joint is a joint, not an End Site: it is
// turned by its parent, draws its sphere, and no bone leads beyond it.
TEST_P(BVHNodeGL, AJointWithoutChildDrawsItsSphereButNoBoneBeyondIt) {
    BVHNode root;
    ASSERT_EQ(root.data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
    addChild(root, {0, 2, 0}, {"CHANNELS", "1", "Zrotation"});
    // The root's 90 degrees carry the child from (0, 2, 0) to (-2, 0, 0). The child's own 30
    // degrees move nothing, as no bone follows it.
    readLines(GetParam(), root, 1, {{"90", "30"}});
    const Feedback bones = captureFeedback([&] {
        glLoadIdentity();
        EXPECT_EQ(root.drawFrame(0, 0, true, false, false, nullptr), 0);
    });
    ASSERT_EQ(bones.lines.size(), 1u);
    EXPECT_TRUE(hasLine(bones, {0, 0, 0}, {-2, 0, 0}));
    const Feedback spheres = captureFeedback([&] {
        glLoadIdentity();
        EXPECT_EQ(root.drawFrame(0, 0, false, false, true, nullptr), 0);
    });
    const Vector3 centres[] = {{0, 0, 0}, {-2, 0, 0}};
    int verticesAt[2] = {0, 0};
    for (const auto& polygon : spheres.polygons) {
        for (const FeedbackVertex& v : polygon) {
            // The comparison adds 1 or 0. Vertices on neither sphere are not refused here, only
            // left uncounted.
            for (int c = 0; c < 2; ++c) verticesAt[c] += std::abs(v.p.minus(centres[c]).length() - 0.5) < 2e-3;
        }
    }
    EXPECT_GT(verticesAt[0], 100);
    EXPECT_GT(verticesAt[1], 100);
}

TEST_P(BVHNodeGL, SkinIsAnEllipsoidAlongEveryBoneAndZeroLengthBonesVanish) {
    const Feedback f = captureFeedback([&] {
        glLoadIdentity();
        EXPECT_EQ(tree.draw(0, false, true, false), 0);
    });
    EXPECT_TRUE(f.lines.empty());
    struct Bone {
        Vector3 from, to;
    };
    const Bone bones[] = {{{1, 0, 0}, {1, 2, 0}}, {{1, 0, 0}, {3, 0, 0}}, {{1, 2, 0}, {1, 2, 3}}};
    const Vector3 zeroBone(3, 0, 0);
    int verticesOn[3] = {0, 0, 0};
    for (const auto& polygon : f.polygons) {
        for (const FeedbackVertex& v : polygon) {
            expectColour(v, 0.9f, 0.9f, 0.1f);
            // The skin of the bone without length shrinks to this point. It is also the tip of B's
            // bone, so a few vertices of that ellipsoid are passed over as well.
            if (near(v.p, zeroBone, 1e-5)) continue;
            int which = -1;
            for (int b = 0; b < 3; ++b) {
                const Vector3 axis = bones[b].to.minus(bones[b].from);
                // h is half the bone's length and so the long half-axis; the ellipsoid is centred
                // on the middle of the bone.
                const double h = axis.length() / 2;
                const Vector3 u = axis.scaled(1 / axis.length());
                const Vector3 d = v.p.minus(bones[b].from.plus(axis.scaled(0.5)));
                const double along = d.dot(u);
                const double across = d.minus(u.scaled(along)).length();
                // The sum is 1 on the surface when the thickness is a fifth of the length. For a
                // bone of length 2, h is 1: the tip has along = 1 and across = 0, the waist along
                // = 0 and across = 0.2, and both give 1.
                const double e = std::pow(along / h, 2) + std::pow(across / (0.2 * h), 2);
                if (std::abs(e - 1) < 0.02) which = b;
            }
            ASSERT_GE(which, 0) << v.p.x << " " << v.p.y << " " << v.p.z;
            ++verticesOn[which];
        }
    }
    for (int count : verticesOn) EXPECT_GT(count, 100);
}

TEST_P(BVHNodeGL, ShadowPassDrawsEverythingBlack) {
    const Feedback f = captureFeedback([&] {
        glLoadIdentity();
        EXPECT_EQ(tree.draw(0, true, true, true, 1), 0);
    });
    // Both kinds must be present, or the colour loops below would pass without checking anything.
    ASSERT_FALSE(f.lines.empty());
    ASSERT_FALSE(f.polygons.empty());
    for (const auto& l : f.lines) expectColour(l[0], 0, 0, 0);
    for (const auto& p : f.polygons) expectColour(p[0], 0, 0, 0);
}

TEST_P(BVHNodeGL, NoFlagsAndNoBoxDrawNothing) {
    const MatrixState before;
    const Feedback f = captureFeedback([&] { EXPECT_EQ(tree.draw(0, false, false, false), 0); });
    EXPECT_TRUE(f.lines.empty());
    EXPECT_TRUE(f.polygons.empty());
    EXPECT_TRUE(MatrixState() == before);
}

TEST_P(BVHNodeGL, LeafDrawsNothingAndPushesNothing) {
    BVHNode leaf;
    const MatrixState before;
    // A node without channels or children has no sample for frame 0 either, yet the call must
    // succeed with all three flags on.
    const Feedback f = captureFeedback([&] { EXPECT_EQ(leaf.drawFrame(0, 0, true, true, true, nullptr), 0); });
    EXPECT_TRUE(f.lines.empty() && f.polygons.empty());
    EXPECT_TRUE(MatrixState() == before);
}

TEST_P(BVHNodeGL, FailuresLeaveTheStackAsFoundAndReportOncePerAncestor) {
    // root -> J1 -> J2 -> End Site, where J2's channels vary per case. A
    // joint without rotation channels is not turned, and draws.
    struct Case {
        StrVec j2Channels;
        int frame;
        int code;
        // The reports come out from the bottom up: first the joint that fails, then one line for
        // each joint above it. A failure in J2 therefore adds two child reports, from J1 and from
        // the root.
        std::string output;
        bool j2LosesItsSample = false;
    };
    const std::string rotation = report("Rotation Failed.  Double Pop Matrix.");
    const std::string child = report("Drawing Child frame Failed!");
    const std::string badAxis =
        "***** Error occured in: DataContainer::pushRotation()  *******\n"
        ">> Invalid Index into Rotation Matrix Index <<\n";
    // Frames 1 and -1 do not exist, so the root itself fails and no child report follows. A J2
    // with only a position channel or with none is drawn normally. The last two cases fail inside
    // J2, and a bad axis is first reported by pushRotation itself.
    const Case cases[] = {
        {{"CHANNELS", "1", "Yrotation"}, 1, 15, rotation},
        {{"CHANNELS", "1", "Yrotation"}, -1, 15, rotation},
        {{"CHANNELS", "1", "Xposition"}, 0, 0, ""},
        {{}, 0, 0, ""},
        {{"CHANNELS", "1", "Yrotation"}, 0, 15, rotation + child + child, true},
        {{"CHANNELS", "2", "Xrotation", "Yrotation"}, 0, 16, badAxis + rotation + child + child},
    };
    for (const Case& c : cases) {
        BVHNode root;
        EXPECT_EQ(root.data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
        BVHNode* j1 = addChild(root, {0, 1, 0}, {"CHANNELS", "1", "Zrotation"});
        BVHNode* j2 = addChild(*j1, {0, 1, 0}, c.j2Channels);
        addChild(*j2, {0, 1, 0}, {});
        root.allocateFrames(1);
        int index = 0;
        // The line holds enough values for the case with the most channels. The others leave some
        // unread, and reading must still succeed.
        ASSERT_EQ(readFrame(GetParam(), root, StrVec{"10", "20", "30", "40"}, index), 0);
        // The damage is done after the line has been read, so that the failure belongs to the
        // drawing alone.
        if (c.code == 16) j2->data.format.channels[1].axis = 7;
        if (c.j2LosesItsSample) j2->data.rotations.clear();

        const MatrixState before;
        // Capturing starts just before the drawing, so the text holds nothing from building or
        // reading the tree.
        OutputCapture out;
        EXPECT_EQ(root.drawFrame(c.frame, 0, true, true, true, nullptr), c.code);
        EXPECT_EQ(out.text(), c.output) << joinTokens(c.j2Channels);
        // In the bad axis case J2's first rotation has already been applied when the second fails,
        // so its level has to be taken off the stack as well.
        EXPECT_TRUE(MatrixState() == before) << joinTokens(c.j2Channels);
    }
}

TEST_P(BVHNodeGL, DeepestAcceptedTreeDrawsCompletelyPastTheMatrixStack) {
    // OpenGL guarantees only 32 levels for the modelview stack, so a tree this deep cannot count
    // on one level per joint.
    std::unique_ptr<BVHNode> chain = makeChain(GetParam(), 1000);
    glLoadIdentity();
    const MatrixState before;
    const Feedback f = captureFeedback([&] { EXPECT_EQ(chain->drawFrame(0, 0, true, false, false, nullptr), 0); });
    EXPECT_TRUE(MatrixState() == before);
    ASSERT_EQ(f.lines.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        // The joints are 0.004 apart and hasLine allows 0.0001, so a bone cannot be mistaken for
        // its neighbour.
        EXPECT_TRUE(hasLine(f, {0, 0.004 * i, 0}, {0, 0.004 * (i + 1), 0})) << i;
    }
    // Skin and spheres are drawn without capturing; only the result and the untouched matrix
    // matter here.
    EXPECT_EQ(chain->drawFrame(0, 0, true, true, true, nullptr), 0);
    EXPECT_TRUE(MatrixState() == before);
}

TEST_P(BVHNodeGL, NearlyFullStackGivesTheSamePicture) {
    const Feedback normal = captureFeedback([&] { tree.draw(1, true, true, true); });
    // A push copies the top matrix, so the drawing starts from the same transform as before and
    // only the room on the stack shrinks.
    for (int i = 0; i < 30; ++i) glPushMatrix();
    const MatrixState before;
    const Feedback crowded = captureFeedback([&] { EXPECT_EQ(tree.draw(1, true, true, true), 0); });
    EXPECT_TRUE(MatrixState() == before);
    // The extra levels come off before the assertions below, since a failed one would leave the
    // test with the stack still full.
    for (int i = 0; i < 30; ++i) glPopMatrix();
    ASSERT_EQ(crowded.lines.size(), normal.lines.size());
    ASSERT_EQ(crowded.polygons.size(), normal.polygons.size());
    for (std::size_t i = 0; i < normal.lines.size(); ++i) {
        // Lines are compared index by index, so the order of drawing must also be the same with
        // little room as with plenty.
        EXPECT_TRUE(near(crowded.lines[i][0].p, normal.lines[i][0].p, 1e-9));
        EXPECT_TRUE(near(crowded.lines[i][1].p, normal.lines[i][1].p, 1e-9));
    }
}

TEST_P(BVHNodeGL, FailureAtTheBottomOfTheDeepestTreeUnwindsEveryLevel) {
    std::unique_ptr<BVHNode> chain = makeChain(GetParam(), 1000, true);
    const MatrixState before;
    OutputCapture out;
    // The code of the deepest joint is handed up unchanged through all 1000 levels.
    EXPECT_EQ(chain->drawFrame(0, 0, true, true, true, nullptr), 15);
    std::string expected = report("Rotation Failed.  Double Pop Matrix.");
    // The failing joint is one of the 1000, which leaves 999 ancestors with one report each.
    for (int i = 0; i < 999; ++i) expected += report("Drawing Child frame Failed!");
    EXPECT_EQ(out.text(), expected);
    EXPECT_TRUE(MatrixState() == before);
}
