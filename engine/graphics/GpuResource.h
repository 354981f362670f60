#pragma once

namespace Engine {

// What the renderer keeps on the graphics card for a mesh or a texture. The
// CPU-side object owns it, so the GL objects go away with it; the model stays
// free of GL so headless runs and tests never touch a context.
class GpuResource {
public:
    virtual ~GpuResource() = default;
};

}  // namespace Engine
