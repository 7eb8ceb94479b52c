// The scene's drawing passes: lights, shadows, floor, figure, path, plants, ghost and speed ticks.
#include "view/GSceneWindow.h"

#include "base/ErrorReport.h"
#include "math/BoundBox.h"
#include "motion/PoseReuse.h"
#include "render/GLHelpers.h"
#include "render/SpotLight.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune {

namespace {
const GLfloat kLightAmbient[4] = {0, 0, 0, 1};
const GLfloat kLightDiffuse[4] = {1, 1, 1, 1};
const GLfloat kLightSpecular[4] = {1, 1, 1, 1};
const GLfloat kSpotDirection[4] = {0.5f, -0.5f, 0, 1};
constexpr GLfloat kSpotCutoff = 20;
constexpr GLfloat kConstantAttenuation = 1.0f;
constexpr GLfloat kSpotExponent = 1.02f;
// Keeps y <= 0 in world coordinates.
const GLdouble kReflectionClipPlane[4] = {0, -1, 0, 0};

constexpr Material kActualPathMaterial = {
    {1, 0, 0}, {0.1f, 0.3f, 0.1f, 1.0f}, {0.9f, 0.2f, 0.2f, 1.0f}, {0.9f, 0.9f, 0.9f, 0.0f}};
constexpr Material kBoxMaterial = {
    {0, 1, 0}, {0.1f, 0.9f, 0.1f, 1.0f}, {0.1f, 0.9f, 0.1f, 1.0f}, {0.1f, 0.9f, 0.1f, 0.0f}};
constexpr Material kPlantMaterial = {
    {1.0f, 0.55f, 0.0f}, {0.3f, 0.2f, 0.0f, 1.0f}, {1.0f, 0.55f, 0.0f, 1.0f}, {0.2f, 0.2f, 0.2f, 0.0f}};
constexpr int kPlantSides = 16;

// Planar projection onto the plane y = 0 along the directional light:
// element (r, c) = (P.L when r == c) - L[r] * P[c], in column order.
void buildShadowMatrix(const GLfloat light[4], GLfloat matrix[16]) {
    const GLfloat plane[4] = {0, 1, 0, 0};
    const GLfloat dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] +
                        plane[3] * light[3];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            matrix[c * 4 + r] = (r == c ? dot : 0.0f) - light[r] * plane[c];
}

// Back faces of the closed solids are culled where they cannot show: behind
// the front faces of an opaque figure, and under the other half of a shadow,
// which covers the same pixels. The additive ghosts show them.
void drawFigureFrame(const BVHFigure& figure, int frame, bool shadow, bool ghost) {
    int code = 0;
    {
        const AttribSave saved(GL_ENABLE_BIT);
        if (shadow || !ghost) glEnable(GL_CULL_FACE);
        glPushMatrix();
        code = figure.drawFigure(frame, shadow, nullptr);
        glPopMatrix();
    }
    if (code != 0) reportErrorCode("GSceneWindow::draw_figure()", code);
}

bool hasPath(const Document& document) {
    return document.controlPoints().size() >= 4 && document.figure().root;
}

