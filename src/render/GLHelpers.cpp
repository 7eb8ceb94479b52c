// Applying a material, printing a pending OpenGL error, and freeglut's one-time setup before a sphere.
#include "render/GLHelpers.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdio>

namespace kestrune {

void applyMaterial(bool shadowPass, const GLfloat colour[3], GLenum light,
                   const GLfloat ambient[4], const GLfloat diffuse[4],
                   const GLfloat specular[4]) {
    if (shadowPass) {
        glColor3f(0.0f, 0.0f, 0.0f);
        return;
    }
    glColor3fv(colour);
    // These change the light itself, not a GL material, so they affect everything lit by it
    // afterwards until set again or restored by an attribute pop.
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
}

void checkGLError(int line, const char* file) {
    // Reading the error also clears it, so a later check won't report it again.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    std::fprintf(stderr, "OpenGL Error (file %s: line %d): %s\n", file, line,
                 reinterpret_cast<const char*>(gluErrorString(error)));
}

void ensureGlutInitialised() {
    static bool initialised = false;
    if (initialised) return;
    int argc = 1;
    char name[] = "kestrune";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    initialised = true;
}

}  // namespace kestrune
