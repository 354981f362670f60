/*
 * Creates OpenGL objects for meshes, textures and render targets on first use and keeps them in
 * the gpu slot of the engine object they belong to. Upload, Target and TextureId ask Current for
 * the slot's record and fill it when it is new; meshes and images are also sent again when their
 * version has moved on. Each record carries the generation of the context it was made in, so a
 * record from an earlier context is replaced instead of used. ContextCreated must run before
 * anything is handed out; without a live context the lookups return null or 0. The calls expect
 * that context to be current on the calling thread.
 */
#include "engine/render/GlResources.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace Engine::Gl {

namespace {

// Goes up with each new context. GL object names are small numbers that a new context hands out
// again, so name 3 from generation 1 may be a different object in generation 2; comparing
// generations keeps the two apart.
uint64_t g_generation = 0;  // 0: no context
bool g_alive = false;

// The generation is captured at construction. The destructor deletes only in the context that made
// the names, since in a later one the same numbers could belong to other objects. A mesh may
// therefore outlive its context.
struct GpuMesh final : GpuResource {
    uint64_t generation = g_generation;
    MeshBuffers buffers;
    ~GpuMesh() override {
        if (!g_alive || generation != g_generation) return;
        glDeleteVertexArrays(1, &buffers.vao);
        glDeleteBuffers(1, &buffers.vbo);
        glDeleteBuffers(1, &buffers.ebo);
    }
};

// An id of 0 means that no GL texture has been generated yet; TextureId creates it on the first
// upload.
struct GpuTexture final : GpuResource {
    uint64_t generation = g_generation;
    GLuint id = 0;
    ~GpuTexture() override {
        if (g_alive && generation == g_generation) glDeleteTextures(1, &id);
    }
};

// Depth and multisample names stay 0 when the target has no use for them, and the glDelete
// functions ignore 0. complete remembers the outcome of the first build so that it isn't tried on
// each call.
struct GpuTarget final : GpuResource {
    uint64_t generation = g_generation;
    TargetBuffers buffers;
    bool complete = false;
    ~GpuTarget() override {
        if (!g_alive || generation != g_generation) return;
        glDeleteFramebuffers(1, &buffers.fbo);
        glDeleteTextures(1, &buffers.color);
        glDeleteRenderbuffers(1, &buffers.depth);
        glDeleteFramebuffers(1, &buffers.drawFbo);
        glDeleteRenderbuffers(1, &buffers.msColor);
        glDeleteRenderbuffers(1, &buffers.msDepth);
    }
};

// Returns the slot's record if it has the right type and generation, otherwise puts an empty one
// there. An empty slot fails the cast and is filled in the same way. Replacing destroys the old
// record, whose own destructor decides whether its names may still be deleted.
template <typename T>
T* Current(std::unique_ptr<GpuResource>& slot) {
    auto* existing = dynamic_cast<T*>(slot.get());
    if (existing && existing->generation == g_generation) return existing;
    slot = std::make_unique<T>();
    return static_cast<T*>(slot.get());
}

}  // namespace

void ContextCreated() {
    ++g_generation;
    g_alive = true;
}

// The generation stays as it is: the flag alone blocks use and deletion until ContextCreated
// raises the number and makes the old records stale.
void ContextLost() { g_alive = false; }

