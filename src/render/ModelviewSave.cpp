// Saves the modelview matrix on the GL stack while it has room, else in the object.
#include "render/ModelviewSave.h"

namespace kestrune {

ModelviewSave::ModelviewSave() {
    GLint depth = 0;
    GLint maxDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxDepth);
    onStack_ = depth < maxDepth;
    if (onStack_) {
        glPushMatrix();
        return;
    }
    glGetDoublev(GL_MODELVIEW_MATRIX, saved_);
}

ModelviewSave::~ModelviewSave() {
    if (onStack_) {
        glPopMatrix();
    } else {
        glLoadMatrixd(saved_);
    }
}

}  // namespace kestrune
