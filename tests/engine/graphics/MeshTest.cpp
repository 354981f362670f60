/*
 * Checks the built-in shapes and meshes assembled by hand. Each shape runs through the same
 * parameterised tests, which compare counts, size, normals and triangle winding with a table and
 * with an outward direction computed separately from the generator. The procedural tests build a
 * small grid, deform it and recalculate its normals, then feed in arrays that do not fit. Vertices
 * go in before triangles, because indices are checked against the vertex count, and normals are
 * recalculated last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/Mesh.h"

namespace {

using Engine::Mesh;
using Engine::PrimitiveType;
using Engine::Vector3;

// Where "outside" is for a point on each shape, worked out from the geometry
// alone (not from the generator's normals).
Vector3 Outward(PrimitiveType type, const Vector3& p) {
    switch (type) {
        case PrimitiveType::Plane: return {0, 1, 0};
        case PrimitiveType::Quad: return {0, 0, -1};
        case PrimitiveType::Torus: {
            // The ring point is the nearest point on the circle of radius 0.5 that runs through
            // the middle of the tube. For p = (0.7, 0, 0) it is (0.5, 0, 0), so outward is (0.2,
            // 0, 0); for p = (0.3, 0, 0) outward is (-0.2, 0, 0), toward the hole.
            const Vector3 ring = glm::normalize(Vector3(p.x, 0, p.z)) * 0.5f;
            return p - ring;
        }
        default: return p;  // convex around the origin
    }
}

struct PrimitiveCase {
    PrimitiveType type;
    const char* name;
    size_t vertices;
    size_t triangles;
    Vector3 extents;
};

// The sphere has 24 segments but 25 columns of vertices, as the seam column appears twice. Its 16
// bands of 24 quads would give 768 triangles, but the quads touching the two poles are one
// triangle each, which takes off 48 and leaves 720.
const PrimitiveCase kPrimitives[] = {
    {PrimitiveType::Sphere, "Sphere", 17 * 25, 16 * 24 * 2 - 2 * 24, {0.5f, 0.5f, 0.5f}},
    {PrimitiveType::Capsule, "Capsule", 18 * 25, 17 * 24 * 2 - 2 * 24, {0.5f, 1.0f, 0.5f}},
    {PrimitiveType::Cylinder, "Cylinder", 2 * 25 + 2 * 26, 48 + 2 * 24, {0.5f, 1.0f, 0.5f}},
    {PrimitiveType::Cube, "Cube", 24, 12, {0.5f, 0.5f, 0.5f}},
    {PrimitiveType::Plane, "Plane", 121, 200, {5.0f, 0.0f, 5.0f}},
    {PrimitiveType::Quad, "Quad", 4, 2, {0.5f, 0.5f, 0.0f}},
    {PrimitiveType::Torus, "Torus", 33 * 13, 32 * 12 * 2, {0.7f, 0.2f, 0.7f}},
};

// GoogleTest finds this by argument-dependent lookup and prints the shape's name in failures, so
// it must stay in the namespace of PrimitiveCase.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveMesh : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveMesh, CountsSizeNormalsAndWindingHold) {
    const PrimitiveCase& c = GetParam();
    auto mesh = Mesh::CreatePrimitive(c.type);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Name(), c.name);
    EXPECT_EQ(mesh->VertexCount(), c.vertices);
    EXPECT_EQ(mesh->Triangles().size(), c.triangles * 3);
    ASSERT_EQ(mesh->Normals().size(), mesh->VertexCount());
    ASSERT_EQ(mesh->UV().size(), mesh->VertexCount());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh->GetBounds().extents[axis], c.extents[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(mesh->GetBounds().center[axis], 0.0f, 1e-4f);
    }

    const auto& v = mesh->Vertices();
    const auto& n = mesh->Normals();
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(glm::length(n[i]), 1.0f, 1e-4f) << "vertex " << i;
        EXPECT_GT(glm::dot(n[i], Outward(c.type, v[i])), 0.0f) << "normal of vertex " << i << " points inward";
    }
    const auto& t = mesh->Triangles();
    for (size_t k = 0; k < t.size(); k += 3) {
        const Vector3 a = v[t[k]], b = v[t[k + 1]], cc = v[t[k + 2]];
        // With left-handed axes and clockwise front faces, this cross product points out of the
        // front. For a = (0, 0, 0), b = (0, 0, 1), cc = (1, 0, 0) it is (0, 1, 0), up.
        const Vector3 face = glm::cross(b - a, cc - a);
        ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << k / 3;
        const Vector3 centroid = (a + b + cc) / 3.0f;
        EXPECT_GT(glm::dot(face, Outward(c.type, centroid)), 0.0f) << "triangle " << k / 3 << " is wound inward";
    }
}

TEST_P(PrimitiveMesh, RecalculatedNormalsAgreeWithTheShape) {
    const PrimitiveCase& c = GetParam();
    auto mesh = Mesh::CreatePrimitive(c.type);
    // A copy, because RecalculateNormals replaces the mesh's own normals.
    const std::vector<Vector3> analytic = mesh->Normals();
    mesh->RecalculateNormals();
    // Flat faces come back exactly; curved ones within half a facet's angle
    // (seam vertices see the faces of one side only).
    const bool flat = c.type == PrimitiveType::Cube || c.type == PrimitiveType::Plane || c.type == PrimitiveType::Quad;
    // A pole copy on no face keeps the +Y a loose vertex gets.
    std::vector<bool> used(analytic.size(), false);
    for (uint32_t index : mesh->Triangles()) used[index] = true;
    for (size_t i = 0; i < analytic.size(); ++i) {
        if (!used[i]) continue;
        EXPECT_NEAR(glm::length(mesh->Normals()[i]), 1.0f, 1e-4f);
        // Both vectors have length 1, so the dot product is the cosine of the angle between them:
        // 0.9999 allows about 0.8 degrees, 0.95 about 18.
        EXPECT_GT(glm::dot(mesh->Normals()[i], analytic[i]), flat ? 0.9999f : 0.95f) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveMesh, ::testing::ValuesIn(kPrimitives),
                         [](const auto& info) { return std::string(info.param.name); });

// A 5 x 5 grid in the XZ plane, as a trampoline surface is.
std::shared_ptr<Mesh> Grid(std::vector<Vector3>& vertices) {
    // The vertices also go back to the caller, who can move some and upload them again. Vertex i *
    // 5 + j sits at x = j - 2, z = i - 2, so index 12 is the centre.
    auto mesh = std::make_shared<Mesh>("Grid");
    vertices.clear();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) vertices.emplace_back(j - 2.0f, 0.0f, i - 2.0f);
    std::vector<uint32_t> triangles;
    for (uint32_t i = 0; i < 4; ++i) {
        for (uint32_t j = 0; j < 4; ++j) {
            // b is the vertex one row further along +Z. The first cell, with a = 0 and b = 5,
            // gives triangles 0, 5, 6 and 0, 6, 1.
            const uint32_t a = i * 5 + j, b = a + 5;
            // Clockwise seen from above (+Y) in left-handed axes.
            triangles.insert(triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles);
    return mesh;
}

TEST(ProceduralMesh, NormalsFollowTheVerticesEveryTimeTheyChange) {
    std::vector<Vector3> vertices;
    auto mesh = Grid(vertices);
    mesh->RecalculateNormals();
    for (const Vector3& normal : mesh->Normals()) EXPECT_NEAR(glm::distance(normal, Vector3(0, 1, 0)), 0.0f, 1e-6f);

    // Press the centre down: a dent. The ring around it tilts toward the centre.
    const uint64_t before = mesh->Version();
    // The neighbours of 12 are 11 and 13 along X, 7 and 17 along Z; the checks below use these
    // four.
    vertices[12].y = -1.0f;
    mesh->SetVertices(vertices);
    mesh->RecalculateNormals();
    EXPECT_GT(mesh->Version(), before);
    EXPECT_EQ(mesh->Triangles().size(), 4u * 4u * 6u) << "same vertex count keeps the triangles";
    const auto& n = mesh->Normals();
    EXPECT_NEAR(glm::distance(n[12], Vector3(0, 1, 0)), 0.0f, 1e-5f) << "the dent's bottom is symmetric";
    EXPECT_LT(n[13].x, -0.1f) << "right of the dent leans left, into it";
    EXPECT_GT(n[11].x, 0.1f);
    EXPECT_LT(n[17].z, -0.1f);
    EXPECT_GT(n[7].z, 0.1f);
    EXPECT_NEAR(glm::distance(n[0], Vector3(0, 1, 0)), 0.0f, 1e-6f) << "a corner far from the dent stays flat";
    for (const Vector3& normal : n) EXPECT_NEAR(glm::length(normal), 1.0f, 1e-5f);
}

TEST(ProceduralMesh, AVertexOnNoFaceGetsUp) {
    auto mesh = std::make_shared<Mesh>("Loose");
    const std::vector<Vector3> vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 5, 5}, {7, 7, 7}};
    mesh->SetVertices(vertices);
    const std::vector<uint32_t> triangles = {0, 1, 2, 3, 3, 4};  // the second one is degenerate
    mesh->SetTriangles(triangles);
    // Vertices 3 and 4 touch no face with any area, so there is no direction to sum up for them;
    // normalising a zero vector would give NaN, hence the fixed +Y.
    mesh->RecalculateNormals();
    EXPECT_NEAR(glm::distance(mesh->Normals()[0], Vector3(0, 1, 0)), 0.0f, 1e-6f);
    EXPECT_EQ(mesh->Normals()[3], Vector3(0, 1, 0));
    EXPECT_EQ(mesh->Normals()[4], Vector3(0, 1, 0));
}

TEST(ProceduralMesh, BadArraysAreRefusedWithAClearErrorAndTheMeshKept) {
    std::vector<Vector3> vertices;
    auto mesh = Grid(vertices);
    const auto triangles = mesh->Triangles();
    Engine::LogCapture capture;

    const std::vector<uint32_t> outOfRange = {0, 1, 25};
    mesh->SetTriangles(outOfRange);
    const std::vector<uint32_t> notTriples = {0, 1};
    mesh->SetTriangles(notTriples);
    const std::vector<Vector3> fewNormals(3, Vector3(0, 1, 0));
    mesh->SetNormals(fewNormals);

    EXPECT_EQ(mesh->Triangles(), triangles);
    ASSERT_EQ(capture.Entries().size(), 3u);
    EXPECT_EQ(capture.Entries()[0].message,
              "Mesh 'Grid': triangle index 25 is out of range (25 vertices); triangles unchanged");
    EXPECT_EQ(capture.Entries()[1].message, "Mesh 'Grid': 2 triangle indices is not a multiple of 3; triangles unchanged");
    EXPECT_EQ(capture.Entries()[2].message, "Mesh 'Grid': 3 normals for 25 vertices; normals unchanged");

    // Fewer vertices than the triangles need: the triangles go, nothing reads past the end.
    vertices.resize(4);
    // The grid's triangles use indices up to 24, and only 0 to 3 remain.
    mesh->SetVertices(vertices);
    EXPECT_TRUE(mesh->Triangles().empty());
    mesh->RecalculateNormals();
    EXPECT_EQ(mesh->Normals().size(), 4u);
}

}  // namespace
