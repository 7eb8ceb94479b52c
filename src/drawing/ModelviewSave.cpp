/*
 * The constructor picks OpenGL's stack or a copy in the object, and the destructor restores by the
 * same choice, so nested saves must end innermost first.
 */
#include "drawing/ModelviewSave.h"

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
