#pragma once

// Shader programs; included by the renderer's own sources only.
#include <epoxy/gl.h>

namespace Engine::Gl {

// Compiles and links a vertex and a fragment shader into a program; 0 with
// one error line naming the shader (and the driver's log) when it cannot.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, const char* name);

}  // namespace Engine::Gl
