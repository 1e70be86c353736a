/*
 * Builds the built-in primitive shapes into a Mesh. Each shape function appends positions,
 * normals, uvs and triangle indices to one Builder, mostly through Grid, which samples a surface
 * function over a (u, v) lattice. Into then hands all four lists to the Mesh setters as submesh 0.
 * FillPrimitiveMesh dispatches on the shape name, recalculates bounds and names the mesh with
 * PrimitiveResourceName.
 */
#include "Tools/BundleBuilder/PrimitiveMeshes.h"

#include <cmath>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uv;
  std::vector<uint32_t> triangles;

  // Returns the new vertex's index, which Cap and Cube use to build their triangles.
  uint32_t Add(const Vector3f& position, const Vector3f& normal, const Vector2f& texcoord) {
    positions.push_back(position);
    normals.push_back(normal);
    uv.push_back(texcoord);
    return static_cast<uint32_t>(positions.size() - 1);
  }
  // A grid of (columns + 1) x (rows + 1) vertices from a function of (u, v),
  // two triangles per cell, clockwise seen from outside.
  template <class Surface>
  void Grid(int columns, int rows, Surface surface) {
    // Indices are offset by the vertices already present, so several grids and caps can share one
    // Builder. Example: Grid(24, 16) adds 25 x 17 = 425 vertices and 24 x 16 x 2 = 768 triangles;
    // the u = 1 column has the same positions as u = 0 but different uvs.
    const uint32_t first = static_cast<uint32_t>(positions.size());
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        const float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
        Vector3f position, normal;
        surface(u, v, position, normal);
        Add(position, normal, Vector2f(u, v));
      }
    }
    const uint32_t stride = static_cast<uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const uint32_t i = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
        triangles.insert(triangles.end(), {i, i + stride, i + 1, i + 1, i + stride, i + stride + 1});
      }
    }
  }
  // A flat disc at height y facing up (+1) or down (-1).
  void Cap(float y, float radius, float facing, int segments) {
    // The rim has segments + 1 vertices, first and last at the same point, so 24 segments add 26
    // vertices and 24 triangles; the index order flips with facing.
    const uint32_t centre = Add(Vector3f(0, y, 0), Vector3f(0, facing, 0), Vector2f(0.5f, 0.5f));
    for (int s = 0; s <= segments; ++s) {
      const float angle = 2 * kPi * s / segments;
      Add(Vector3f(std::cos(angle) * radius, y, std::sin(angle) * radius), Vector3f(0, facing, 0),
          Vector2f(0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)));
    }
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = centre + 1 + static_cast<uint32_t>(s), b = a + 1;
      if (facing > 0)
        triangles.insert(triangles.end(), {centre, b, a});
      else
        triangles.insert(triangles.end(), {centre, a, b});
    }
  }
  // The first refused setter stops the chain and makes FillPrimitiveMesh fail.
  bool Into(Mesh& mesh) const {
    const int n = static_cast<int>(positions.size());
    return mesh.SetVertices(positions.data(), n) && mesh.SetNormals(normals.data(), n) &&
           mesh.SetUV(uv.data(), n) &&
           mesh.SetTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, false);
  }
};

// The point of a sphere of radius 0.5 at longitude u and latitude v (0..1,
// v = 0 at the bottom).
void SpherePoint(float u, float v, Vector3f& position, Vector3f& normal) {
  // At v = 0 the normal is (0, -1, 0), so a whole grid row collapses to the bottom pole, and at v
  // = 1 to the top pole.
  const float theta = u * 2 * kPi, phi = v * kPi;
  normal = Vector3f(std::cos(theta) * std::sin(phi), -std::cos(phi), std::sin(theta) * std::sin(phi));
  position = normal * 0.5f;
}

void Sphere(Builder& b) { b.Grid(24, 16, SpherePoint); }

// A capsule of height 2 and radius 0.5 along y: two half spheres joined by
// a tube.
void Capsule(Builder& b) {
  b.Grid(24, 16, [](float u, float v, Vector3f& position, Vector3f& normal) {
    SpherePoint(u, v, position, normal);
    // Rows below v = 0.5 shift down and the rest shift up, giving y from -1 to 1; the 16-row
    // grid's cells between v = 7/16 and v = 8/16 stretch into the straight tube.
    position.y += v < 0.5f ? -0.5f : 0.5f;
  });
}

void Cylinder(Builder& b) {
  // A single row of cells gives 50 vertices on a tube of radius 0.5 from y = -1 to 1, closed by
  // the two caps.
  b.Grid(24, 1, [](float u, float v, Vector3f& position, Vector3f& normal) {
    const float theta = u * 2 * kPi;
    normal = Vector3f(std::cos(theta), 0, std::sin(theta));
    position = Vector3f(normal.x * 0.5f, v * 2 - 1, normal.z * 0.5f);
  });
  b.Cap(1, 0.5f, 1, 24);
  b.Cap(-1, 0.5f, -1, 24);
}

void Cube(Builder& b) {
  const Vector3f axes[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                            Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
  for (const Vector3f& n : axes) {
    // Two directions spanning the face, chosen so that u x v points outwards.
    const Vector3f u = std::fabs(n.y) > 0 ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
    const Vector3f v = Cross(n, u);
    // Each face gets its own four vertices so its normal stays flat, and the corners double as
    // uvs. For n = (1, 0, 0), u = (0, 1, 0) and v = (0, 0, 1).
    const uint32_t first = static_cast<uint32_t>(b.positions.size());
    const Vector2f corners[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    for (const Vector2f& c : corners)
      b.Add(n * 0.5f + u * (c.x - 0.5f) + v * (c.y - 0.5f), n, c);
    b.triangles.insert(b.triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
}

void Plane(Builder& b) {
  b.Grid(10, 10, [](float u, float v, Vector3f& position, Vector3f& normal) {
    // The plane spans 10 by 10 units in x and z, running from 5 to -5 as u and v grow, with 121
    // vertices and 200 triangles.
    position = Vector3f(5 - u * 10, 0, 5 - v * 10);
    normal = Vector3f(0, 1, 0);
  });
}

}  // namespace

std::string PrimitiveResourceName(const std::string& shape) {
  if (shape == "sphere") return "New-Sphere.fbx";
  if (shape == "capsule") return "New-Capsule.fbx";
  if (shape == "cylinder") return "New-Cylinder.fbx";
  if (shape == "cube") return "Cube.fbx";
  if (shape == "plane") return "New-Plane.fbx";
  // Unknown shapes give an empty string.
  return std::string();
}

// An unknown name returns false before the mesh is touched.
bool FillPrimitiveMesh(const std::string& shape, Mesh& mesh) {
  Builder b;
  if (shape == "sphere")
    Sphere(b);
  else if (shape == "capsule")
    Capsule(b);
  else if (shape == "cylinder")
    Cylinder(b);
  else if (shape == "cube")
    Cube(b);
  else if (shape == "plane")
    Plane(b);
  else
    return false;
  if (!b.Into(mesh)) return false;
  mesh.RecalculateBounds();
  mesh.SetName(PrimitiveResourceName(shape).c_str());
  return true;
}
