/*
 * Holds the installed physics kit behind GetPhysicsKit and InstallPhysicsKit, and implements the
 * checks and the cooked-mesh format that every kit shares. Cook validates a MeshDesc and copies
 * strided points and index triples into packed arrays. Only after all checks pass does it write a
 * five-word header, then the points, then the indices. ReadCookedMesh checks that header against
 * the same limits, reads both arrays in bounded chunks, and rejects non-finite points or
 * out-of-range indices. IsValid applies the dimension rules to shape and controller descriptions.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cmath>
#include <cstring>

#include "Platform/PhysicsKit/NullPhysicsKit.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace {
InstalledHost<physkit::PhysicsKit, physkit::NullPhysicsKit> gKit;
}  // namespace

physkit::PhysicsKit& GetPhysicsKit() { return gKit.Get(); }
void InstallPhysicsKit(physkit::PhysicsKit* kit) { gKit.Set(kit); }

namespace physkit {

namespace {

// Zero passes: a radius of 0.0 is accepted, while -0.5, NaN or infinity are refused.
bool Usable(float value) { return std::isfinite(value) && value >= 0.0f; }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

const uint32_t kCookedMagic = 0x314D434Bu;  // "KCM1"
// Larger meshes than this are refused by the cooker and by the reader.
const uint32_t kMaxCookedCount = 1u << 24;

template <class T>
void Store(Stream& stream, const T& value) {
  stream.StoreBuffer(&value, sizeof(T));
}

bool Cook(const MeshDesc& desc, bool convex, Stream& stream) {
  // Each vertex is read as three floats at i * stride, so a stride below 12 cannot hold one; a
  // larger stride skips padding.
  if (desc.numVertices == 0 || desc.points == nullptr || desc.pointStrideBytes < 12) return false;
  // Triangles are capped at a third of the limit so that three indices each stay within what
  // ReadCookedMesh accepts: 5592405 triangles give 16777215 indices.
  if (desc.numVertices > kMaxCookedCount || desc.numTriangles > kMaxCookedCount / 3) return false;
  // A convex mesh may come without triangles; a triangle mesh must have them.
  if (!convex && (desc.numTriangles == 0 || desc.triangles == nullptr || desc.triangleStrideBytes < 12))
    return false;
  const uint8_t* points = static_cast<const uint8_t*>(desc.points);
  std::vector<Vec3> vertices(desc.numVertices);
  for (uint32_t i = 0; i < desc.numVertices; ++i) {
    // The size_t product keeps i * stride from wrapping in 32 bits for large meshes.
    std::memcpy(&vertices[i], points + static_cast<size_t>(i) * desc.pointStrideBytes, sizeof(Vec3));
    if (!Finite(vertices[i])) return false;
  }
  std::vector<uint32_t> indices;
  // For a convex description, triangles are kept only when they are given with a usable stride;
  // otherwise no indices are stored.
  if (desc.triangles != nullptr && desc.triangleStrideBytes >= 12) {
    const uint8_t* triangles = static_cast<const uint8_t*>(desc.triangles);
    indices.resize(static_cast<size_t>(desc.numTriangles) * 3);
    for (uint32_t t = 0; t < desc.numTriangles; ++t) {
      // Copies exactly three uint32 indices; any bytes past 12 in a wider stride are ignored.
      std::memcpy(&indices[t * 3], triangles + static_cast<size_t>(t) * desc.triangleStrideBytes, 12);
      for (int k = 0; k < 3; ++k)
        if (indices[t * 3 + k] >= desc.numVertices) return false;
      // Swapping the last two indices reverses the winding: (0,1,2) becomes (0,2,1).
      if (desc.flags & kCookFlipNormals) std::swap(indices[t * 3 + 1], indices[t * 3 + 2]);
    }
  }
  if (convex && vertices.size() < 4) return false;
  // Nothing is written before this point, so every refusal above leaves the stream untouched;
  // ReadCookedMesh reads these five words back in this order.
  Store(stream, kCookedMagic);
  Store(stream, static_cast<uint32_t>(convex ? 1 : 0));
  Store(stream, desc.flags);
  Store(stream, static_cast<uint32_t>(vertices.size()));
  Store(stream, static_cast<uint32_t>(indices.size()));
  stream.StoreBuffer(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(Vec3)));
  if (!indices.empty()) stream.StoreBuffer(indices.data(), static_cast<uint32_t>(indices.size() * 4));
  return true;
}

// Reads count items in bounded chunks, so a corrupt count allocates no more
// than the stream actually holds.
template <class T>
bool ReadArray(Stream& stream, uint32_t count, std::vector<T>& out) {
  out.clear();
  const uint32_t kChunk = 4096;
  while (out.size() < count) {
    // A count of 10000 is read as 4096, 4096, then 1808.
    const uint32_t n = std::min<uint32_t>(kChunk, count - static_cast<uint32_t>(out.size()));
    const size_t at = out.size();
    out.resize(at + n);
    if (!stream.ReadBuffer(&out[at], static_cast<uint32_t>(n * sizeof(T)))) return false;
  }
  return true;
}

}  // namespace

bool IsValid(const ShapeDesc& desc) {
  if (!Finite(desc.localPose.position) || !Finite(desc.localPose.rotation)) return false;
  // A negative skin width is allowed, but a NaN or infinite one is not.
  if (!std::isfinite(desc.skinWidth)) return false;
  switch (desc.kind) {
    case ShapeKind::kBox:
      return Usable(desc.halfExtents.x) && Usable(desc.halfExtents.y) && Usable(desc.halfExtents.z);
    case ShapeKind::kSphere:
      return Usable(desc.radius);
    case ShapeKind::kCapsule:
      return Usable(desc.radius) && Usable(desc.height);
    case ShapeKind::kConvex:
    case ShapeKind::kTriangleMesh:
      // For mesh kinds only the mesh pointer is checked; radius and extents are ignored.
      return desc.mesh != nullptr;
  }
  return false;
}

bool IsValid(const CapsuleControllerDesc& desc) {
  for (double p : desc.position)
    if (!std::isfinite(p)) return false;
  return Usable(desc.slopeLimit) && Usable(desc.skinWidth) && Usable(desc.stepOffset) && std::isfinite(desc.radius) &&
         desc.radius > 0.0f && std::isfinite(desc.height) && desc.height > 0.0f;
}

bool CookTriangleMesh(const MeshDesc& desc, Stream& stream) { return Cook(desc, false, stream); }
bool CookConvexMesh(const MeshDesc& desc, Stream& stream) { return Cook(desc, true, stream); }

bool ReadCookedMesh(Stream& stream, bool convex, CookedMesh& out) {
  uint32_t header[5];
  if (!stream.ReadBuffer(header, sizeof(header))) return false;
  // The second word records convex as 1 or 0, so a stream of the other kind fails here.
  if (header[0] != kCookedMagic || header[1] != (convex ? 1u : 0u)) return false;
  const uint32_t points = header[3], indices = header[4];
  // Indices must form whole triangles: 9 passes and 10 fails; both counts are bounded before any
  // allocation.
  if (points == 0 || points > kMaxCookedCount || indices > kMaxCookedCount || indices % 3 != 0) return false;
  if (!convex && indices == 0) return false;
  out.convex = convex;
  out.flags = header[2];
  if (!ReadArray(stream, points, out.points) || !ReadArray(stream, indices, out.indices)) return false;
  for (const Vec3& p : out.points)
    if (!Finite(p)) return false;
  // Checked after reading, against the point count taken from the header.
  for (uint32_t index : out.indices)
    if (index >= points) return false;
  return true;
}

}  // namespace physkit
