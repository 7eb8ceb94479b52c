// setupSpotLight(): configures, places and enables one GL spot light.
#pragma once

#include <GL/gl.h>

namespace kestrune {

// Sets a spot light's cut-off, attenuations and exponent, gives its position
// and direction in eye coordinates (under an identity modelview matrix) and
// enables it.
void setupSpotLight(GLenum light, const GLfloat position[4], const GLfloat direction[4],
                    GLfloat cutoffDegrees, GLfloat constantAttenuation,
                    GLfloat linearAttenuation, GLfloat quadraticAttenuation,
                    GLfloat exponent);

}  // namespace kestrune
