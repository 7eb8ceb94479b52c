// The pose on the processor: placement, yaw, offsets and rotations in each
// joint's channel order, in depth-first pre-order; the box it measures and
// what it reports where a joint cannot be turned; no allocation once warm.
#include "OutputCapture.h"
#include "TestTrees.h"
#include "bvh/BVHFigure.h"
#include "bvh/FigurePose.h"
#include "geometry/BoundBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace {
// Counts calls from the whole program, the test framework included, so only the difference between
// two readings means anything.
int allocations = 0;
}  // namespace

// The replacements pair malloc with free; GCC 12 sees only the inlined free
// beside a library operator new and warns of a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // operator new must not return null, but malloc(0) may, so a request for nothing takes one
    // byte. The library's operator new[] forwards to this one, so array allocations count as well.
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
    // The order matters: schemas first, then room for one frame, then the values. 90, 90 and 0 go
    // to the root's two channels and the Chest's one. numFrames and the tracks are set by hand,
    // since no file is read that would do it.
    f.root = std::make_unique<BVHNode>();
    f.root->offset = Vector3(1, 0, 0);
    EXPECT_EQ(f.root->data.setSchema(rootChannels), 0);
    BVHNode* chest = addChild(*f.root, {0, 2, 0}, {"CHANNELS", "1", "Yrotation"});
    addChild(*chest, {0, 0, 3}, {});
    f.root->allocateFrames(1);
    int index = 0;
    ASSERT_EQ(readFrame(way, *f.root, StrVec{"90", "90", "0"}, index), 0);
    f.numFrames = 1;
    f.resizeTracks(1);
}

// The cosine of 90 degrees is not exactly 0 in doubles, so positions that are whole numbers on
// paper need a tolerance.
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
    // In the first case the root stands at placement plus OFFSET, (11, 0, 5). The channel listed
    // last turns a point first: the Chest's (0, 2, 0) goes by X to (0, 0, 2), stays there under Z
    // and gives (11, 0, 7). In the third, yaw takes the OFFSET to (0, 0, -1) and the sway is added
    // unturned: (10 + 0 + 1, 0 + 0 + 1, 5 - 1 + 1) = (11, 1, 5).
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
            // Sway and yaw are filled in for every case, so the first two also show that
            // switched-off tracks have no effect, while the placement still counts.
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
        f.root->allocateFrames(1);
        int index = 0;
        // One value per joint in pre-order: root 0, left 90, right -90. Left's End Site offset (1,
        // 0, 0) turns to (0, 1, 0) and lands at (1, 1, 0); right's (-1, 0, 0) also turns to (0, 1,
        // 0) and lands at (-1, 1, 0).
        ASSERT_EQ(readFrame(way, *f.root, StrVec{"0", "90", "-90"}, index), 0);
        f.numFrames = 1;
        f.resizeTracks(1);

        FigurePose pose;
        ASSERT_EQ(pose.evaluate(f, 0), 0);
        const BVHNode* order[] = {f.root.get(), left, left->children[0].get(), right, right->children[0].get()};
        // Indices into the pose, with a parent ahead of its children: right stands at 3, behind
        // left's End Site, and hangs from the root at 0.
        const std::size_t parents[] = {FigurePose::kNoNode, 0, 1, 0, 3};
        ASSERT_EQ(pose.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(&pose.node(i), order[i]) << i;
            EXPECT_EQ(pose.parent(i), parents[i]) << i;
        }
        expectNear(pose.position(2), {1, 1, 0});
        expectNear(pose.position(4), {-1, 1, 0});
        // An End Site has no rotation of its own, so it carries its parent's matrix unchanged.
        for (int k = 0; k < 9; ++k) EXPECT_EQ(pose.transform(2).r[k], pose.transform(1).r[k]);
    }
}

namespace {
void expectLikeAFreshPose(FigurePose& reused, const BVHFigure& f) {
    FigurePose fresh;
    // The codes, shapes and transforms must agree exactly, with no tolerance. Nodes are compared
    // by address, so a pointer kept from before a change is caught.
    EXPECT_EQ(reused.evaluate(f, 0), fresh.evaluate(f, 0));
    ASSERT_EQ(reused.size(), fresh.size());
    EXPECT_EQ(reused.failedNode(), fresh.failedNode());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(&reused.node(i), &fresh.node(i)) << i;
        EXPECT_EQ(reused.parent(i), fresh.parent(i)) << i;
        const RigidTransform a = reused.transform(i), b = fresh.transform(i);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(a.r[k], b.r[k]) << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a.t[k], b.t[k]) << i;
    }
}
}  // namespace