// Works on a const mesh, yet updates its gpu slot and gpuVersion as a cache. The pointer returned
// leads into the record, so it holds only while that record stays in the slot. The vertex array
// binding is left at 0 after an upload.
const MeshBuffers* Upload(const Mesh& mesh) {
    if (!g_alive) return nullptr;
    // Has to be worked out before Current, which replaces a stale record and would leave no trace
    // of it.
    const bool fresh = !dynamic_cast<GpuMesh*>(mesh.gpu.get()) ||
                       static_cast<GpuMesh*>(mesh.gpu.get())->generation != g_generation;
    auto* gpu = Current<GpuMesh>(mesh.gpu);
    // The version alone isn't enough: gpuVersion lives in the mesh and survives a lost context, so
    // it can match while the new buffers are still empty.
    if (!fresh && mesh.gpuVersion == mesh.Version()) return &gpu->buffers;
    MeshBuffers& b = gpu->buffers;
    // The attribute layout and the index buffer binding are stored in the vertex array, so they
    // are set up once. The GL_ARRAY_BUFFER binding is not part of it, which is why the other
    // branch binds the vertex buffer again.
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ebo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        // Eight floats make 32 bytes per vertex: position at byte 0, normal at 12, uv at 24. The
        // packing loop below must keep the same order.
        constexpr GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    } else {
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    }
    // Interleaved position, normal, uv; missing normals and uv read as +Y and 0.
    static thread_local std::vector<float> interleaved;
    const auto& v = mesh.Vertices();
    const auto& n = mesh.Normals();
    const auto& uv = mesh.UV();
    // The scratch vector is shared by all meshes uploaded on this thread and keeps its capacity.
    // Three vertices need 24 floats, or 96 bytes, and the loop writes every one, so nothing of an
    // earlier mesh remains.
    interleaved.resize(v.size() * 8);
    for (size_t i = 0; i < v.size(); ++i) {
        float* o = &interleaved[i * 8];
        const Vector3 normal = i < n.size() ? n[i] : Vector3(0, 1, 0);
        const Vector2 t = i < uv.size() ? uv[i] : Vector2(0.0f);
        o[0] = v[i].x, o[1] = v[i].y, o[2] = v[i].z;
        o[3] = normal.x, o[4] = normal.y, o[5] = normal.z;
        o[6] = t.x, o[7] = t.y;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_DYNAMIC_DRAW);
    const auto& tris = mesh.Triangles();
    // Reaches this mesh's index buffer through the bound vertex array, so it must come before the
    // array is unbound.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(uint32_t)), tris.data(),
                 GL_DYNAMIC_DRAW);
    // Counts indices, not triangles: two triangles give 6.
    b.count = static_cast<GLsizei>(tris.size());
    mesh.gpuVersion = mesh.Version();
    glBindVertexArray(0);
    return &b;
}

