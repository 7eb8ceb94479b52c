#pragma once

#include <GL/gl.h>

// Saves the current modelview matrix for the lifetime of the object, like a
// glPushMatrix/glPopMatrix pair. While OpenGL's modelview stack has room the
// stack is used; once it is full (32 entries on Mesa) the matrix is kept here
// instead, so arbitrarily deep joint trees draw completely and the stack never
// overflows. The modelview matrix mode must be current.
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
