// Sets a spot light's parameters, places it in eye coordinates and enables it.
#include "render/SpotLight.h"

namespace kestrune {

// Expects GL_MODELVIEW as the current matrix mode, since the push, the identity and the pop act on
// whichever stack is selected.
void setupSpotLight(GLenum light, const GLfloat position[4], const GLfloat direction[4],
                    GLfloat cutoffDegrees, GLfloat constantAttenuation,
                    GLfloat linearAttenuation, GLfloat quadraticAttenuation,
                    GLfloat exponent) {
    glLightf(light, GL_SPOT_CUTOFF, cutoffDegrees);
    glLightf(light, GL_CONSTANT_ATTENUATION, constantAttenuation);
    glLightf(light, GL_LINEAR_ATTENUATION, linearAttenuation);
    glLightf(light, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
    glLightf(light, GL_SPOT_EXPONENT, exponent);
    glPushMatrix();
    glLoadIdentity();
    // GL transforms the position by the modelview matrix at this call, so later matrix changes
    // leave the light where it is.
    glLightfv(light, GL_POSITION, position);
    glLoadIdentity();
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glPopMatrix();
    glEnable(light);
}

}  // namespace kestrune
