// What the view shows of an edit: the original motion beside it.
#include "OutputCapture.h"
#include "ScenePicture.h"
#include "SharedData.h"
#include "motion/FigurePose.h"

#include <functional>

using namespace kestrune;

namespace {
// Reads the back buffer after `paint` has drawn into it.
Picture paintAndRead(GSceneWindow& scene, const std::function<void()>& paint) {
    scene.make_current();
    paint();
    glFinish();
    Picture picture;
    picture.width = scene.w();
    picture.height = scene.h();
    picture.rgb.resize(3 * static_cast<size_t>(picture.width) * picture.height);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

std::vector<bool> differing(const Picture& a, const Picture& b) {
    std::vector<bool> out(a.rgb.size() / 3);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = !std::equal(&a.rgb[3 * i], &a.rgb[3 * i] + 3, &b.rgb[3 * i]);
    return out;
}

// The normal pass alone, on a cleared buffer under the view's matrices.
Picture normalPassAlone(GSceneWindow& scene) {
    return paintAndRead(scene, [&] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        scene.setupView(true);
        scene.draw_scene(false);
    });
}

// The whole path moved sideways: the edited figure stands well away from
// where the file puts it.
void shiftPath(GSceneWindow& scene, double dx) {
    for (int i = 0; i < scene.document().pathEdit().numPoints(); ++i) {
        const Vector3 p = scene.document().pathEdit().point(i).getPosition();
        scene.document().pathEdit().point(i).setPosition(p.x + dx, p.y, p.z);
    }
    scene.document().pathEdit().applyToFigure();
}
}  // namespace

// Every pixel the ghost changes in the picture is one the normal pass alone
// changes: it casts no shadow on the floor and has no mirror image under it.
TEST(SceneEditViews, TheOriginalIsDrawnInTheNormalPassOnly) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ScenePicture view;
    GSceneWindow& scene = view.scene();
    loadThroughTheCommand(scene, cmu_131_01Path);
    view.setFrame(300);
    shiftPath(scene, 60);

    const Picture whole = view.render();
    const Picture normal = normalPassAlone(scene);
    scene.setShowOriginal(true);
    const std::vector<bool> inWhole = differing(whole, view.render());
    const std::vector<bool> inNormal = differing(normal, normalPassAlone(scene));

    size_t ghostPixels = 0, elsewhere = 0;
    for (size_t i = 0; i < inWhole.size(); ++i) {
        ghostPixels += inNormal[i];
        elsewhere += inWhole[i] && !inNormal[i];
    }
    EXPECT_GT(ghostPixels, 200u) << "the ghost and its path should show";
    EXPECT_EQ(elsewhere, 0u) << "pixels changed outside the normal pass";
}

// The ghost stands where the figure stood before the edit, joint for joint,
// however the edit moved and turned the path.
TEST(SceneEditViews, TheGhostStandsWhereTheLoadedFigureStood) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ScenePicture view;
    GSceneWindow& scene = view.scene();
    loadThroughTheCommand(scene, cmu_131_01Path);
    const int frame = 300;
    FigurePose loaded;
    ASSERT_EQ(loaded.evaluate(scene.document().figure(), frame), 0);

    // Bend the path: every point turned a quarter turn about the first one.
    const Vector3 pivot = scene.document().pathEdit().point(0).getPosition();
    for (int i = 0; i < scene.document().pathEdit().numPoints(); ++i) {
        const Vector3 d = scene.document().pathEdit().point(i).getPosition().minus(pivot);
        scene.document().pathEdit().point(i).setPosition(pivot.x + d.z, pivot.y + d.y, pivot.z - d.x + 40 * (i % 2));
    }
    scene.document().pathEdit().applyToFigure();
    FigurePose edited;
    ASSERT_EQ(edited.evaluate(scene.document().figure(), frame), 0);
    ASSERT_GT(edited.position(0).minus(loaded.position(0)).length(), 5) << "the edit moved nothing";
    ASSERT_GT(std::abs(scene.document().figure().yawTrack[frame].y), 10) << "the edit turned nothing";

    OriginalGhost ghost;
    const std::vector<Vector3>& places = ghost.place(scene.document().figure(), frame);
    ASSERT_EQ(places.size(), loaded.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_LT(places[i].minus(loaded.position(i)).length(), 1e-9) << loaded.node(i).name;
}

// A path stretched to 1.8 times its length runs the root 1.8 times as fast:
// "Show Speed" draws it near the stretched end of the scale, orange-red
// (log2 1.8 = 0.85 of the way from blue to orange); with
// Keep Speed on, or with the switch off, no orange is drawn.
TEST(SceneEditViews, AStretchedPathIsDrawnOrange) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ScenePicture view;
    GSceneWindow& scene = view.scene();
    loadThroughTheCommand(scene, cmu_131_01Path);
    scene.setShowActualPath(false);
    scene.document().figure().setShowJoints(false);
    const Vector3 pivot = scene.document().pathEdit().point(0).getPosition();
    for (int i = 0; i < scene.document().pathEdit().numPoints(); ++i) {
        const Vector3 d = scene.document().pathEdit().point(i).getPosition().minus(pivot);
        scene.document().pathEdit().point(i).setPosition(pivot.x + 1.8 * d.x, pivot.y, pivot.z + 1.8 * d.z);
    }
    scene.document().pathEdit().applyToFigure();
    auto orangePixels = [&] {
        const Picture picture = normalPassAlone(scene);
        int count = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const Rgb c = picture.at(x, y);
                count += c.r >= 180 && c.g >= 30 && c.g <= 90 && c.b >= 15 && c.b <= 60;
            }
        return count;
    };
    EXPECT_EQ(orangePixels(), 0);
    scene.setShowSpeed(true);
    EXPECT_GT(orangePixels(), 100);
    scene.setKeepSpeed(true);
    EXPECT_EQ(orangePixels(), 0);
}