// A pose keeps the shape of the tree from one call to the next; whatever
// changed in the tree or a schema since, it places the nodes as a new pose
// does.
TEST(FigurePose, ReusedPoseFollowsEveryChangeOfTheTree) {
    using Change = void (*)(BVHFigure&);
    // Each change writes straight into the tree or a schema and tells the pose nothing. Some keep
    // the number of nodes: after the swap there are still four, now with the side End Site ahead
    // of the Chest, so counting them would not reveal it. The lambdas become plain function
    // pointers and so cannot capture anything.
    const std::pair<const char*, Change> changes[] = {
        {"channel order", [](BVHFigure& f) { f.root->data.format.channels[0].axis = 0; }},
        {"channel kind", [](BVHFigure& f) { f.root->data.format.channels[1].type = TRANSLATE; }},
        {"channel without an axis", [](BVHFigure& f) { f.root->children[0]->data.format.channels[0].axis = 7; }},
        {"fewer channels", [](BVHFigure& f) { f.root->data.format.numChannels = 1; }},
        {"End Site added", [](BVHFigure& f) { addChild(*f.root->children[0]->children[0], {0, 0, 4}, {}); }},
        {"End Site removed", [](BVHFigure& f) { f.root->children[0]->children.clear(); }},
        {"children swapped", [](BVHFigure& f) { std::swap(f.root->children[0], f.root->children[1]); }},
        {"End Site replaced", [](BVHFigure& f) {
             BVHNode& chest = *f.root->children[0];
             // The new node is built before the old one is freed, so its address differs from the
             // one the pose has seen.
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
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        BVHFigure f;
        makeFigure(f, {"CHANNELS", "2", "Zrotation", "Xrotation"}, FrameReader::Line);
        addChild(*f.root, {-1, 0, 0}, {});
        FigurePose reused;
        // Makes the pose take in the old tree; without this call the later one would test just
        // another new pose.
        ASSERT_EQ(reused.evaluate(f, 0), 0);
        change(f);
        expectLikeAFreshPose(reused, f);
    }
}

TEST(FigurePose, FigureWithoutRootOrFrameGivesTheDrawingsCodesAndNoPose) {
    BVHFigure empty;
    FigurePose pose;
    EXPECT_EQ(pose.evaluate(empty, 0), 14);
    EXPECT_EQ(pose.size(), 0u);
    BVHFigure f;
    makeFigure(f, {"CHANNELS", "2", "Zrotation", "Xrotation"}, FrameReader::Line);
    // With one frame only index 0 is valid, so these are the nearest misses on either side.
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
    struct Case {
        StrVec j2Channels;
        bool breakAxis;
        int code;
        std::string output;
    };
    // The rotation report comes once, for J2, then the child report twice, for J1 and the root
    // above it. With the broken axis the DataContainer reports first and 16 is returned instead of
    // 15. The last case is the control: a joint that turns prints nothing.
    const Case cases[] = {
        {{"CHANNELS", "1", "Xposition"}, false, 15, rotation + child + child},
        {{}, false, 15, rotation + child + child},
        {{"CHANNELS", "2", "Xrotation", "Yrotation"}, true, 16, badAxis + rotation + child + child},
        {{"CHANNELS", "1", "Yrotation"}, false, 0, ""},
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
            f.root->allocateFrames(1);
            int index = 0;
            // Four values serve every case: the root and J1 take one each, J2 none, one or two.
            ASSERT_EQ(readFrame(way, *f.root, StrVec{"0", "0", "0", "0"}, index), 0);
            // Broken only after the frame is read, so the bad axis meets the pose and the box but
            // not the reading.
            if (c.breakAxis) j2->data.format.channels[1].axis = 7;
            f.numFrames = 1;
            f.resizeTracks(1);

            FigurePose pose;
            EXPECT_EQ(pose.evaluate(f, 0), c.code);
            EXPECT_EQ(pose.failedNode(), c.code ? 2u : FigurePose::kNoNode);
            expectNear(pose.position(3), {0, 3, 0});  // the rest is placed all the same
            BoundBox box;
            OutputCapture out;
            EXPECT_EQ(f.computeBoundBox(0, &box), c.code);
            EXPECT_EQ(out.text(), c.output);
            // The second End Site stands at (5, 1, 0) and is measured in every case, hence 5. The
            // top is the End Site above J2 at y = 3 if J2 turns, and J2 itself at y = 2 if it does
            // not.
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
    // Both calls have run once by now, so whatever they allocate on first use is already counted.
    // The loop ignores their results to keep everything else out of the measured stretch.
    const int before = allocations;
    for (int i = 0; i < 100; ++i) {
        pose.evaluate(f, 0);
        f.computeBoundBox(0, &box);
    }
    EXPECT_EQ(allocations, before);
}
