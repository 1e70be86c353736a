#pragma once
// MeshRenderer: draws the mesh its MeshFilter names, one submesh per
// material. It follows the mesh's change messages, bakes a non-uniform
// world scale into a private copy of the mesh, and merges runs of small
// meshes drawn with one pass (dynamic batching) or the index lists of
// renderers cut from one combined mesh (static batching). Main thread only.
#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Filters/Renderer.h"

class Mesh;
struct BatchInstance;
struct BatchIndexBuffer;
struct SubMesh;

class MeshRenderer : public Renderer {
  REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)
  DECLARE_OBJECT_SERIALIZE(MeshRenderer)

 public:
  MeshRenderer(BaseAllocator* allocator, ObjectCreationMode mode);
  ~MeshRenderer() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void PostLoad(int mode) override;
  void Render(int subsetIndex, const ChannelBindingSet& channels) override;
  bool ApplyCustomProperties(int) override { return false; }
  void GetLocalAABB(AABB& out) const override;
  int GetStaticBatchKey() const override;
  int GetStaticBatchIndex() const { return GetStaticBatchKey(); }

  void SetSharedMesh(PPtr<Mesh> mesh);
  PPtr<Mesh> GetSharedMesh() const { return m_MeshReference; }
  void UpdateCachedMesh();
  Mesh* GetCachedMesh() const { return m_CachedMesh; }
  // The cached mesh, or its scaled copy under a non-uniform world scale.
  Mesh* GetMeshForRendering();
  // The private scaled copy, null when none is held (or when something else
  // destroyed it: the copy is an object like any other, which a teardown or
  // a script may destroy first, so it is held by its instance id).
  Mesh* GetScaledMesh() const;

  // Draws count >= 2 instances queued with one pass, merging what fits.
  static void RenderMultiple(const BatchInstance* instances, int count, const ChannelBindingSet& channels);

  void OnTransformChangedScaled(int mask);
  void OnDidModifyMeshBounds();
  void OnDidModifyMesh();
  void OnDidModifyMeshDelete();

 private:
  void DestroyScaledMesh();

  PPtr<Mesh> m_MeshReference;
  Mesh* m_CachedMesh = nullptr;
  ListNode<Object> m_MeshUserLink{this};
  int m_ScaledMeshID = 0;
  Matrix4x4f m_ScaledMeshMatrix = Matrix4x4f::identity;
  bool m_ScaledMeshDirty = true;
  bool m_MeshWasModified = false;
};

// What dynamic batching accepts: at most this many channel-vertices per
// mesh, and indices and vertices (the chunk's indices are 16-bit) per run.
enum { kDynamicBatchMaxChannelVertices = 900, kDynamicBatchMaxIndices = 32000, kDynamicBatchMaxVertices = 65535 };

// Writes one submesh into a chunk of the dynamic buffer: indices rebased to
// vertexBase (strips joined by two repeated indices, odd strips padded),
// vertices of the assignment's channels transformed by the matrix. Advances
// the cursors and totals by what it wrote; nothing without a vertex buffer.
void TransformMeshIntoChunk(uint8_t*& vertexCursor, uint16_t*& indexCursor, int& vertexBase, int& indexTotal,
                            const Matrix4x4f& matrix, Mesh& mesh, int subsetIndex, const ChannelBindingSet& channels,
                            int destinationStride);

// Appends the submesh's indices (bytes at indexSource) to the shared batch
// index buffer: strips are joined by two repeated indices and an odd strip
// repeats its last index. Indices past the capacity are dropped (callers
// keep within it). Returns the submesh's vertex count.
int AppendIndices(BatchIndexBuffer& buffer, const SubMesh& submesh, const void* indexSource);

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