namespace {

// Acts on whatever texture is bound to GL_TEXTURE_2D. The minification filter has to be set,
// because GL's default expects mipmaps and only level 0 is uploaded here; without it the texture
// would count as incomplete.
void SetSampling(const Texture& texture) {
    const GLint filter = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.wrapMode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

// Builds the framebuffers once per record; size, depth bits and anti-aliasing are read only then.
// A failed build is remembered, so later calls return null without another attempt or log entry.
const TargetBuffers* Target(const RenderTexture& texture) {
    if (!g_alive) return nullptr;
    const bool fresh = !dynamic_cast<GpuTarget*>(texture.gpu.get()) ||
                       static_cast<GpuTarget*>(texture.gpu.get())->generation != g_generation;
    auto* gpu = Current<GpuTarget>(texture.gpu);
    if (!fresh) return gpu->complete ? &gpu->buffers : nullptr;
    TargetBuffers& b = gpu->buffers;
    glGenFramebuffers(1, &b.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
    glGenTextures(1, &b.color);
    glBindTexture(GL_TEXTURE_2D, b.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    SetSampling(texture);
    // Overrides the wrap mode that SetSampling has just applied, so a render target is clamped
    // whatever its wrapMode says.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.color, 0);
    if (texture.DepthBits() > 0) {
        glGenRenderbuffers(1, &b.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
        // 24 bits or more get a 24-bit buffer and anything from 1 to 23 a 16-bit one; a request
        // for 32 thus ends up with 24.
        glRenderbufferStorage(GL_RENDERBUFFER, texture.DepthBits() >= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                              texture.Width(), texture.Height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.depth);
    }
    gpu->complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    b.width = texture.Width();
    b.height = texture.Height();
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 samples where GL allows 4 gives 4. A result of 1 or less skips the multisampled
    // part.
    const int samples = std::min(texture.AntiAliasing(), static_cast<int>(maxSamples));
    if (gpu->complete && samples > 1) {
        // Multisampled renderbuffers can't be read as a texture, so they sit in a second
        // framebuffer and Resolve copies them into color. Color and depth use the same sample
        // count, as a complete framebuffer requires.
        glGenFramebuffers(1, &b.drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, b.drawFbo);
        glGenRenderbuffers(1, &b.msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, b.msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, b.width, b.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b.msColor);
        if (texture.DepthBits() > 0) {
            glGenRenderbuffers(1, &b.msDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, b.msDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples,
                                             texture.DepthBits() >= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                                             b.width, b.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.msDepth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Draw without anti-aliasing rather than not at all.
            glDeleteFramebuffers(1, &b.drawFbo);
            glDeleteRenderbuffers(1, &b.msColor);
            glDeleteRenderbuffers(1, &b.msDepth);
            // A drawFbo of 0 tells Resolve that there is nothing to copy, and the zeros keep the
            // destructor from deleting these names a second time.
            b.drawFbo = b.msColor = b.msDepth = 0;
        }
    }
    // Leaves the default framebuffer bound, not the one that was bound before the call, so callers
    // must bind their own target afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!gpu->complete)
        Log::Error("Renderer: a {} x {} render target is incomplete on this GL; its camera draws nothing",
                   texture.Width(), texture.Height());
    return gpu->complete ? &b : nullptr;
}

// Averages the samples of drawFbo into the color texture that TextureId hands out. It has to run
// after drawing and before that texture is read. Without a multisampled framebuffer it does
// nothing.
void Resolve(const RenderTexture& texture) {
    auto* gpu = dynamic_cast<GpuTarget*>(texture.gpu.get());
    if (!g_alive || !gpu || gpu->generation != g_generation || !gpu->buffers.drawFbo) return;
    const TargetBuffers& b = gpu->buffers;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.fbo);
    // Source and destination rectangles are the same size, as GL demands when resolving samples.
    // Only color is copied; the depth buffer of fbo is left untouched.
    glBlitFramebuffer(0, 0, b.width, b.height, 0, 0, b.width, b.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns 0, GL's name for no texture, without a context, for an incomplete target and for a type
// that is neither RenderTexture nor Texture2D. Asking for a render texture builds its target if
// needed, which also changes the framebuffer binding.
GLuint TextureId(const Texture& texture) {
    if (!g_alive) return 0;
    if (const auto* target = dynamic_cast<const RenderTexture*>(&texture)) {
        const TargetBuffers* b = Target(*target);
        return b ? b->color : 0;
    }
    const auto* image = dynamic_cast<const Texture2D*>(&texture);
    if (!image) return 0;
    const bool fresh = !dynamic_cast<GpuTexture*>(texture.gpu.get()) ||
                       static_cast<GpuTexture*>(texture.gpu.get())->generation != g_generation;
    auto* gpu = Current<GpuTexture>(texture.gpu);
    // As in Upload, a fresh record ignores the version, since its GL texture doesn't exist yet.
    if (!fresh && texture.gpuVersion == image->Version()) return gpu->id;
    if (!gpu->id) glGenTextures(1, &gpu->id);
    glBindTexture(GL_TEXTURE_2D, gpu->id);
    // Files run top row first; GL's v = 0 is the bottom, so upload rows reversed.
    static thread_local std::vector<uint8_t> flipped;
    // Four bytes per pixel with no gap between rows. In an image 5 wide and 3 high a row takes 20
    // bytes, and row 0 lands at byte 40 of flipped, row 2 at byte 0.
    const size_t row = static_cast<size_t>(image->Width()) * 4;
    flipped.resize(image->Pixels().size());
    for (int y = 0; y < image->Height(); ++y)
        std::copy_n(&image->Pixels()[static_cast<size_t>(y) * row], row,
                    &flipped[static_cast<size_t>(image->Height() - 1 - y) * row]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->Width(), image->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    SetSampling(texture);
    // Recorded after the upload so the next call with the same version returns at once.
    texture.gpuVersion = image->Version();
    return gpu->id;
}

}  // namespace Engine::Gl
