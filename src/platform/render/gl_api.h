#pragma once

// The OpenGL API of the render area, one header for both targets, chosen at compile time:
// desktop OpenGL 3.3 core, or OpenGL ES 3.0 (WebGL 2 in a browser) when CONVOY_GLES is defined
// (always under emscripten; on the desktop by the CMake option CONVOY_GLES). Every file here
// includes this header instead of a system GL header, so that the ES build sees only ES names.

#if defined(__EMSCRIPTEN__) && !defined(CONVOY_GLES)
#define CONVOY_GLES 1
#endif

#ifdef CONVOY_GLES
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif
