#pragma once
// Mesh: the engine's geometry asset. Separate per-vertex channels (never
// interleaved here), submeshes over one shared index buffer, local bounds,
// skin and bind poses, and the collision triangles. The mesh owns one
// vertex buffer of the device, filled when a renderer asks for channels
// after a change (GetSharedVBO); users (renderers, colliders) link their
// list nodes into the mesh and are told of changes by message. Main thread,
// except that a mesh may be constructed and read on the loading thread.
//
// Operations that refuse their input report an error and leave the mesh as
// it was. Meshes made at run time use 16-bit indices, hence at most 65535
// vertices; loaded data may carry 32-bit indices.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/MemoryStream.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"

class MessageIdentifier;

class Mesh : public NamedObject {
  REGISTER_DERIVED_CLASS(Mesh, NamedObject)
  DECLARE_OBJECT_SERIALIZE(Mesh)

 public:
  typedef List<Object> UserList;
  enum { kMaxVertexCount = 65535 };
  // SetIndices flags.
  enum { kIndicesAre16Bit = 1, kIndicesAreStrip = 2, kRebuildCollisionTriangles = 4 };
  // Usage flags of the stored form.
  enum { kCookConvexOnLoad = 2, kCookTriangleMeshOnLoad = 4 };

  Mesh(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Mesh() override;

  void Reset() override;
  void PostLoad(int mode) override;
  int GetRuntimeMemorySize() const override { return 0; }

  // ---- Channels (count 0 or null data empties a channel and marks nothing)
  bool SetVertices(const Vector3f* positions, int count);
  bool SetNormals(const Vector3f* normals, int count);
  bool SetTangents(const Vector4f* tangents, int count);
  bool SetUV(const Vector2f* uv, int count);
  bool SetUV1(const Vector2f* uv, int count);
  bool SetColors(const ColorRGBA* colors, int count);
  bool SetColors(const ColorRGBA32* colors, int count);
  bool SetBoneWeights(const BoneInfluence* influences, int count);
  void SetBindposes(const Matrix4x4f* matrices, int count);

  int GetVertexCount() const { return static_cast<int>(m_Vertices.size()); }
  const std::vector<Vector3f>& GetVertices() const { return m_Vertices; }
  const std::vector<Vector3f>& GetNormals() const { return m_Normals; }
  const std::vector<Vector4f>& GetTangents() const { return m_Tangents; }
  const std::vector<Vector2f>& GetUV() const { return m_UV; }
  const std::vector<Vector2f>& GetUV1() const { return m_UV1; }
  const std::vector<ColorRGBA32>& GetColors() const { return m_Colors; }
  const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
  const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }

  // ---- Indices and submeshes
  bool SetIndices(const void* indices, uint32_t count, uint32_t submesh, int flags);
  bool SetTriangles(const uint32_t* indices, uint32_t count, uint32_t submesh, bool strip);
  bool SetTrianglesFrom16Bit(const uint16_t* indices, uint32_t count, uint32_t submesh, bool strip);
  // The submesh's triangles as a list (strips unrolled with their winding);
  // false with the report for a submesh out of range.
  bool GetTriangles(uint32_t submesh, std::vector<uint32_t>& out) const;
  void GetAllTriangles(std::vector<uint32_t>& out) const;
  bool GetTriangleStrip(uint32_t submesh, std::vector<uint32_t>& out) const;
  uint32_t GetSubMeshCount() const { return static_cast<uint32_t>(m_SubMeshes.size()); }
  void SetSubMeshCount(uint32_t count);
  const SubMesh& GetSubMesh(uint32_t index) const { return m_SubMeshes[index]; }
  uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / GetIndexSize()); }
  int GetIndexSize() const { return m_Use16BitIndices ? 2 : 4; }
  const std::vector<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }

  // ---- Bounds and geometry
  const AABB& GetBounds() const { return m_LocalAABB; }
  void SetBounds(const AABB& bounds);
  void RecalculateBounds();
  void RecalculateNormals();
  void Optimize();
  // Writes this mesh transformed by the matrix into destination.
  void CopyTransformed(const Matrix4x4f& matrix, Mesh& destination) const;
  void Clear();

  // ---- Vertex buffer
  void SetChannelsDirty(bool vertices, bool indices);
  // The shared buffer filled for the requested channels (the uploaded set
  // only grows); null for a mesh without indices or without a device.
  // missing: requested channels the mesh cannot supply.
  VBO* GetSharedVBO(uint32_t requestedChannels, uint32_t& missing);
  // Fills another buffer (a skinned renderer's); false without indices.
  bool UploadToVBO(uint32_t requestedChannels, uint32_t& missing, VBO& vbo);
  uint32_t GetAvailableChannels() const;
  void FillVertexBufferData(uint32_t requestedChannels, VertexBufferData& data, uint32_t& missing);
  bool IsVertexDataDirty() const { return m_VerticesDirty; }
  bool IsIndicesDirty() const { return m_IndicesDirty; }

  // ---- Skin
  // 1: the first bone index per vertex; 2: BoneInfluence2 per vertex; 4: the
  // records. Null for an empty skin or another count.
  const void* GetBoneInfluences(int bonesPerVertex);
  int GetMaxBoneIndex();
  void ClearSkinCache();

  // ---- Collision data
  void RebuildCollisionTriangles();
  const std::vector<uint32_t>& GetCollisionTriangles() const { return m_CollisionTriangles; }
  int GetCollisionVertexCount() const { return m_CollisionVertexCount; }
  bool IsCollisionStale() const { return m_CollisionStale; }
  // Whether a collision slot (convex or triangle) holds a cooked stream or
  // a kit mesh.
  bool HasCollisionMesh() const;
  // Cooks the collision triangles into the stream (positions through the
  // matrix's 3x3 part when transformType has a scale bit, the winding
  // flipped for an odd negative scale); false, nothing written, for fewer
  // than 3 indices, no vertices, a collision vertex count past the
  // positions or an index that reaches it.
  bool CookCollisionMesh(bool convex, const Matrix4x4f& matrix, int transformType, physkit::Stream& stream) const;
  // A kit mesh of its own for the caller (who releases it); null when
  // nothing was cooked or the kit made nothing.
  physkit::Mesh* CreatePhysicsMesh(bool convex, const Matrix4x4f& matrix, int transformType) const;
  // The kit mesh kept in that slot, made unscaled on first request; null
  // leaves the slot empty, so the next request tries again.
  physkit::Mesh* GetSharedConvexMesh() { return GetSharedPhysicsMesh(true); }
  physkit::Mesh* GetSharedTriangleMesh() { return GetSharedPhysicsMesh(false); }
  // Loading thread: cooks the slots the usage flags ask for.
  void PostLoadThreaded() override;

  // ---- Users
  UserList& GetUsers() { return m_Users; }
  void NotifyUsers(const MessageIdentifier& message);

  int GetMeshCompression() const { return m_MeshCompression; }
  void SetMeshCompression(int level) { m_MeshCompression = static_cast<uint8_t>(level); }
  int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
  void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
  int GetOwnerInstanceID() const { return m_OwnerInstanceID; }
  void SetOwnerInstanceID(int id) { m_OwnerInstanceID = id; }

  // Direct access for the compressed form and tools (no checks, no
  // notification: callers keep the channels consistent).
  std::vector<uint8_t>& IndexBufferForWriting() { return m_IndexBuffer; }
  std::vector<Vector3f>& VerticesForWriting() { return m_Vertices; }
  std::vector<Vector3f>& NormalsForWriting() { return m_Normals; }
  std::vector<Vector4f>& TangentsForWriting() { return m_Tangents; }
  std::vector<Vector2f>& UVForWriting() { return m_UV; }
  std::vector<Vector2f>& UV1ForWriting() { return m_UV1; }
  std::vector<BoneInfluence>& SkinForWriting() { return m_Skin; }
  std::vector<Matrix4x4f>& BindposesForWriting() { return m_BindPose; }
  bool Uses16BitIndices() const { return m_Use16BitIndices != 0; }

 private:
  // MeshCombiner.cpp: moves a combined mesh's arrays in.
  friend struct CombinedMesh;
  bool ValidateIndices(uint32_t vertexCount) const;
  uint32_t ReadIndex(uint32_t position) const;
  void UpdateSubMeshVertexRange(uint32_t index);
  void RecalculateSubMeshBounds(uint32_t index);
  bool AppendTriangles(uint32_t submesh, std::vector<uint32_t>& out) const;
  physkit::Mesh* GetSharedPhysicsMesh(bool convex);
  void ReleaseCollisionSlots();
  void MarkCollisionStale();
  // After reading: every count checked against the data it describes; a
  // mesh whose data do not fit together is reported once and emptied.
  bool CheckLoadedData(std::string& reason) const;
  void RefuseLoadedData(const std::string& reason);
  void EmptyAll();
  template <class TransferFunction>
  void TransferChannels(TransferFunction& transfer);

  int32_t m_Use16BitIndices = 1;
  std::vector<SubMesh> m_SubMeshes;
  uint8_t m_MeshCompression = 0;
  std::vector<uint8_t> m_IndexBuffer;
  std::vector<Vector3f> m_Vertices;
  std::vector<BoneInfluence> m_Skin;
  std::vector<Matrix4x4f> m_BindPose;
  std::vector<Vector2f> m_UV;
  std::vector<Vector2f> m_UV1;
  std::vector<Vector4f> m_Tangents;
  std::vector<Vector3f> m_Normals;
  AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  std::vector<ColorRGBA32> m_Colors;
  std::vector<uint32_t> m_CollisionTriangles;
  int32_t m_CollisionVertexCount = 0;
  int32_t m_MeshUsageFlags = 0;

  std::vector<int32_t> m_OneBoneCache;
  std::vector<BoneInfluence2> m_TwoBoneCache;
  int m_MaxBoneIndex = -1;
  UserList m_Users;
  int m_OwnerInstanceID = 0;
  VBO* m_VBO = nullptr;
  bool m_VerticesDirty = true;
  bool m_IndicesDirty = true;
  uint32_t m_ChannelsInVBO = 0;
  uint32_t m_MissingChannelsInVBO = 0;
  bool m_CollisionStale = false;
  // Collision slots, convex [0] and triangle [1]: a stream cooked on the
  // loading thread until PostLoad turns it into the kit mesh.
  std::unique_ptr<MemoryStream> m_CookedStreams[2];
  physkit::Mesh* m_CollisionMeshes[2] = {nullptr, nullptr};
};

