#pragma once

// GL side of meshes and textures; included by the renderer's own sources only.
#include <epoxy/gl.h>

#include "engine/graphics/Mesh.h"
#include "engine/graphics/Texture.h"

namespace Engine::Gl {

struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;  // indices
};

struct TargetBuffers {
    GLuint fbo = 0, color = 0, depth = 0;  // what is sampled: the resolved picture
    // With anti-aliasing: the multisampled buffers drawn into, resolved into `fbo`.
    GLuint drawFbo = 0, msColor = 0, msDepth = 0;
    int width = 0, height = 0;
};

// A context came up / is about to go: resources made for an older context
// are remade instead of deleted.
void ContextCreated();
void ContextLost();

// The mesh on the card, uploaded again when it changed; null when it cannot be.
const MeshBuffers* Upload(const Mesh& mesh);
// The GL texture to sample (a render target's colour); 0 when there is none.
GLuint TextureId(const Texture& texture);
// The frame buffer of a render target; null with an error logged (once) when incomplete.
const TargetBuffers* Target(const RenderTexture& texture);
// After drawing into a multisampled target: resolves it into its texture.
void Resolve(const RenderTexture& texture);

}  // namespace Engine::Gl
