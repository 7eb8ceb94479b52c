// Saved = drawn, under any edit: random sequences of edits through the real
// view (plain and Ctrl drags of any point to anywhere the mouse can reach,
// far off and behind the camera included; light moves; both Adjust switches;
// Keep Speed and Keep Feet Planted; camera changes; saves between edits) and
// of the path's own edits (inserted and deleted points, several points moved
// at once, the whole path moved, turned and scaled, a drawn route) on the
// shared captures in every rotation order. After each save the file, read back, puts every joint of
// every frame where it was drawn.
#include "DrawnJoints.h"
#include "SceneCommandFixture.h"
#include "motion/FigurePose.h"
#include "motion/FramedJoints.h"
#include "path/SplineFit.h"

#include <array>
#include <random>

using namespace kestrune;

namespace {
constexpr unsigned kSeed = 20261218;
constexpr int kEditsPerClip = 20;
// Of the figure's height: the promise of a save.
constexpr double kSavedTolerance = 1e-6;
// Of the scene's extent: what Mesa's single-precision pipeline keeps.
constexpr double kDrawnTolerance = 1e-5;

const char* const kCaptures[] = {"cmu_131_01", "cmu_131_02", "cmu_scaled_131_01", "figure8_walk"};
const std::array<int, 3> kOrders[] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// Every joint's rotation channels take the axes of `order`, in turn.
void setRotationOrder(BVHFigure& f, const std::array<int, 3>& order) {
    for (BVHNode* joint : framedJoints(*f.root)) {
        int k = 0;
        for (ChannelDesc& c : joint->data.format.channels)
            if (c.used && c.type == ChannelType::ROTATE && k < 3) c.axis = order[k++];
    }
}

std::vector<std::vector<Vector3>> posesOf(const BVHFigure& f) {
    std::vector<std::vector<Vector3>> poses(f.numFrames);
    FigurePose pose;
    for (int frame = 0; frame < f.numFrames; ++frame) {
        EXPECT_EQ(pose.evaluate(f, frame), 0);
        for (std::size_t i = 0; i < pose.size(); ++i) poses[frame].push_back(pose.position(i));
    }
    return poses;
}

double largestDifference(const std::vector<Vector3>& a, const std::vector<Vector3>& b, std::size_t& where) {
    double worst = a.size() == b.size() ? 0 : INFINITY;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const Vector3 d = a[i].minus(b[i]);
        const double e = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
        if (!(e <= worst)) {
            worst = e;
            where = i;
        }
    }
    return worst;
}

