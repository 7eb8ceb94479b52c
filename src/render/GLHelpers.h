// Small OpenGL-state helpers: materials, the attribute save, the error check and freeglut's setup.
#pragma once

#include <GL/gl.h>

namespace kestrune {

// Small GL-state helpers shared by the joint drawing and the scene drawing.

// In the shadow pass only sets the current colour to black; otherwise sets the
// current colour and the given light's ambient, diffuse and specular colours.
void applyMaterial(bool shadowPass, const GLfloat colour[3], GLenum light,
                   const GLfloat ambient[4], const GLfloat diffuse[4],
                   const GLfloat specular[4]);

// The colour and light colours of one kind of element, for applyMaterial.
struct Material {
    GLfloat colour[3];
    GLfloat ambient[4];
    GLfloat diffuse[4];
    GLfloat specular[4];
};

inline void applyMaterial(bool shadowPass, const Material& m, GLenum light) {
    applyMaterial(shadowPass, m.colour, light, m.ambient, m.diffuse, m.specular);
}

// Saves groups of OpenGL state (glPushAttrib bits) for its lifetime, so that
// a drawing pass leaves the state as it found it.
class AttribSave {
public:
    explicit AttribSave(GLbitfield mask) { glPushAttrib(mask); }
    ~AttribSave() { glPopAttrib(); }
    AttribSave(const AttribSave&) = delete;
    AttribSave& operator=(const AttribSave&) = delete;
};

// Prints one pending OpenGL error to standard error as
// "OpenGL Error (file %s: line %d): %s\n".
void checkGLError(int line, const char* file);

#define CHECK_GL_ERROR() checkGLError(__LINE__, __FILE__)

// freeglut's geometry calls exit the process unless glutInit ran first.
void ensureGlutInitialised();

}  // namespace kestrune
