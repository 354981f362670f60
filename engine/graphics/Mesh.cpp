/*
 * Holds triangle geometry on the CPU side and generates the built-in primitives. Setters check
 * their input against the current vertex count, so vertices must be set first; a rejected call
 * logs an error and leaves the mesh as it was. Accepted changes to the geometry end in Touch.
 * Primitives are gathered in a builder that settles the winding, then go through the same public
 * setters.
 */
#include "engine/graphics/Mesh.h"

#include <cmath>
#include <numbers>

#include "engine/core/Log.h"

namespace Engine {

// A member missing from this list is default-initialised in the copy, so a new data field has to
// be added here or copies will lose it.
Mesh::Mesh(const Mesh& other)
    : m_name(other.m_name),
      m_vertices(other.m_vertices),
      m_normals(other.m_normals),
      m_uv(other.m_uv),
      m_triangles(other.m_triangles),
      m_bounds(other.m_bounds) {}

void Mesh::SetVertices(std::span<const Vector3> vertices) {
    // Must be read before the assignment below replaces the old vertices. With an equal count,
    // normals and texture coordinates are kept, so after moving vertices the normals stay as they
    // were until they are set or recalculated.
    const bool sameCount = vertices.size() == m_vertices.size();
    m_vertices.assign(vertices.begin(), vertices.end());
    if (!sameCount) {
        m_normals.clear();
        m_uv.clear();
        bool fits = true;
        // Triangles survive a new count if every index still fits: growing from 24 to 30 vertices
        // keeps them, while shrinking to 20 drops the whole list if any index is 20 or more.
        for (uint32_t index : m_triangles) fits = fits && index < m_vertices.size();
        if (!fits) m_triangles.clear();
    }
    RecalculateBounds();
    Touch();
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
    // One normal per vertex is required, so an empty span is accepted only for a mesh without
    // vertices.
    if (normals.size() != m_vertices.size()) {
        Log::Error("Mesh '{}': {} normals for {} vertices; normals unchanged", m_name, normals.size(),
                   m_vertices.size());
        return;
    }
    m_normals.assign(normals.begin(), normals.end());
    Touch();
}

void Mesh::SetUV(std::span<const Vector2> uv) {
    if (uv.size() != m_vertices.size()) {
        Log::Error("Mesh '{}': {} texture coordinates for {} vertices; unchanged", m_name, uv.size(),
                   m_vertices.size());
        return;
    }
    m_uv.assign(uv.begin(), uv.end());
    Touch();
}

void Mesh::SetTriangles(std::span<const uint32_t> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh '{}': {} triangle indices is not a multiple of 3; triangles unchanged", m_name,
                   triangles.size());
        return;
    }
    // All indices are checked before anything is assigned, so one bad index cannot leave a
    // half-replaced list.
    for (uint32_t index : triangles) {
        if (index >= m_vertices.size()) {
            Log::Error("Mesh '{}': triangle index {} is out of range ({} vertices); triangles unchanged", m_name,
                       index, m_vertices.size());
            return;
        }
    }
    m_triangles.assign(triangles.begin(), triangles.end());
    Touch();
}

void Mesh::Clear() {
    m_vertices.clear();
    m_normals.clear();
    m_uv.clear();
    m_triangles.clear();
    m_bounds = {};
    Touch();
}

// Sums the face normals at each vertex, then normalizes. Faces that share a vertex get a smooth
// blend; a hard edge needs separate vertices for each face, as Builder::Face makes them.
void Mesh::RecalculateNormals() {
    m_normals.assign(m_vertices.size(), Vector3(0.0f));
    for (size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
        const uint32_t a = m_triangles[t], b = m_triangles[t + 1], c = m_triangles[t + 2];
        // The cross product's length is twice the face's area: larger faces weigh more.
        const Vector3 face = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
        m_normals[a] += face;
        m_normals[b] += face;
        m_normals[c] += face;
    }
    for (Vector3& n : m_normals) {
        const float length = glm::length(n);
        // A vertex in no triangle, or one whose faces cancel out, has no direction to normalize.
        // It gets straight up instead of a division by zero.
        n = length > 1e-12f && std::isfinite(length) ? n / length : Vector3(0.0f, 1.0f, 0.0f);
    }
    Touch();
}