double extent(const std::vector<Vector3>& points) {
    double size = 0;
    for (const Vector3& p : points) size = std::max({size, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    return size;
}

class SavedAsDrawnTest : public SceneCommandTest {
protected:
    // One random edit of the loaded clip.
    void randomEdit(std::mt19937& random, int step) {
        const int kind = static_cast<int>(random() % 18);
        if (kind >= 12) {
            pathEdit(random, kind);
        } else if (kind == 10) {
            view->setKeepSpeed(random() % 2);
        } else if (kind == 11) {
            view->setKeepFeetPlanted(random() % 2);
        } else if (kind == 0) {
            view->setAdjustOffsets(random() % 2);
        } else if (kind == 1) {
            view->setAdjustRotation(random() % 2);
        } else if (kind == 2) {
            OutputCapture quiet;  // "Mode = "
            view->changeCameraMode(static_cast<int>(random() % 7));
        } else if (kind == 3) {
            saveAndCheck("step " + std::to_string(step));
        } else {
            randomDrag(random, kind == 4);  // the light, or a path point
        }
    }

    static double uniform(std::mt19937& random, double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    }

    void pathEdit(std::mt19937& random, int kind) {
        Document& document = view->document();
        const PathEdit& path = document.pathEdit();
        const int n = path.numPoints();
        std::vector<Vector3> points;
        for (int i = 0; i < n; ++i) points.push_back(path.point(i).getPosition());
        const double size = document.sceneSize();
        const Vector3 shift(uniform(random, -size, size), uniform(random, -size / 4, size / 4),
                            uniform(random, -size, size));
        const PathPivot pivot = std::array{PathPivot::First, PathPivot::Last, PathPivot::Centre}[random() % 3];
        if (kind == 12) {
            document.insertControlPoint(pathCurvePoint(points, uniform(random, 0, n - 1)));
        } else if (kind == 13) {
            document.deleteControlPoints({path.point(static_cast<int>(random() % n)).getName(),
                                          path.point(static_cast<int>(random() % n)).getName()});
        } else if (kind == 14) {
            // Several points moved together, committed as one edit.
            for (int i = 0; i < n; ++i) {
                if (random() % 3 != 0) continue;
                ControlPoint& p = document.pathEdit().point(i);
                p.setPosition(p.getX() + shift.x, p.getY() + shift.y, p.getZ() + shift.z);
            }
            document.commitPointMoves();
        } else if (kind == 15) {
            document.transformPath({shift, 0, 1, pivot});
        } else if (kind == 16) {
            document.transformPath({Vector3(), uniform(random, -360, 360), uniform(random, 0.5, 2), pivot});
        } else {
            std::vector<Vector3> stroke;
            const Vector3 start = points.front();
            for (int i = 0; i < 30; ++i)
                stroke.push_back(start.plus(Vector3(i * size / 8, 0, size * std::sin(i / 5.0 + shift.x))));
            document.replacePathWithStroke(stroke);
        }
    }

    void randomDrag(std::mt19937& random, bool light) {
        const std::size_t count = view->document().controlPoints().size();
        const std::size_t which = light || count < 2 ? 0 : 1 + random() % (count - 1);
        int x, y;
        screenOf(std::next(view->document().controlPoints().begin(), which)->getPosition(), x, y);
        // Near, anywhere in the view, or far beyond it (the pointer keeps
        // reporting while a button is held outside the window).
        const int reach = std::array<int, 3>{60, kViewWidth, 20 * kViewWidth}[random() % 3];
        const int tx = x + static_cast<int>(random() % (2 * reach + 1)) - reach;
        const int ty = y + static_cast<int>(random() % (2 * reach + 1)) - reach;
        drag(x, y, tx, ty, FL_LEFT_MOUSE, random() % 2 ? FL_CTRL : 0);
    }

    // Saves what is drawn and reads it back: every joint of every frame
    // stands where it was drawn.
    void saveAndCheck(const std::string& when) {
        SCOPED_TRACE(when);
        const std::vector<std::vector<Vector3>> drawn = posesOf(view->document().figure());
        expectPoseIsDrawn();
        const std::string path = (dir / "saved.bvh").string();
        ASSERT_NE(saveAs(path).find("was successful!"), std::string::npos);
        BVHFigure back;
        OutputCapture capture;
        ASSERT_EQ(back.readFile(path), 0);
        EXPECT_EQ(capture.text().find("**"), std::string::npos) << capture.text();
        ASSERT_EQ(back.numFrames, view->document().figure().numFrames);
        const std::vector<std::vector<Vector3>> saved = posesOf(back);
        const double tolerance = kSavedTolerance * view->document().sceneSize();
        for (int frame = 0; frame < back.numFrames; ++frame) {
            std::size_t node = 0;
            const double error = largestDifference(saved[frame], drawn[frame], node);
            ASSERT_LE(error, tolerance) << "frame " << frame << ", node " << node << " drawn at "
                                        << drawn[frame][node].x << " " << drawn[frame][node].y << " "
                                        << drawn[frame][node].z;
        }
    }

    // The positions compared are the drawn ones: the pose against what
    // OpenGL draws at a few frames.
    void expectPoseIsDrawn() {
        const BVHFigure& f = view->document().figure();
        FigurePose pose;
        for (int frame : {0, f.numFrames / 2, f.numFrames - 1}) {
            ASSERT_EQ(pose.evaluate(f, frame), 0);
            std::vector<Vector3> computed;
            for (std::size_t i = 0; i < pose.size(); ++i) computed.push_back(pose.position(i));
            std::size_t node = 0;
            const double error = largestDifference(drawnPositions(f, frame, computed), computed, node);
            EXPECT_LE(error, kDrawnTolerance * std::max(extent(computed), view->document().sceneSize()))
                << "frame " << frame << ", node " << node;
        }
    }
};
}  // namespace

TEST_F(SavedAsDrawnTest, RandomEditsOfCapturesInEveryRotationOrderSaveWhatIsDrawn) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    std::mt19937 random(kSeed);
    for (const char* name : kCaptures) {
        for (const auto& order : kOrders) {
            const std::string trial = std::string(name) + " order " + std::to_string(order[0]) +
                                      std::to_string(order[1]) + std::to_string(order[2]);
            SCOPED_TRACE(trial);
            load(sharedBvh(std::string(name) + ".bvh"));
            ASSERT_TRUE(view->document().figure().root);
            setRotationOrder(view->document().figure(), order);
            view->setAdjustOffsets(true);
            view->setAdjustRotation(true);
            {
                OutputCapture quiet;
                view->changeCameraMode(0);
            }
            for (int step = 0; step < kEditsPerClip; ++step) {
                randomEdit(random, step);
                if (HasFatalFailure()) return;
            }
            saveAndCheck("end");
            if (HasFatalFailure()) return;
        }
    }
}
