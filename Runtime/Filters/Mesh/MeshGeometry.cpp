// The operations of Mesh that compute new geometry from its data.
#include <cmath>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/Math/Matrix3x3.h"

namespace {

// Lengths up to 0.00001 give the zero vector instead of dividing by almost nothing; (3,4,0) has
// length 5 and gives (0.6,0.8,0).
Vector3f NormalizeSafe(const Vector3f& v) {
  const float length = Magnitude(v);
  return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

}  // namespace

void Mesh::RecalculateNormals() {
  const size_t n = m_Vertices.size();
  m_Normals.resize(n);
  if (n > 0) {
    std::vector<uint32_t> triangles;
    GetAllTriangles(triangles);
    for (Vector3f& normal : m_Normals) normal = Vector3f(0, 0, 0);
    // Each face adds its unnormalised cross product, whose length is twice the triangle's area, to
    // its three vertices, so bigger faces weigh more in a shared normal. One or two trailing
    // indices that make no whole triangle are ignored.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      const Vector3f& a = m_Vertices[triangles[t]];
      const Vector3f& b = m_Vertices[triangles[t + 1]];
      const Vector3f& c = m_Vertices[triangles[t + 2]];
      const Vector3f face = Cross(b - a, c - a);
      m_Normals[triangles[t]] = m_Normals[triangles[t]] + face;
      m_Normals[triangles[t + 1]] = m_Normals[triangles[t + 1]] + face;
      m_Normals[triangles[t + 2]] = m_Normals[triangles[t + 2]] + face;
    }
    for (Vector3f& normal : m_Normals) {
      const float squared = SqrMagnitude(normal);
      // A vertex used by no triangle, or only by degenerate ones, keeps a zero normal.
      if (squared > 0.0f) normal = normal * (1.0f / std::sqrt(squared));
    }
  }
  SetChannelsDirty(true, false);
}

void Mesh::Optimize() {
  RecalculateBounds();
  std::vector<uint32_t> triangles, strip;
  for (uint32_t i = 0; i < GetSubMeshCount(); ++i) {
    const SubMesh& submesh = m_SubMeshes[i];
    // Strips and empty submeshes are left alone; only triangle lists are offered to the
    // stripifier.
    if (submesh.isTriStrip || submesh.indexCount == 0) continue;
    GetTriangles(i, triangles);
    // A list the stripifier cannot turn into one strip stays a list.
    if (StripifyIndices(triangles.data(), static_cast<int>(triangles.size()), strip))
      SetIndices(strip.data(), static_cast<uint32_t>(strip.size()), i, kIndicesAreStrip | kRebuildCollisionTriangles);
  }
  SetChannelsDirty(false, true);
}

void Mesh::CopyTransformed(const Matrix4x4f& matrix, Mesh& destination) const {
  const size_t n = m_Vertices.size();
  destination.m_Vertices.resize(n);
  if (n) matrix.TransformPoints3x4(m_Vertices.data(), destination.m_Vertices.data(), static_cast<int>(n));

  Matrix3x3f normalMatrix(matrix);
  // Normals go through the inverse transpose of the 3x3 part so they stay perpendicular to
  // surfaces under non-uniform scale. For a scale of (2,1,1) this matrix is (0.5,1,1), and normal
  // (1,1,0) turns to (0.5,1,0) before normalising.
  normalMatrix.InvertTranspose();
  destination.m_Normals.resize(m_Normals.size());
  for (size_t i = 0; i < m_Normals.size(); ++i)
    destination.m_Normals[i] = NormalizeSafe(normalMatrix.MultiplyVector3(m_Normals[i]));
  destination.m_Tangents.resize(m_Tangents.size());
  for (size_t i = 0; i < m_Tangents.size(); ++i) {
    const Vector4f& t = m_Tangents[i];
    const Vector3f v = NormalizeSafe(normalMatrix.MultiplyVector3(Vector3f(t.x, t.y, t.z)));
    // Only xyz are transformed; w is carried over unchanged.
    destination.m_Tangents[i] = Vector4f(v.x, v.y, v.z, t.w);
  }

  destination.m_Use16BitIndices = m_Use16BitIndices;
  destination.m_IndexBuffer = m_IndexBuffer;
  destination.m_SubMeshes = m_SubMeshes;
  destination.m_Skin = m_Skin;
  destination.m_UV = m_UV;
  destination.m_UV1 = m_UV1;
  destination.m_Colors = m_Colors;
  destination.m_LocalAABB = m_LocalAABB;
  destination.m_CollisionVertexCount = m_CollisionVertexCount;
  destination.m_CollisionTriangles = m_CollisionTriangles;

  destination.ClearSkinCache();
  destination.SetChannelsDirty(true, true);
  destination.MarkCollisionStale();
}
