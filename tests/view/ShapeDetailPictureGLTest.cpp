// Spheres drawn with fewer facets leave the picture of the all-facet drawing of the same scene nearly as it is.
#include "ScenePicture.h"
#include "SharedData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace kestrune;

namespace {
// Pixels with a channel more than `levels` apart.
std::size_t pixelsApart(const Picture& a, const Picture& b, int levels) {
    std::size_t apart = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > levels) {
                ++apart;
                break;
            }
    return apart;
}

Picture exactPicture(ScenePicture& view) {
    setenv("KESTRUNE_EXACT_SHAPES", "1", 1);
    Picture exact = view.render();
    unsetenv("KESTRUNE_EXACT_SHAPES");
    return exact;
}
}  // namespace

// The scenes of the reference pictures and the maximised window: at most
// 0.5 % of the pixels more than 6 levels from the picture with every facet.
TEST(ShapeDetailPicture, StaysWithinSixLevelsAlmostEverywhere) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    REQUIRE_SHARED_BVH(cmu_scaled_131_01);
    struct Scene {
        const char* name;
        const std::string& clip;
        int width, height, strobes, frame;
    } scenes[] = {
        {"defaults", cmu_131_01Path, 855, 715, 0, 300},
        {"15 strobes", cmu_131_01Path, 855, 715, 15, 300},
        {"metres, lit close by", cmu_scaled_131_01Path, 855, 715, 0, 600},
        {"defaults, 1920 x 1080", cmu_131_01Path, 1920, 1080, 0, 300},
    };
    unsetenv("KESTRUNE_EXACT_SHAPES");
    for (const Scene& s : scenes) {
        ScenePicture view(s.width, s.height);
        loadThroughTheCommand(view.scene(), s.clip);
        view.scene().setStrobing(s.strobes > 0);
        if (s.strobes > 0) view.scene().setNumStrobes(s.strobes);
        view.setFrame(s.frame);
        const Picture drawn = view.render();
        const Picture exact = exactPicture(view);
        ASSERT_EQ(drawn.rgb.size(), exact.rgb.size());
        const double share = static_cast<double>(pixelsApart(drawn, exact, 6)) / (drawn.width * drawn.height);
        std::printf("%s: %.4f %% of the pixels more than 6 levels apart\n", s.name, 100 * share);
        EXPECT_LE(share, 0.005) << s.name;
    }
}