// Does not call Touch itself; SetVertices does so after calling this.
void Mesh::RecalculateBounds() {
    if (m_vertices.empty()) {
        m_bounds = {};
        return;
    }
    // Starting from a real vertex instead of zero keeps the origin out of the box: x from 2 to 6
    // gives centre 4 and extent 2, which is half the width.
    Vector3 lo = m_vertices.front(), hi = m_vertices.front();
    for (const Vector3& v : m_vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_bounds.center = (lo + hi) * 0.5f;
    m_bounds.extents = (hi - lo) * 0.5f;
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Collects a shape in parallel arrays with one entry per vertex in each, which is what the count
// checks in the mesh setters demand.
struct Builder {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<uint32_t> triangles;

    uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& t) {
        positions.push_back(p);
        // The normal may have any length except zero, which would normalize to NaN.
        normals.push_back(glm::normalize(n));
        uv.push_back(t);
        return static_cast<uint32_t>(positions.size() - 1);
    }

    // Emits the triangle wound so that its face points the way of its vertex
    // normals; drops degenerate ones (the poles of a sphere).
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // Compares the squared length, so the cutoff is a cross product shorter than 1e-7.
        if (glm::dot(face, face) < 1e-14f) return;
        const Vector3 n = normals[a] + normals[b] + normals[c];
        // Swapping two corners reverses the winding, so shape code may list corners in either
        // order as long as its normals are right.
        if (glm::dot(face, n) < 0.0f) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }

    // A (rows + 1) x (cols + 1) grid of vertices made by `at(row, col)`,
    // starting at vertex `first`.
    void Grid(uint32_t first, int rows, int cols) {
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                // Each row holds cols + 1 vertices. With first 0 and cols 24, cell (1, 2) has a =
                // 1 * 25 + 2 = 27, and b = 52 lies one row further on.
                const uint32_t a = first + i * (cols + 1) + j;
                const uint32_t b = a + cols + 1;
                Triangle(a, b, b + 1);
                Triangle(a, b + 1, a + 1);
            }
        }
    }

    // One flat face of side lengths (su, sv) centred at `center`, split into
    // `div` x `div` cells.
    void Face(const Vector3& center, const Vector3& normal, const Vector3& u, const Vector3& v, int div) {
        // Taken before any vertex is added, so the grid indexes this face and not earlier ones:
        // the second face of a cube starts at 4.
        const uint32_t first = static_cast<uint32_t>(positions.size());
        for (int i = 0; i <= div; ++i) {
            for (int j = 0; j <= div; ++j) {
                // Both run from 0 to 1 and double as texture coordinates; subtracting 0.5 centres
                // the face.
                const float s = static_cast<float>(i) / div, t = static_cast<float>(j) / div;
                Vertex(center + u * (s - 0.5f) + v * (t - 0.5f), normal, Vector2(s, t));
            }
        }
        Grid(first, div, div);
    }

    // A disc facing `normal` at height y (a cylinder's cap).
    void Cap(float y, float radius, const Vector3& normal, int segments) {
        // A cap has its own rim vertices, because the side's vertices at the same positions carry
        // outward normals.
        const uint32_t center = Vertex(Vector3(0.0f, y, 0.0f), normal, Vector2(0.5f));
        const uint32_t rim = static_cast<uint32_t>(positions.size());
        // Makes one rim vertex more than there are segments, the last at the first one's position,
        // so rim + j + 1 needs no wrap-around.
        for (int j = 0; j <= segments; ++j) {
            const float a = 2.0f * kPi * j / segments;
            Vertex(Vector3(std::cos(a) * radius, y, std::sin(a) * radius), normal,
                   Vector2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
        }
        for (int j = 0; j < segments; ++j) Triangle(center, rim + j, rim + j + 1);
    }

    std::shared_ptr<Mesh> Build(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        // Vertices go first: the other setters compare against their count and would reject this
        // data on an empty mesh.
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetUV(uv);
        mesh->SetTriangles(triangles);
        return mesh;
    }
};

