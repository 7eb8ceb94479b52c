// Joint names, offsets, depth-first frame reading, and deep or wide trees that keep the stack.
#include "OutputCapture.h"
#include "TestTrees.h"
#include "motion/BVHNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kestrune;

namespace {
// Builds joint trees in memory and checks how nodes take names and offsets, how a line of frame
// values is shared out among them, and that extreme trees can be destroyed. Frame tests set each
// joint's channels, then call allocateFrames, then read. One index travels through the tree and
// marks the next unread value. They repeat for each entry of kFrameReaders, so that all ways of
// reading must give the same samples, index and code.
BVHNode* addChild(BVHNode& parent, const StrVec& channels) { return addChild(parent, Vector3(), channels); }

// A chain of `depth` joints with one rotation channel each, ending in an End Site.
std::unique_ptr<BVHNode> makeChain(int depth) {
    auto root = std::make_unique<BVHNode>();
    EXPECT_EQ(root->data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
    BVHNode* node = root.get();
    // The root is the first joint, so depth - 1 more are added; the End Site below them is not
    // counted.
    for (int i = 1; i < depth; ++i) node = addChild(*node, {"CHANNELS", "1", "Zrotation"});
    addChild(*node, {});
    return root;
}
}  // namespace

TEST(BVHNode, ConstructorsLinkTheParent) {
    BVHNode root;
    BVHNode child(&root);
    EXPECT_EQ(root.parent, nullptr);
    EXPECT_EQ(child.parent, &root);
    EXPECT_TRUE(child.name.empty());
    EXPECT_TRUE(child.offset.equals(Vector3()));
    EXPECT_TRUE(child.isLeaf());
}

TEST(BVHNode, SetNameGluesTokensAfterTheKeyword) {
    // The first token is skipped whatever it is and the rest are joined without a space. With
    // nothing after it the name becomes empty, replacing the old one. A brace stuck to the name
    // stays in it.
    const std::pair<StrVec, std::string> cases[] = {
        {{"ROOT", "Hips"}, "Hips"}, {{"ROOT", "Left", "Hip"}, "LeftHip"}, {{"JOINT"}, ""},
        {{"ROOT", "Hips{"}, "Hips{"}, {{}, ""}};
    for (const auto& [tokens, name] : cases) {
        BVHNode node;
        node.name = "old";
        EXPECT_EQ(node.setName(tokens), 0);
        EXPECT_EQ(node.name, name);
    }
}

TEST(BVHNode, SetOffsetReadsThreeValues) {
    BVHNode node;
    EXPECT_EQ(node.setOffset({"OFFSET", "1.5", "-2", "3e1", "99"}), 0);
    // Exponents are understood, so 3e1 is 30, and tokens after the third value are ignored.
    EXPECT_TRUE(node.offset.equals(Vector3(1.5, -2, 30)));
    EXPECT_EQ(node.setOffset({"OFFSET", "x", "7", "8abc"}), 0);
    // Text with no leading number reads as 0, and a number followed by letters keeps its numeric
    // part, without an error.
    EXPECT_TRUE(node.offset.equals(Vector3(0, 7, 8)));
}

TEST(BVHNode, SetOffsetWithTooFewValuesFailsAndKeepsTheOffset) {
    for (const StrVec& tokens : {StrVec{"OFFSET", "1", "2"}, StrVec{"OFFSET"}, StrVec{}}) {
        BVHNode node;
        // A nonzero offset shows that the number of tokens is checked before any component is
        // written; otherwise the 1 and 2 of the first case would appear here.
        node.offset = Vector3(4, 5, 6);
        OutputCapture out;
        EXPECT_EQ(node.setOffset(tokens), 11);
        EXPECT_EQ(out.text(),
                  "***** Error occured in: DataContainer::setData()  *******\n"
                  ">> Not enough values in offset string to fill offsets. <<\n");
        EXPECT_TRUE(node.offset.equals(Vector3(4, 5, 6)));
    }
}

TEST(BVHNode, FrameDataIsConsumedDepthFirstAndEndSitesConsumeNothing) {
    for (FrameReader way : kFrameReaders) {
        SCOPED_TRACE(frameReaderName(way));
        BVHNode root;
        ASSERT_EQ(root.data.setSchema({"CHANNELS", "2", "Xposition", "Zrotation"}), 0);
        BVHNode* first = addChild(root, {"CHANNELS", "1", "Xrotation"});
        BVHNode* grandchild = addChild(*first, {"CHANNELS", "1", "Yrotation"});
        BVHNode* site = addChild(*grandchild, {});  // an End Site: never read
        BVHNode* second = addChild(root, {"CHANNELS", "1", "Zrotation"});
        BVHNode* tip = addChild(*second, {"CHANNELS", "1", "Xrotation"});  // a joint without child: read
        EXPECT_TRUE(site->isLeaf());
        // Neither node has children; the channels tell them apart. A joint with channels must be
        // read even at the end of a branch, or later joints would get its values.
        EXPECT_FALSE(tip->isLeaf());
        root.allocateFrames(4);
        EXPECT_EQ(root.data.numFrames, 4);
        EXPECT_EQ(grandchild->data.numFrames, 4);
        EXPECT_EQ(tip->data.numFrames, 4);
        EXPECT_EQ(site->data.numFrames, 0);

        int index = 0;
        ASSERT_EQ(readFrame(way, root, StrVec{"1", "2", "3", "4", "5", "6", "7"}, index), 0);
        // The root takes 1 and 2, first 3, grandchild 4, second 5 and tip 6. The 7 is left over
        // and does no harm.
        EXPECT_EQ(index, 6);
        EXPECT_TRUE(tip->data.rotations[0].equals(Vector3(6, 0, 0)));
        EXPECT_TRUE(root.data.positions[0].equals(Vector3(1, 0, 0)));
        EXPECT_TRUE(root.data.rotations[0].equals(Vector3(0, 0, 2)));
        EXPECT_TRUE(first->data.rotations[0].equals(Vector3(3, 0, 0)));
        EXPECT_TRUE(grandchild->data.rotations[0].equals(Vector3(0, 4, 0)));
        EXPECT_TRUE(second->data.rotations[0].equals(Vector3(0, 0, 5)));
        EXPECT_TRUE(site->data.rotations.empty());
    }
}

TEST(BVHNode, ShortLineStopsAtTheFirstJointWithoutValues) {
    for (FrameReader way : kFrameReaders) {
        SCOPED_TRACE(frameReaderName(way));
        BVHNode root;
        ASSERT_EQ(root.data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
        BVHNode* a = addChild(root, {"CHANNELS", "2", "Xrotation", "Yrotation"});
        BVHNode* b = addChild(root, {"CHANNELS", "1", "Zrotation"});
        addChild(*a, {});
        addChild(*b, {});
        root.allocateFrames(1);
        int index = 0;
        OutputCapture out;
        EXPECT_EQ(readFrame(way, root, StrVec{"1", "2"}, index), 9);
        // The root takes the first value. Joint a needs two and finds one, so it consumes nothing,
        // and reading ends there even though b could have used the remaining value.
        EXPECT_EQ(index, 1);
        // The sample already read is not taken back, so after a failure the joints can hold
        // different numbers of samples.
        EXPECT_EQ(root.data.rotations.size(), 1u);
        EXPECT_TRUE(a->data.rotations.empty());
        EXPECT_TRUE(b->data.rotations.empty());
        EXPECT_EQ(out.text(),
                  "***** Error occured in: DataContainer::setData()  *******\n"
                  ">> Not enough data in string vector to fill data. <<\n");
    }
}

TEST(BVHNode, DeepestAcceptedTreeIsPreparedAndRead) {
    const int depth = 1000;
    for (FrameReader way : kFrameReaders) {
        SCOPED_TRACE(frameReaderName(way));
        std::unique_ptr<BVHNode> root = makeChain(depth);
        root->allocateFrames(2);
        // One value for each joint; the End Site needs none, so the index must end exactly at
        // depth.
        const StrVec line(depth, "1.5");
        int index = 0;
        ASSERT_EQ(readFrame(way, *root, line, index), 0);
        EXPECT_EQ(index, depth);
        const BVHNode* node = root.get();
        while (!node->children.front()->isLeaf()) node = node->children.front().get();
        // Two frames were allocated but one was read: samples are appended as they are read, not
        // created in advance.
        EXPECT_EQ(node->data.rotations.size(), 1u);
    }
}

TEST(BVHNode, DestroyingVeryDeepAndVeryWideTreesKeepsTheStack) {
    // Destroying the children by plain recursion would nest calls once per level, and 200000
    // levels can exhaust the stack, so a change to the node's teardown must keep it from
    // recursing.
    makeChain(200000).reset();
    auto wide = std::make_unique<BVHNode>();
    // Each of the 100000 children has a child of its own, so the teardown has to handle many
    // branches and not just one long chain.
    for (int i = 0; i < 100000; ++i) addChild(*addChild(*wide, {}), {});
    wide.reset();
}