// For each light: set it up, then the scene's planar shadow on the floor.
// The shadows fall from above the light as it stands beside the scene's
// anchor, so they keep their direction wherever the scene is.
void drawLightsAndShadows(GSceneWindow& view) {
    GLenum light = GL_LIGHT0;
    const SceneLayout& layout = view.document().layout();
    for (const ControlPoint& point : view.document().controlPoints()) {
        if (point.getKind() != ControlPoint::LightPoint) continue;
        const GLfloat x = static_cast<GLfloat>(point.getX());
        const GLfloat z = static_cast<GLfloat>(point.getZ());
        const GLfloat lightPosition[4] = {x, static_cast<GLfloat>(point.getY()), z, 1};
        const GLfloat shadowLight[4] = {static_cast<GLfloat>(point.getX() - layout.anchor().x),
                                        static_cast<GLfloat>(layout.shadowLightHeight()),
                                        static_cast<GLfloat>(point.getZ() - layout.anchor().z), 0};

        glLightfv(light, GL_POSITION, lightPosition);
        setupSpotLight(light, lightPosition, kSpotDirection, kSpotCutoff, kConstantAttenuation,
                       static_cast<GLfloat>(layout.linearAttenuation()),
                       static_cast<GLfloat>(layout.quadraticAttenuation()), kSpotExponent);
        // Back to world coordinates; the spot direction stays relative to the eye.
        glLightfv(light, GL_POSITION, lightPosition);
        glLightfv(light, GL_DIFFUSE, kLightDiffuse);
        glLightfv(light, GL_AMBIENT, kLightAmbient);
        glLightfv(light, GL_SPECULAR, kLightSpecular);
        ++light;

        GLfloat shadowMatrix[16];
        buildShadowMatrix(shadowLight, shadowMatrix);
        const AttribSave saved(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glPushMatrix();
        // Maps every point (x, y, z) to (x, shadow height, z).
        const GLdouble flatten[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0,
                                      0, layout.shadowHeight(), 0, 1};
        glMultMatrixd(flatten);
        glColor4f(0, 0, 0, 0);
        glTranslated(0, layout.scale(), 0);
        glMultMatrixf(shadowMatrix);
        view.draw_scene(true);
        glPopMatrix();
    }
}

// Each pass below restores the state it changes: the light colours the
// materials set, blending, stencil, clipping and what it enables.
constexpr GLbitfield kPassState = GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT;

void drawNormalPass(GSceneWindow& view) {
    const AttribSave saved(kPassState);
    CHECK_GL_ERROR();
    glPushMatrix();
    view.draw_scene(false);
    glPopMatrix();
    CHECK_GL_ERROR();
}

// The figure mirrored under the floor, only where the floor is.
void drawReflection(GSceneWindow& view) {
    const AttribSave saved(kPassState | GL_STENCIL_BUFFER_BIT | GL_TRANSFORM_BIT | GL_POLYGON_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glDisable(GL_DEPTH_TEST);
    view.draw_floor(false);

    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glClipPlane(GL_CLIP_PLANE0, kReflectionClipPlane);
    glEnable(GL_CLIP_PLANE0);
    glPushMatrix();
    glScaled(1, -1, 1);
    glFrontFace(GL_CW);  // the mirror turns the facing of every triangle
    view.draw_figure(false);
    glPopMatrix();
}

void drawTranslucentFloor(GSceneWindow& view) {
    const AttribSave saved(kPassState);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    view.draw_floor(false);
}
}  // namespace

void GSceneWindow::draw() {
    // The camera, the box and the three passes share each frame's pose.
    const PoseReuse onePosePerFrame;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // The lit passes take each element's colour as its material.
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);

    setupView(true);
    drawLightsAndShadows(*this);
    drawNormalPass(*this);
    drawReflection(*this);
    drawTranslucentFloor(*this);
    drawGesture();
    glFlush();
}

void GSceneWindow::draw_scene(bool shadow) {
    draw_control_points(shadow);
    CHECK_GL_ERROR();
    draw_path(shadow);
    CHECK_GL_ERROR();
    draw_actual_path(shadow);
    CHECK_GL_ERROR();
    drawPlants(shadow);
    CHECK_GL_ERROR();
    draw_bound_box(shadow);
    CHECK_GL_ERROR();
    draw_figure(shadow);
    CHECK_GL_ERROR();
    drawOriginal(shadow);
    CHECK_GL_ERROR();
}

void GSceneWindow::draw_control_points(bool shadow) {
    glPushMatrix();
    for (const ControlPoint& point : document_.controlPoints()) {
        // Markers are drawn at a size that follows the scene, not their stored size.
        ControlPoint marker = point;
        marker.setSize(document_.layout().markerSize());
        marker.setLightRadius(lightRadius());
        marker.draw(shadow);
    }
    glPopMatrix();
    CHECK_GL_ERROR();
}

void GSceneWindow::draw_path(bool shadow) {
    if (hasPath(document_)) {
        glPushMatrix();
        document_.pathEdit().draw(shadow, options_.showSpeed);
        glPopMatrix();
        drawSpeedTicks(shadow);
    }
    CHECK_GL_ERROR();
}

