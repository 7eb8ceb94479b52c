// The pose on the processor: placement, yaw, offsets (moved by the translation
// samples of joints below the root) and rotations in each joint's channel
// order, in depth-first pre-order; the box it measures and
// what it reports where a joint cannot be turned; no allocation once warm.
#include "BVHFiles.h"
#include "OutputCapture.h"
#include "ReferencePositions.h"
#include "TestTrees.h"
#include "TranslatingJoints.h"
#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"
#include "math/BoundBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

using namespace kestrune;

namespace {
int allocations = 0;
}  // namespace

// The replacements pair malloc with free; GCC 12 sees only the inlined free
// beside a library operator new and warns of a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {
// Root at OFFSET (1, 0, 0) turned by Z = 90 and X = 90 in the given order,
// a Chest at (0, 2, 0) with Yrotation 0, an End Site at (0, 0, 3) above it.
void makeFigure(BVHFigure& f, const StrVec& rootChannels, FrameReader way) {
    f.root = std::make_unique<BVHNode>();
    f.root->offset = Vector3(1, 0, 0);
    EXPECT_EQ(f.root->data.setSchema(rootChannels), 0);
    BVHNode* chest = addChild(*f.root, {0, 2, 0}, {"CHANNELS", "1", "Yrotation"});
    addChild(*chest, {0, 0, 3}, {});
    ASSERT_EQ(readOnlyFrame(f, way, StrVec{"90", "90", "0"}), 0);
}

void expectNear(const Vector3& got, const Vector3& expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-12);
    EXPECT_NEAR(got.y, expected.y, 1e-12);
    EXPECT_NEAR(got.z, expected.z, 1e-12);
}
}  // namespace

TEST(FigurePose, PlacesEveryNodeThroughPlacementYawOffsetsAndRotationsInChannelOrder) {
    struct Case {
        const char* first;
        const char* second;
        bool adjust;  // placement (10, 0, 5), sway (1, 1, 1), yaw 90
        Vector3 root, chest, end;
    };
    const Case cases[] = {
        {"Zrotation", "Xrotation", false, {11, 0, 5}, {11, 0, 7}, {14, 0, 7}},
        {"Xrotation", "Zrotation", false, {11, 0, 5}, {9, 0, 5}, {9, -3, 5}},
        {"Zrotation", "Xrotation", true, {11, 1, 5}, {13, 1, 5}, {13, 1, 2}},
    };
    for (const Case& c : cases) {
        for (FrameReader way : kFrameReaders) {
            SCOPED_TRACE(std::string(c.first) + " " + c.second + (c.adjust ? " adjusted" : "") + ", " +
                         frameReaderName(way));
            BVHFigure f;
            makeFigure(f, {"CHANNELS", "2", c.first, c.second}, way);
            f.placementTrack[0] = Vector3(10, 0, 5);
            f.offsetTrack[0] = Vector3(1, 1, 1);
            f.yawTrack[0].setY(90);
            f.setAdjustOffsets(c.adjust);
            f.setAdjustRotation(c.adjust);

            FigurePose pose;
            ASSERT_EQ(pose.evaluate(f, 0), 0);
            ASSERT_EQ(pose.size(), 3u);
            EXPECT_EQ(&pose.node(0), f.root.get());
            EXPECT_EQ(pose.parent(0), FigurePose::kNoNode);
            EXPECT_EQ(pose.parent(1), 0u);
            EXPECT_EQ(pose.parent(2), 1u);
            expectNear(pose.position(0), c.root);
            expectNear(pose.position(1), c.chest);
            expectNear(pose.position(2), c.end);
            // A node's transform carries its own rotation: the End Site's point
            // (0, 0, 3) beyond the Chest is where the End Site stands.
            expectNear(pose.transform(1).apply(Vector3(0, 0, 3)), c.end);
        }
    }
}

