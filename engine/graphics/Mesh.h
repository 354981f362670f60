#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/graphics/GpuResource.h"

namespace Engine {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad, Torus };

struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};  // half the size
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
};

// Triangles over shared vertices, in the object's local space. Triangles are
// wound clockwise seen from their front (left-handed axes), so
// cross(b - a, c - a) points out of the surface. Every change bumps Version(),
// which tells the renderer to upload again.
class Mesh {
public:
    explicit Mesh(std::string name = "Mesh") : m_name(std::move(name)) {}
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    const std::vector<Vector3>& Vertices() const { return m_vertices; }
    const std::vector<Vector3>& Normals() const { return m_normals; }
    const std::vector<Vector2>& UV() const { return m_uv; }
    const std::vector<uint32_t>& Triangles() const { return m_triangles; }
    size_t VertexCount() const { return m_vertices.size(); }

    // Same count as before keeps normals, uv and triangles; a new count drops
    // the ones that no longer fit (set them again after).
    void SetVertices(std::span<const Vector3> vertices);
    // Ignored with an error when the count differs from the vertex count.
    void SetNormals(std::span<const Vector3> normals);
    void SetUV(std::span<const Vector2> uv);
    // Ignored with an error when the count is not a multiple of 3 or an index
    // is out of range.
    void SetTriangles(std::span<const uint32_t> triangles);
    void Clear();

    // Area-weighted average of the faces around each vertex, unit length; a
    // vertex on no face (or only degenerate ones) gets +Y.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return m_bounds; }

    uint64_t Version() const { return m_version; }

    // Unit-sized shapes centred on the origin: a sphere of diameter 1, a cube
    // of side 1, a capsule and a cylinder of height 2 and radius 0.5, a plane
    // of 10 x 10 facing +Y, a quad of 1 x 1 facing -Z (toward a camera at the
    // origin looking down +Z), a torus of radius 0.5 and tube radius 0.2.
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);

    // The renderer's copy on the graphics card (null until first drawn).
    mutable std::unique_ptr<GpuResource> gpu;
    mutable uint64_t gpuVersion = 0;

private:
    void Touch() { ++m_version; }

    std::string m_name;
    std::vector<Vector3> m_vertices;
    std::vector<Vector3> m_normals;
    std::vector<Vector2> m_uv;
    std::vector<uint32_t> m_triangles;
    Bounds m_bounds;
    uint64_t m_version = 1;
};

}  // namespace Engine
