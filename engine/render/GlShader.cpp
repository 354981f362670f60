/*
 * Builds GL programs from source text: each stage is compiled, a failure is logged under the
 * caller's shader name, and LinkProgram joins the two stages and hands over a program id that the
 * caller must delete.
 */
#include "engine/render/GlShader.h"

#include "engine/core/Log.h"

namespace Engine::Gl {

namespace {

GLuint Compile(GLenum kind, const char* source, const char* name) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error("Renderer: the {} shader does not compile: {}", name, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint LinkProgram(const char* vs, const char* fs, const char* name) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name);
    // Both stages are compiled before this test, so errors in both are logged in one go; a stage
    // that did compile is freed here.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // A shader deleted while attached lives on until its program goes, so these calls leave
    // nothing to free later.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Error("Renderer: the {} shader does not link: {}", name, log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace Engine::Gl
