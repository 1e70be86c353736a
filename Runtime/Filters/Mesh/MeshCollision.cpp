// The mesh's collision meshes for the physics kit: cooking its collision
// triangles, the two shared slots, and their release.
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshPhysicsSDK.h"
#include "Runtime/Graphics/Transform.h"

namespace {
physkit::SDK* gMeshPhysicsSDK = nullptr;
}  // namespace

void SetMeshPhysicsSDK(physkit::SDK* sdk) { gMeshPhysicsSDK = sdk; }
physkit::SDK* GetMeshPhysicsSDK() { return gMeshPhysicsSDK; }

bool Mesh::HasCollisionMesh() const {
  return m_CookedStreams[0] || m_CookedStreams[1] || m_CollisionMeshes[0] || m_CollisionMeshes[1];
}

bool Mesh::CookCollisionMesh(bool convex, const Matrix4x4f& matrix, int transformType, physkit::Stream& stream) const {
  const size_t indexCount = m_CollisionTriangles.size();
  if (indexCount < 3 || m_CollisionVertexCount <= 0) return false;
  // A mesh whose triangles were set without rebuilding the collision data
  // may have fewer positions than the collision data names: nothing is
  // cooked past them.
  const uint32_t vertexCount = static_cast<uint32_t>(m_CollisionVertexCount);
  if (vertexCount > m_Vertices.size()) return false;
  for (uint32_t index : m_CollisionTriangles)
    if (index >= vertexCount) return false;
  std::vector<Vector3f> scaled;
  const Vector3f* points = m_Vertices.data();
  if (transformType & (kUniformScaleTransform | kNonUniformScaleTransform)) {
    scaled.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) scaled[i] = matrix.MultiplyVector3(m_Vertices[i]);
    points = scaled.data();
  }
  physkit::MeshDesc desc;
  desc.numVertices = vertexCount;
  desc.numTriangles = static_cast<uint32_t>(indexCount / 3);
  desc.points = points;
  desc.triangles = m_CollisionTriangles.data();
  const bool flip = (transformType & kOddNegativeScaleTransform) != 0;
  desc.flags = convex ? (physkit::kCookComputeConvex | (flip ? physkit::kCookFlipNormals : 0u))
                      : (flip ? physkit::kCookFlipNormals : 0u);
  // One triangle is passed twice.
  uint32_t twice[6];
  if (desc.numTriangles == 1) {
    for (int i = 0; i < 6; ++i) twice[i] = m_CollisionTriangles[i % 3];
    desc.triangles = twice;
    desc.numTriangles = 2;
  }
  return convex ? physkit::CookConvexMesh(desc, stream) : physkit::CookTriangleMesh(desc, stream);
}

physkit::Mesh* Mesh::CreatePhysicsMesh(bool convex, const Matrix4x4f& matrix, int transformType) const {
  physkit::SDK* sdk = GetMeshPhysicsSDK();
  if (sdk == nullptr) return nullptr;
  MemoryStream stream;
  if (!CookCollisionMesh(convex, matrix, transformType, stream)) return nullptr;
  return convex ? sdk->CreateConvexMesh(stream) : sdk->CreateTriangleMesh(stream);
}

physkit::Mesh* Mesh::GetSharedPhysicsMesh(bool convex) {
  const int slot = convex ? 0 : 1;
  if (m_CollisionMeshes[slot] == nullptr)
    m_CollisionMeshes[slot] = CreatePhysicsMesh(convex, Matrix4x4f::identity, kNoScaleTransform);
  return m_CollisionMeshes[slot];
}

void Mesh::PostLoadThreaded() {
  Super::PostLoadThreaded();
  // Cooking touches no kit object, so it may run here; a stream is kept even
  // when nothing was cooked into it (the kit then makes no mesh of it).
  if (m_MeshUsageFlags & kCookTriangleMeshOnLoad) {
    m_CookedStreams[1].reset(new MemoryStream());
    CookCollisionMesh(false, Matrix4x4f::identity, kNoScaleTransform, *m_CookedStreams[1]);
  }
  if (m_MeshUsageFlags & kCookConvexOnLoad) {
    m_CookedStreams[0].reset(new MemoryStream());
    CookCollisionMesh(true, Matrix4x4f::identity, kNoScaleTransform, *m_CookedStreams[0]);
  }
}

void Mesh::ReleaseCollisionSlots() {
  physkit::SDK* sdk = GetMeshPhysicsSDK();
  if (sdk) {
    if (m_CollisionMeshes[1]) sdk->ReleaseTriangleMesh(*m_CollisionMeshes[1]);
    if (m_CollisionMeshes[0]) sdk->ReleaseConvexMesh(*m_CollisionMeshes[0]);
  }
  m_CollisionMeshes[0] = m_CollisionMeshes[1] = nullptr;
  m_CookedStreams[0].reset();
  m_CookedStreams[1].reset();
}