TEST(FigurePose, NodesComeInFileOrderWithEndSitesUnturned) {
    for (FrameReader way : kFrameReaders) {
        SCOPED_TRACE(frameReaderName(way));
        BVHFigure f;
        f.root = std::make_unique<BVHNode>();
        EXPECT_EQ(f.root->data.setSchema({"CHANNELS", "1", "Yrotation"}), 0);
        BVHNode* left = addChild(*f.root, {1, 0, 0}, {"CHANNELS", "1", "Zrotation"});
        addChild(*left, {1, 0, 0}, {});
        BVHNode* right = addChild(*f.root, {-1, 0, 0}, {"CHANNELS", "1", "Zrotation"});
        addChild(*right, {-1, 0, 0}, {});
        ASSERT_EQ(readOnlyFrame(f, way, StrVec{"0", "90", "-90"}), 0);

        FigurePose pose;
        ASSERT_EQ(pose.evaluate(f, 0), 0);
        const BVHNode* order[] = {f.root.get(), left, left->children[0].get(), right, right->children[0].get()};
        const std::size_t parents[] = {FigurePose::kNoNode, 0, 1, 0, 3};
        ASSERT_EQ(pose.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(&pose.node(i), order[i]) << i;
            EXPECT_EQ(pose.parent(i), parents[i]) << i;
        }
        expectNear(pose.position(2), {1, 1, 0});
        expectNear(pose.position(4), {-1, 1, 0});
        for (int k = 0; k < 9; ++k) EXPECT_EQ(pose.transform(2).r[k], pose.transform(1).r[k]);
    }
}

namespace {
// The pose and code a new pose gives for the frame, to the last bit.
void expectAsAFreshPose(const FigurePose& got, int code, const BVHFigure& f, int frame) {
    FigurePose fresh;
    EXPECT_EQ(code, fresh.evaluate(f, frame));
    ASSERT_EQ(got.size(), fresh.size());
    EXPECT_EQ(got.failedNode(), fresh.failedNode());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(&got.node(i), &fresh.node(i)) << i;
        EXPECT_EQ(got.parent(i), fresh.parent(i)) << i;
        const RigidTransform a = got.transform(i), b = fresh.transform(i);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(a.r[k], b.r[k]) << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a.t[k], b.t[k]) << i;
    }
}

void expectLikeAFreshPose(FigurePose& reused, const BVHFigure& f) {
    const int code = reused.evaluate(f, 0);
    expectAsAFreshPose(reused, code, f, 0);
}

// The same through a run of frames.
void expectRunLikeFreshPoses(FigurePose& reused, const BVHFigure& f) {
    int frames = 0;
    reused.evaluateFrames(f, 0, f.numFrames, [&](int frame, int code) {
        EXPECT_EQ(frame, frames++);
        expectAsAFreshPose(reused, code, f, frame);
    });
    EXPECT_EQ(frames, f.numFrames);
}
}  // namespace