// Latitude rows from the top pole down; `centerY(row)` lifts each row (the
// capsule's hemispheres sit apart).
template <typename CenterY>
void Rings(Builder& b, int rows, int segments, float radius, const std::vector<float>& latitudes, CenterY centerY) {
    const uint32_t first = static_cast<uint32_t>(b.positions.size());
    // Reads entries 0 to rows, so `latitudes` must hold rows + 1 angles.
    for (int i = 0; i <= rows; ++i) {
        const float theta = latitudes[i];
        // The last column repeats the first one's position with u = 1, so the texture runs on to
        // the seam instead of jumping back to 0 in the last cell.
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2.0f * kPi * j / segments;
            // A unit vector that serves as the normal and, scaled by the radius, as the position.
            const Vector3 dir(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            b.Vertex(dir * radius + Vector3(0.0f, centerY(i), 0.0f), dir,
                     Vector2(static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rows));
        }
    }
    b.Grid(first, rows, segments);
}

}  // namespace

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    Builder b;
    switch (type) {
        case PrimitiveType::Sphere: {
            constexpr int rows = 16, segments = 24;
            std::vector<float> lat;
            // Gives 17 angles from pole to pole, 11.25 degrees apart.
            for (int i = 0; i <= rows; ++i) lat.push_back(kPi * i / rows);
            Rings(b, rows, segments, 0.5f, lat, [](int) { return 0.0f; });
            return b.Build("Sphere");
        }
        case PrimitiveType::Capsule: {
            // Two hemispheres 1 apart; the duplicated equator row makes the straight band.
            constexpr int half = 8, segments = 24;
            std::vector<float> lat;
            for (int i = 0; i <= half; ++i) lat.push_back(0.5f * kPi * i / half);
            // Starts at the equator again, giving 9 + 9 = 18 angles for the 17 rows of cells. Rows
            // 8 and 9 share that angle but sit at y = 0.5 and -0.5, and with the radius the
            // capsule is 2 high.
            for (int i = 0; i <= half; ++i) lat.push_back(0.5f * kPi + 0.5f * kPi * i / half);
            Rings(b, 2 * half + 1, segments, 0.5f, lat, [](int i) { return i <= half ? 0.5f : -0.5f; });
            return b.Build("Capsule");
        }
        case PrimitiveType::Cylinder: {
            constexpr int segments = 24;
            const uint32_t first = static_cast<uint32_t>(b.positions.size());
            // Two rings at y = 1 and -1 make a side 2 high, with normals pointing straight out.
            for (int i = 0; i <= 1; ++i) {
                for (int j = 0; j <= segments; ++j) {
                    const float a = 2.0f * kPi * j / segments;
                    const Vector3 dir(std::cos(a), 0.0f, std::sin(a));
                    b.Vertex(dir * 0.5f + Vector3(0.0f, i == 0 ? 1.0f : -1.0f, 0.0f), dir,
                             Vector2(static_cast<float>(j) / segments, i == 0 ? 1.0f : 0.0f));
                }
            }
            b.Grid(first, 1, segments);
            b.Cap(1.0f, 0.5f, Vector3(0, 1, 0), segments);
            b.Cap(-1.0f, 0.5f, Vector3(0, -1, 0), segments);
            return b.Build("Cylinder");
        }
        case PrimitiveType::Cube: {
            const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            for (int k = 0; k < 3; ++k) {
                for (float sign : {1.0f, -1.0f}) {
                    const Vector3 n = axes[k] * sign;
                    const Vector3 u = axes[(k + 1) % 3];
                    // The cross product supplies the remaining axis: for +X, u is Y and v is Z.
                    // For -X it flips to -Z, and Triangle still turns the face outward.
                    b.Face(n * 0.5f, n, u, glm::cross(n, u), 1);
                }
            }
            return b.Build("Cube");
        }
        case PrimitiveType::Plane:
            // Ten cells a side over 10 x 10 units give 121 vertices and 200 triangles, all facing
            // up.
            b.Face(Vector3(0.0f), Vector3(0, 1, 0), Vector3(10, 0, 0), Vector3(0, 0, 10), 10);
            return b.Build("Plane");
        case PrimitiveType::Quad:
            // Faces -Z, towards a camera that looks along +Z.
            b.Face(Vector3(0.0f), Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, 1, 0), 1);
            return b.Build("Quad");
        case PrimitiveType::Torus: {
            constexpr int around = 32, tube = 12;
            constexpr float major = 0.5f, minor = 0.2f;
            const uint32_t first = static_cast<uint32_t>(b.positions.size());
            for (int i = 0; i <= around; ++i) {
                // This angle goes round the ring and v goes round the tube. The outer radius is
                // 0.5 + 0.2 = 0.7 and the hole's is 0.3.
                const float u = 2.0f * kPi * i / around;
                for (int j = 0; j <= tube; ++j) {
                    const float v = 2.0f * kPi * j / tube;
                    const Vector3 n(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
                    const Vector3 ring(std::cos(u) * major, 0.0f, std::sin(u) * major);
                    b.Vertex(ring + n * minor, n, Vector2(static_cast<float>(i) / around, static_cast<float>(j) / tube));
                }
            }
            b.Grid(first, around, tube);
            return b.Build("Torus");
        }
    }
    // Each case above returns, so only a value outside the enumerators gets here. The recursion
    // ends at once because Cube has its own case.
    Log::Error("Unknown primitive type {}; making a cube", static_cast<int>(type));
    return CreatePrimitive(PrimitiveType::Cube);
}

}  // namespace Engine