template <class TransferFunction>
void Mesh::TransferChannels(TransferFunction& transfer) {
  transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
  transfer.Transfer(m_Vertices, "m_Vertices", kHideInEditorMask);
  transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
  transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
  transfer.Transfer(m_UV, "m_UV", kHideInEditorMask);
  transfer.Transfer(m_UV1, "m_UV1", kHideInEditorMask);
  transfer.Transfer(m_Tangents, "m_Tangents", kHideInEditorMask);
  transfer.Transfer(m_Normals, "m_Normals", kHideInEditorMask);
  transfer.Align();
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 5);
  transfer.Transfer(m_Use16BitIndices, "m_Use16BitIndices", kHideInEditorMask);
  transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
  transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
  transfer.Align();
  CompressedMesh compressed;
  if (transfer.IsWriting() && m_MeshCompression != 0) {
    // The plain arrays go out empty (the bind poses stay): the channels
    // travel in the compressed form.
    std::vector<uint8_t> noIndices;
    std::vector<Vector3f> noPositions, noNormals;
    std::vector<BoneInfluence> noSkin;
    std::vector<Vector2f> noUV, noUV1;
    std::vector<Vector4f> noTangents;
    transfer.Transfer(noIndices, "m_IndexBuffer", kHideInEditorMask);
    transfer.Transfer(noPositions, "m_Vertices", kHideInEditorMask);
    transfer.Transfer(noSkin, "m_Skin", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
    transfer.Transfer(noUV, "m_UV", kHideInEditorMask);
    transfer.Transfer(noUV1, "m_UV1", kHideInEditorMask);
    transfer.Transfer(noTangents, "m_Tangents", kHideInEditorMask);
    transfer.Transfer(noNormals, "m_Normals", kHideInEditorMask);
    transfer.Align();
    CompressMesh(compressed, *this, m_MeshCompression);
  } else {
    TransferChannels(transfer);
  }
  TransferStandIn(transfer, compressed, "m_CompressedMesh", kHideInEditorMask);
  transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
  transfer.Transfer(m_Colors, "m_Colors", kHideInEditorMask);
  transfer.Transfer(m_CollisionTriangles, "m_CollisionTriangles", kHideInEditorMask);
  transfer.Transfer(m_CollisionVertexCount, "m_CollisionVertexCount", kHideInEditorMask);
  transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
  if (transfer.IsReading()) {
    std::string reason;
    if (m_MeshCompression != 0 && !DecompressMesh(compressed, *this, reason)) {
      RefuseLoadedData(reason);
    } else if (!CheckLoadedData(reason)) {
      RefuseLoadedData(reason);
    }
  }
}