// A pose keeps the shape of the tree from one call to the next; whatever
// changed in the tree or a schema since, it places the nodes as a new pose
// does.
TEST(FigurePose, ReusedPoseFollowsEveryChangeOfTheTree) {
    using Change = void (*)(BVHFigure&);
    const std::pair<const char*, Change> changes[] = {
        {"channel order", [](BVHFigure& f) { f.root->data.format.channels[0].axis = 0; }},
        {"channel kind", [](BVHFigure& f) { f.root->data.format.channels[1].type = ChannelType::TRANSLATE; }},
        {"channel without an axis", [](BVHFigure& f) { f.root->children[0]->data.format.channels[0].axis = 7; }},
        {"fewer channels", [](BVHFigure& f) { f.root->data.format.numChannels = 1; }},
        {"End Site added", [](BVHFigure& f) { addChild(*f.root->children[0]->children[0], {0, 0, 4}, {}); }},
        {"End Site removed", [](BVHFigure& f) { f.root->children[0]->children.clear(); }},
        {"children swapped", [](BVHFigure& f) { std::swap(f.root->children[0], f.root->children[1]); }},
        {"End Site replaced", [](BVHFigure& f) {
             BVHNode& chest = *f.root->children[0];
             chest.children[0] = std::make_unique<BVHNode>(&chest);
             chest.children[0]->offset = Vector3(0, 7, 0);
         }},
        {"root replaced", [](BVHFigure& f) {
             f.root = std::make_unique<BVHNode>();
             EXPECT_EQ(f.root->data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
             addChild(*f.root, {0, 1, 0}, {});
             f.root->allocateFrames(1);
             int index = 0;
             ASSERT_EQ(readFrame(FrameReader::Line, *f.root, StrVec{"90"}, index), 0);
         }},
        {"more channels", [](BVHFigure& f) {
             DataFormat& format = f.root->children[0]->data.format;
             format.channels[1] = {ChannelType::ROTATE, 0, true};
             format.numChannels = 2;
             f.root->children[0]->data.rotations[0] = Vector3(90, 0, 0);
         }},
        {"samples moved", [](BVHFigure& f) {
             std::vector<Vector3>& samples = f.root->data.rotations;
             std::vector<Vector3> moved(samples.size(), Vector3(0, 30, 60));
             samples.swap(moved);
         }},
        {"offset moved", [](BVHFigure& f) { f.root->children[0]->offset = Vector3(0, 5, 1); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        BVHFigure f;
        makeFigure(f, {"CHANNELS", "2", "Zrotation", "Xrotation"}, FrameReader::Line);
        addChild(*f.root, {-1, 0, 0}, {});
        FigurePose reused, reusedForARun;
        ASSERT_EQ(reused.evaluate(f, 0), 0);
        ASSERT_EQ(reusedForARun.evaluate(f, 0), 0);
        change(f);
        expectLikeAFreshPose(reused, f);
        expectRunLikeFreshPoses(reusedForARun, f);
    }
}

namespace {
// A root with translations and Z, Y, X rotations, two legs turned in other
// orders with End Sites at their ends; every frame turned, placed, swayed
// and yawed differently.
struct MovingFigure {
    static constexpr int kFrames = 11;
    BVHFigure f;
    BVHNode* knee = nullptr;
    BVHNode* right = nullptr;
    MovingFigure() {
        f.root = std::make_unique<BVHNode>();
        EXPECT_EQ(f.root->data.setSchema({"CHANNELS", "6", "Xposition", "Yposition", "Zposition", "Zrotation",
                                          "Yrotation", "Xrotation"}),
                  0);
        BVHNode* left = addChild(*f.root, {1, 0, 0}, {"CHANNELS", "3", "Xrotation", "Yrotation", "Zrotation"});
        knee = addChild(*left, {0, -2, 0}, {"CHANNELS", "2", "Zrotation", "Xrotation"});
        addChild(*knee, {0, -2, 1}, {});
        right = addChild(*f.root, {-1, 0, 0}, {"CHANNELS", "3", "Yrotation", "Zrotation", "Xrotation"});
        addChild(*right, {0, -3, 0}, {});
        for (BVHNode* joint : {f.root.get(), left, knee, right}) joint->data.rotations.resize(kFrames);
        f.numFrames = kFrames;
        f.resizeTracks(kFrames);
        for (int k = 0; k < kFrames; ++k) {
            double j = 1;
            for (BVHNode* joint : {f.root.get(), left, knee, right}) {
                joint->data.rotations[k] = Vector3(37.0 * k + j, -23.0 * k, 11.0 * k * j);
                ++j;
            }
            f.placementTrack[k] = Vector3(k, 0.5 * k, -k);
            f.offsetTrack[k] = Vector3(0.1 * k, 1, 0);
            f.yawTrack[k].setY(13.0 * k);
        }
    }
};
}  // namespace

// A run poses each frame of its range within the clip, in order, as a pose
// of that one frame does: turned or not, with joints that cannot be turned
// at some frames.
TEST(FigurePose, RunOfFramesPosesEachAsEvaluatingItAlone) {
    using Change = void (*)(MovingFigure&);
    constexpr std::size_t none = FigurePose::kNoNode;
    struct Case {
        const char* name;
        Change change;
        // The first joint that cannot be turned, and the code, before frame
        // 6 and from it on: the knee is node 2, the right leg node 4.
        std::size_t failedBefore;
        int codeBefore;
        std::size_t failedFrom;
        int codeFrom;
    };
    const Case cases[] = {
        {"every joint turned", [](MovingFigure&) {}, none, 0, none, 0},
        {"samples ending early", [](MovingFigure& m) { m.knee->data.rotations.resize(6); }, none, 0, 2, 15},
        {"channel without an axis", [](MovingFigure& m) { m.right->data.format.channels[1].axis = 7; }, 4, 16, 4,
         16},
        {"both", [](MovingFigure& m) {
             m.knee->data.rotations.resize(6);
             m.right->data.format.channels[1].axis = 7;
         }, 4, 16, 2, 15},
    };
    const std::pair<int, int> ranges[] = {{0, MovingFigure::kFrames}, {3, 9}, {-4, 15}, {5, 5}};
    for (const Case& c : cases) {
        for (bool adjust : {false, true}) {
            for (const auto& [first, end] : ranges) {
                SCOPED_TRACE(std::string(c.name) + (adjust ? ", adjusted, " : ", ") + std::to_string(first) +
                             " to " + std::to_string(end));
                MovingFigure m;
                c.change(m);
                m.f.setAdjustOffsets(adjust);
                m.f.setAdjustRotation(adjust);
                FigurePose pose;
                int next = std::max(first, 0);
                pose.evaluateFrames(m.f, first, end, [&](int frame, int code) {
                    EXPECT_EQ(frame, next++);
                    EXPECT_EQ(code, frame < 6 ? c.codeBefore : c.codeFrom) << frame;
                    EXPECT_EQ(pose.failedNode(), frame < 6 ? c.failedBefore : c.failedFrom) << frame;
                    expectAsAFreshPose(pose, code, m.f, frame);
                });
                EXPECT_EQ(next, std::max(std::min(end, MovingFigure::kFrames), std::max(first, 0)));
            }
        }
    }
}

// A subtree is posed as the figure's tree is with nothing placing or turning
// it, its top node at its OFFSET from the origin; at a frame outside its
// samples it stops at its top joint.
TEST(FigurePose, SubtreeIsPosedFromTheOrigin) {
    MovingFigure m;
    m.f.setAdjustOffsets(false);
    m.f.setAdjustRotation(false);
    for (Vector3& p : m.f.placementTrack) p = Vector3();
    FigurePose tree;
    for (int frame = 0; frame < MovingFigure::kFrames; ++frame) {
        const int code = tree.evaluate(*m.f.root, frame);
        expectAsAFreshPose(tree, code, m.f, frame);
    }
    FigurePose knee;
    ASSERT_EQ(knee.evaluate(*m.knee, 1), 0);
    ASSERT_EQ(knee.size(), 2u);
    EXPECT_EQ(&knee.node(1), m.knee->children[0].get());
    expectNear(knee.position(0), m.knee->offset);
    expectNear(knee.position(1), knee.transform(0).apply(Vector3(0, -2, 1)));
    for (int frame : {-1, MovingFigure::kFrames}) {
        EXPECT_EQ(knee.evaluate(*m.knee, frame), 15) << frame;
        EXPECT_EQ(knee.failedNode(), 0u) << frame;
    }
}

TEST(FigurePose, FigureWithoutRootOrFrameGivesTheDrawingsCodesAndNoPose) {
    BVHFigure empty;
    FigurePose pose;
    EXPECT_EQ(pose.evaluate(empty, 0), 14);
    EXPECT_EQ(pose.size(), 0u);
    BVHFigure f;
    makeFigure(f, {"CHANNELS", "2", "Zrotation", "Xrotation"}, FrameReader::Line);
    for (int frame : {-1, 1}) {
        EXPECT_EQ(pose.evaluate(f, frame), 15);
        EXPECT_EQ(pose.size(), 0u);
    }
}

// root -> J1 -> J2 -> End Site, and a second End Site below J1 after J2: the
// drawing stops at J2 and its measuring pass has then seen the root, J1, J2
// and that End Site, but not the End Site above J2.
TEST(FigurePose, JointThatCannotTurnStopsTheBoxWhereTheDrawingStops) {
    const std::string rotation =
        "***** Error occured in: BVHNode::drawFrame(int frameIndex)  *******\n"
        ">> Rotation Failed.  Double Pop Matrix. <<\n";
    const std::string child =
        "***** Error occured in: BVHNode::drawFrame(int frameIndex)  *******\n"
        ">> Drawing Child frame Failed! <<\n";
    const std::string badAxis =
        "***** Error occured in: DataContainer::pushRotation()  *******\n"
        ">> Invalid Index into Rotation Matrix Index <<\n";
    // J2 breaks its axis or loses its rotation sample; a J2 without rotation
    // channels is not turned, and does not stop the walk.
    enum class Break { None, Axis, Sample };
    struct Case {
        StrVec j2Channels;
        Break broken;
        int code;
        std::string output;
    };
    const Case cases[] = {
        {{"CHANNELS", "1", "Xposition"}, Break::None, 0, ""},
        {{}, Break::None, 0, ""},
        {{"CHANNELS", "1", "Yrotation"}, Break::Sample, 15, rotation + child + child},
        {{"CHANNELS", "2", "Xrotation", "Yrotation"}, Break::Axis, 16, badAxis + rotation + child + child},
        {{"CHANNELS", "1", "Yrotation"}, Break::None, 0, ""},
    };
    for (const Case& c : cases) {
        for (FrameReader way : kFrameReaders) {
            SCOPED_TRACE(joinTokens(c.j2Channels) + ", " + frameReaderName(way));
            BVHFigure f;
            f.root = std::make_unique<BVHNode>();
            EXPECT_EQ(f.root->data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
            BVHNode* j1 = addChild(*f.root, {0, 1, 0}, {"CHANNELS", "1", "Zrotation"});
            BVHNode* j2 = addChild(*j1, {0, 1, 0}, c.j2Channels);
            addChild(*j2, {0, 1, 0}, {});
            addChild(*j1, {5, 0, 0}, {});
            ASSERT_EQ(readOnlyFrame(f, way, StrVec{"0", "0", "0", "0"}), 0);
            if (c.broken == Break::Axis) j2->data.format.channels[1].axis = 7;
            if (c.broken == Break::Sample) j2->data.rotations.clear();

            FigurePose pose;
            EXPECT_EQ(pose.evaluate(f, 0), c.code);
            EXPECT_EQ(pose.failedNode(), c.code ? 2u : FigurePose::kNoNode);
            expectNear(pose.position(3), {0, 3, 0});  // the rest is placed all the same
            BoundBox box;
            OutputCapture out;
            EXPECT_EQ(f.computeBoundBox(0, &box), c.code);
            EXPECT_EQ(out.text(), c.output);
            EXPECT_EQ(box.maxX(), 5.0);
            EXPECT_EQ(box.maxY(), c.code ? 2.0 : 3.0);
        }
    }
}

TEST(FigurePose, EvaluatingAgainAllocatesNothing) {
    BVHFigure f;
    makeFigure(f, {"CHANNELS", "2", "Zrotation", "Xrotation"}, FrameReader::Line);
    FigurePose pose;
    BoundBox box;
    ASSERT_EQ(pose.evaluate(f, 0), 0);
    ASSERT_EQ(f.computeBoundBox(0, &box), 0);
    const int before = allocations;
    for (int i = 0; i < 100; ++i) {
        pose.evaluate(f, 0);
        f.computeBoundBox(0, &box);
    }
    EXPECT_EQ(allocations, before);
}

// Joints below the root that translate stand at OFFSET plus their samples,
// whichever way the frames are posed, as a reader of the file apart from the
// editor places them; the box holds them all, and the placement it starts from.
TEST(FigurePose, JointsThatTranslateStandWhereTheFilePutsThem) {
    BVHFigure f;
    ASSERT_EQ(readText(f, kTranslatingJointsClip).code, 0);
    const ReferencePositions reference(kTranslatingJointsClip);
    ASSERT_EQ(reference.frames(), 3u);
    const auto expectAtReference = [&](const FigurePose& pose, int frame) {
        const auto expected = reference.pose(static_cast<std::size_t>(frame));
        ASSERT_EQ(pose.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expectNear(pose.position(i), {expected[i][0], expected[i][1], expected[i][2]});
    };
    FigurePose pose;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(pose.evaluate(f, frame), 0);
        expectAtReference(pose, frame);
        auto expected = reference.pose(static_cast<std::size_t>(frame));
        const Vector3 placed = f.getRootPosition(frame);
        expected.push_back({placed.x, placed.y, placed.z});
        BoundBox box;
        ASSERT_EQ(f.computeBoundBox(frame, &box), 0);
        for (int axis = 0; axis < 3; ++axis) {
            const auto [low, high] = std::minmax_element(expected.begin(), expected.end(),
                                                         [&](const auto& a, const auto& b) { return a[axis] < b[axis]; });
            const double got[2][3] = {{box.minX(), box.minY(), box.minZ()}, {box.maxX(), box.maxY(), box.maxZ()}};
            EXPECT_NEAR(got[0][axis], (*low)[axis], 1e-9) << axis;
            EXPECT_NEAR(got[1][axis], (*high)[axis], 1e-9) << axis;
        }
    }
    pose.evaluateFrames(f, 0, f.numFrames, [&](int frame, int code) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(pose.frame(), frame);
        expectAtReference(pose, frame);
    });
}