// Upright ticks where the path puts the frame of every whole second of the
// clip (by its frame time), and a taller one at the current frame. One look
// at each frame, whatever the frame time.
void GSceneWindow::drawSpeedTicks(bool shadow) {
    const BVHFigure& figure = document_.figure();
    if (!options_.showSpeed || shadow) return;
    const int frames = std::min(figure.numFrames, static_cast<int>(figure.placementTrack.size()));
    const double frameTime = figure.frameTime;
    const AttribSave saved(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    auto tick = [&](int k, double height) {
        const Vector3& p = figure.placementTrack[static_cast<std::size_t>(k)];
        glVertex3d(p.x, p.y, p.z);
        glVertex3d(p.x, p.y + height, p.z);
    };
    glColor3f(1, 1, 1);
    // The first frame of each second; the allowance keeps frame 30 of a 1/30 s
    // clip at 1 s though its product rounds just below.
    auto second = [&](int k) { return std::floor(k * frameTime + 1e-9); };
    if (frameTime > 0 && std::isfinite(frameTime))
        for (int k = 0; k < frames; ++k)
            if (k == 0 || second(k) != second(k - 1)) tick(k, document_.sceneSize() / 25);
    const int current = document_.currentFrame();
    glColor3f(1, 1, 0);
    if (current >= 0 && current < frames) tick(current, document_.sceneSize() / 8);
    glEnd();
}

void GSceneWindow::draw_actual_path(bool shadow) {
    if (options_.showActualPath && hasPath(document_)) {
        glPushMatrix();
        applyMaterial(shadow, kActualPathMaterial, GL_LIGHT0);
        document_.figure().drawRootPath();
        glPopMatrix();
    }
    CHECK_GL_ERROR();
}

// Each place a foot is held: a small flat disc on the floor under it, lying
// on the floor itself, so it casts no shadow.
void GSceneWindow::drawPlants(bool shadow) {
    if (!options_.showPlants || shadow || !hasPath(document_)) return;
    const double radius = document_.sceneSize() / 30;
    applyMaterial(false, kPlantMaterial, GL_LIGHT0);
    for (const FootPlanting::Plant& plant : document_.pathEdit().plants().plants()) {
        glBegin(GL_TRIANGLE_FAN);
        glNormal3d(0, 1, 0);
        glVertex3d(plant.position.x, plant.position.y, plant.position.z);
        for (int side = 0; side <= kPlantSides; ++side) {
            const double a = 2 * std::numbers::pi * side / kPlantSides;
            glVertex3d(plant.position.x + radius * std::cos(a), plant.position.y, plant.position.z + radius * std::sin(a));
        }
        glEnd();
    }
    CHECK_GL_ERROR();
}

void GSceneWindow::draw_bound_box(bool shadow) {
    if (!options_.showBoundBox) return;
    glPushMatrix();
    BoundBox box;
    const BVHFigure& figure = document_.figure();
    if (figure.numFrames > 0) figure.computeBoundBox(document_.currentFrame(), &box);
    applyMaterial(shadow, kBoxMaterial, GL_LIGHT0);
    box.draw();
    glPopMatrix();
    CHECK_GL_ERROR();
}

// A clip without frames (a bare hierarchy) has no pose to draw: it is skipped
// quietly rather than reported on every paint.
void GSceneWindow::draw_figure(bool shadow) {
    if (document_.hasFrames()) {
        const BVHFigure& figure = document_.figure();
        const int current = document_.currentFrame();
        const int numStrobes = options_.numStrobes;
        const int strobeFrameDelay = options_.strobeFrameDelay;
        if (options_.strobing && strobeFrameDelay > 0) {
            const AttribSave saved(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
            const int oldest = current - numStrobes * strobeFrameDelay;
            for (int f = current - strobeFrameDelay; f >= 0 && f > oldest; f -= strobeFrameDelay)
                drawFigureFrame(figure, f, shadow, true);
        }
        drawFigureFrame(figure, current, shadow, false);
    }
    CHECK_GL_ERROR();
}

// The original motion's root path and the ghost of its current frame,
// drawn after the figure; a guide, not part of the scene, it casts no
// shadow and is not mirrored (the reflection draws only the figure).
void GSceneWindow::drawOriginal(bool shadow) {
    const BVHFigure& figure = document_.figure();
    if (!options_.showOriginal || shadow || !figure.root) return;
    originalGhost_.drawPath(figure);
    originalGhost_.drawFigure(figure, document_.currentFrame());
    CHECK_GL_ERROR();
}

void GSceneWindow::draw_floor(bool shadow) {
    if (shadow) return;
    glPushMatrix();
    floorDrawing_.draw(document_.layout().floor());
    glPopMatrix();
    CHECK_GL_ERROR();
}

}  // namespace kestrune
