// The legs' chains evaluated alone stand where the whole pose puts them, the
// figure's placement taken out.
#include "SharedData.h"
#include "TranslatingJoints.h"
#include "motion/BVHFigure.h"
#include "feet/ChainPose.h"
#include "motion/FigurePose.h"
#include "feet/FootContacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace kestrune;

namespace {

// Also with knees that translate, as the whole pose moves them.
TEST(ChainPoseTest, ChainsStandWhereTheWholePosePutsThem) {
    for (const auto& [name, translatingKnees] : {std::pair{"figure8_walk.bvh", false}, {"cmu_131_01.bvh", false},
                                                 {"cmu_131_01.bvh", true}}) {
        SCOPED_TRACE(std::string(name) + (translatingKnees ? ", translating knees" : ""));
        const std::string file = sharedBvh(name);
        if (file.empty()) GTEST_SKIP() << "shared captures not found in " << sharedBvhDir();
        BVHFigure figure;
        ASSERT_EQ(figure.readFile(file), 0);
        std::vector<const BVHNode*> ends;
        for (const FootChain& foot : findFeet(figure)) {
            ends.push_back(foot.point);
            if (translatingKnees)
                addTranslationChannels(*const_cast<BVHNode*>(foot.knee), figure.numFrames,
                                       [](int k) { return Vector3(std::sin(k / 5.0), 2 * std::cos(k / 7.0), 1); });
        }
        ASSERT_EQ(ends.size(), 2u);
        ChainPose chains(*figure.root, ends);
        FigurePose pose;
        pose.evaluate(figure, 0);
        // Matched by node address with the chains in the outer loop, so whole[c] belongs to chain
        // node c. A node not found would shift the entries after it, hence the size check before
        // whole is used.
        std::vector<std::size_t> whole;  // each chain node's index in the whole pose
        for (std::size_t c = 0; c < chains.size(); ++c)
            for (std::size_t i = 0; i < pose.size(); ++i)
                if (&pose.node(i) == chains.node(c)) whole.push_back(i);
        ASSERT_EQ(whole.size(), chains.size());
        // Chains that held most of the figure would say little about evaluating the legs alone.
        ASSERT_LT(chains.size(), pose.size() / 2);

        // Positions may differ in proportion to the figure's height, so the bound does not depend
        // on the file's unit of length; rotation entries have no unit and use a plain 1e-12.
        const double tolerance = 1e-12 * restHeight(figure);
        for (int k = 0; k < figure.numFrames; k += 7) {
            pose.evaluate(figure, k);
            chains.evaluate(k);
            const Vector3 at = figure.getRootPosition(k);  // unturned: the clip is not edited
            for (std::size_t c = 0; c < chains.size(); ++c) {
                // The chains leave out the root's position, so it is subtracted from the whole
                // pose: a node at x = 130 with the root at 100 must come out as 30.
                const RigidTransform t = pose.transform(whole[c]);
                const Vec3 p = chains.position(c);
                ASSERT_NEAR(p.x, t.t[0] - at.x, tolerance) << "frame " << k << " node " << c;
                ASSERT_NEAR(p.y, t.t[1] - at.y, tolerance) << "frame " << k << " node " << c;
                ASSERT_NEAR(p.z, t.t[2] - at.z, tolerance) << "frame " << k << " node " << c;
                // The whole pose stores r column by column, the chains' matrix is indexed by row
                // first: row 2, column 1 is r[3 * 1 + 2] = r[5].
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 3; ++col)
                        ASSERT_NEAR(chains.rotation(c).m[row][col], t.r[3 * col + row], 1e-12) << "frame " << k;
                // The first node is left out; for the others the parent index within the chains
                // must lead to the node's parent in the figure.
                if (c > 0) {
                    EXPECT_EQ(chains.node(chains.parent(c)), chains.node(c)->parent);
                }
            }
        }
    }
}

}  // namespace
