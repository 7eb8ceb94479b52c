// ModelviewSave: keeps the modelview matrix for a scope, so deep joint trees never overflow the stack.
#pragma once

#include <GL/gl.h>

namespace kestrune {

// Saves the current modelview matrix for the lifetime of the object, like a
// glPushMatrix/glPopMatrix pair. While OpenGL's modelview stack has room the
// stack is used; once it is full (32 entries on Mesa) the matrix is kept here
// instead, so that a drawing never overflows the stack, however full the
// caller left it. The modelview matrix mode must be current.
class ModelviewSave {
public:
    ModelviewSave();
    ~ModelviewSave();
    ModelviewSave(const ModelviewSave&) = delete;
    ModelviewSave& operator=(const ModelviewSave&) = delete;

private:
    bool onStack_ = true;
    GLdouble saved_[16] = {};
};

}  // namespace kestrune
