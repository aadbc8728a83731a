#pragma once

#include "platform/render/shaders/glsl.h"

// The light every lit shader of the 3D scene shares (GLSL, after the "#version" line): the
// sun with its shadow map, the sky's light and the distance fog. The uniforms are set by
// WorldRenderer::apply_light().
namespace convoy {

// A shader is built with "#define SHADOWS 1" before this when the frame has a shadow map
// (world_renderer.h's shadows_drawn()); without it the sun is never hidden and no shadow
// lookup is made. A software renderer runs both sides of a branch, so such choices are made
// when the shader is built, not in it.
inline constexpr const char* kShadowsDefine = "#define SHADOWS 1\n";

// The text of shaders/world_light.glsl.
inline constexpr const char* kWorldLightGlsl = glsl::kWorldLight;

}  // namespace convoy
