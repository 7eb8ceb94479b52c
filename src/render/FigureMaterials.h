// The material colours of a figure's bones, skin and joints.
#pragma once

#include "render/GLHelpers.h"

namespace kestrune {

// The colours of a figure's bones, skin and joints.
inline constexpr Material kBoneMaterial = {
    {0.85f, 0.85f, 0.95f}, {0.1f, 0.3f, 0.1f, 1.0f}, {0.1f, 0.1f, 1.0f, 1.0f}, {0.7f, 0.7f, 0.7f, 0.0f}};
inline constexpr Material kSkinMaterial = {
    {0.9f, 0.9f, 0.1f}, {0.1f, 0.3f, 0.1f, 1.0f}, {0.9f, 0.9f, 0.05f, 1.0f}, {0.3f, 0.3f, 0.2f, 0.0f}};
inline constexpr Material kJointMaterial = {
    {1.0f, 0.0f, 0.0f}, {0.1f, 0.3f, 0.1f, 1.0f}, {0.9f, 0.2f, 0.2f, 1.0f}, {0.9f, 0.9f, 0.9f, 0.0f}};

}  // namespace kestrune
