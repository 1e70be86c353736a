/*
 * Draws the mesh a MeshRenderer references; under a non-uniform world scale it draws a hidden copy
 * with that scale baked in, rebuilt lazily. Queued instances reach RenderMultiple, the batch
 * function, which first describes each instance (mesh, shared VBO, channels it lacks, static key)
 * and then walks them in order. Runs sharing one mesh's 16-bit indexed VBO are merged by gathering
 * their indices, runs of small meshes are transformed on the CPU into one device chunk, and the
 * rest are drawn alone.
 */
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/RenderLoops/MeshBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Filters/Deformation/TransformVertices.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(MeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

namespace {

enum { kHideAndDontSave = 13 };

// The batching limit in 64 bits: a stored vertex count near 2^31 must not
// wrap below it.
bool WithinChannelVertexLimit(int channelCount, uint32_t vertexCount) {
  return static_cast<int64_t>(channelCount) * vertexCount <= kDynamicBatchMaxChannelVertices;
}

// Counts the requested channels: mask 0b1011 gives 3.
int ChannelCount(uint32_t mask) {
  int count = 0;
  for (int c = 0; c < kVertexChannelCount; ++c)
    if (mask & (1u << c)) ++count;
  return count;
}

const SubMesh& ClampedSubMesh(const Mesh& mesh, int subsetIndex) {
  // Needs at least one submesh, else last wraps to the largest value. A subset past the end, or a
  // negative one (huge as unsigned), picks the last submesh: with 3 submeshes, subset 5 reads
  // submesh 2.
  const uint32_t last = mesh.GetSubMeshCount() - 1;
  return mesh.GetSubMesh(std::min(static_cast<uint32_t>(subsetIndex), last));
}

bool DynamicBatchingEnabled() {
  const BuildSettings* settings = GetBuildSettings();
  return settings ? settings->GetEnableDynamicBatching() : true;
}

int64_t Ticks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What one queued instance brings to a run.
struct RunEntry {
  MeshRenderer* renderer = nullptr;
  Mesh* mesh = nullptr;
  VBO* vbo = nullptr;
  const SubMesh* submesh = nullptr;
  // Channels of the request that the mesh's shared VBO lacks, as GetSharedVBO reports them.
  uint32_t missing = 0;
  int staticKey = 0;
  int transformType = 0;
  bool strip = false;
};

// A renderer that is not a MeshRenderer leaves every field but transformType empty. A mesh with no
// submeshes is reported as no mesh, so callers can test mesh and vbo alone.
RunEntry Describe(const BatchInstance& instance, uint32_t mask) {
  RunEntry e;
  e.renderer = dynamic_cast<MeshRenderer*>(instance.renderer);
  e.transformType = instance.transformType;
  if (!e.renderer) return e;
  e.staticKey = e.renderer->GetStaticBatchKey();
  e.mesh = e.renderer->GetMeshForRendering();
  if (!e.mesh || e.mesh->GetSubMeshCount() == 0) {
    e.mesh = nullptr;
    return e;
  }
  e.submesh = &ClampedSubMesh(*e.mesh, instance.subsetIndex);
  e.strip = e.submesh->isTriStrip != 0;
  e.vbo = e.mesh->GetSharedVBO(mask, e.missing);
  return e;
}

void DrawAlone(const BatchInstance& instance, const RunEntry& e, const ChannelBindingSet& channels) {
  if (!e.renderer) {
    // Not one of ours: it draws itself.
    SetupObjectMatrix(instance.matrix, instance.transformType);
    instance.renderer->Render(instance.subsetIndex, channels);
    return;
  }
  // A MeshRenderer without a mesh or VBO draws nothing.
  if (!e.mesh || !e.vbo) return;
  SetupObjectMatrix(instance.matrix, instance.transformType);
  DrawVBOSubset(*e.vbo, *e.mesh, channels, instance.subsetIndex, ~e.missing & kVertexMaskAll);
}

void RecordBatch(int entries, int indexCount, bool strip, int vertexCount, int64_t ticks) {
  // A strip of n indices holds n-2 triangles and a list n/3: 10 strip indices count 8, and 9 list
  // indices count 3.
  const int primitives = strip ? std::max(0, indexCount - 2) : indexCount / 3;
  GetGfxDevice().GetFrameStats().AddBatch(entries, primitives, vertexCount, ticks);
}

// Merges instances [first, end) of one dynamic run; false when the device
// refused the chunk (the caller then draws them one by one).
bool DrawDynamicRun(const BatchInstance* instances, const RunEntry* entries, int first, int end,
                    const ChannelBindingSet& channels) {
  const uint32_t mask = channels.sourceMask;
  const int stride = GetVertexStrideForMask(mask);
  int totalVertices = 0, totalIndices = 0;
  for (int i = first; i < end; ++i) {
    totalVertices += int(entries[i].submesh->vertexCount);
    // Each instance reserves 3 indices beyond its own: up to 2 to join the previous strip and 1 to
    // pad an odd strip. Lists leave them unused; the chunk is released with the counts actually
    // written.
    totalIndices += int(entries[i].submesh->indexCount) + 3;
  }
  const bool strip = entries[first].strip;
  GfxDevice& device = GetGfxDevice();
  DynamicVBO& chunk = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  const int64_t start = Ticks();
  if (!chunk.GetChunk(mask, uint32_t(totalVertices), uint32_t(totalIndices),
                      strip ? kPrimitiveIndexedTriangleStrip : kPrimitiveTriangles, &vertices, &indices))
    return false;
  uint8_t* vertexCursor = static_cast<uint8_t*>(vertices);
  uint16_t* indexCursor = static_cast<uint16_t*>(indices);
  int vertexBase = 0, indexTotal = 0;
  for (int i = first; i < end; ++i)
    TransformMeshIntoChunk(vertexCursor, indexCursor, vertexBase, indexTotal, instances[i].matrix, *entries[i].mesh,
                           instances[i].subsetIndex, channels, stride);
  chunk.ReleaseChunk(uint32_t(vertexBase), uint32_t(indexTotal));
  int type = entries[first].transformType;
  // The scale now sits in the vertices: normals must be renormalised.
  if (type & kUniformScaleTransform) type = (type & ~kUniformScaleTransform) | kNonUniformScaleTransform;
  // The matrices are already in the vertices, so the chunk is drawn with the identity. The first
  // entry's transform type stands for the run, whose entries all share it.
  SetupObjectMatrix(Matrix4x4f::identity, type);
  const int triangles = strip ? std::max(0, indexTotal - 2) : indexTotal / 3;
  chunk.DrawChunk(channels, triangles);
  RecordBatch(end - first, indexTotal, strip, vertexBase, Ticks() - start);
  return true;
}

// Draws, with one indexed call, a run that shares the head's static key, VBO, strip mode,
// transform type and missing channels while the batch index buffer has room. Returns the index
// after the run, or first when the run is shorter than two or the indices are not readable as
// 16-bit.
int DrawStaticRun(const BatchInstance* instances, const RunEntry* entries, int first, int count,
                  const ChannelBindingSet& channels) {
  const RunEntry& e = entries[first];
  BatchIndexBuffer& buffer = GetBatchIndexBuffer();
  EnsureIndexBuffer(buffer);
  buffer.count = 0;
  int end = first + 1;
  // The head's indices plus one, then indexCount + 3 per further entry, matching AppendIndices'
  // two join indices and one pad at most.
  int running = int(e.submesh ? e.submesh->indexCount : 0) + 1;
  if (e.vbo) {
    while (end < count) {
      const RunEntry& n = entries[end];
      if (!n.mesh || !n.vbo) break;
      if (running + int(n.submesh->indexCount) + 3 >= BatchIndexBuffer::kCapacityIndices) break;
      if (n.staticKey != e.staticKey || n.strip != e.strip || n.vbo != e.vbo || n.transformType != e.transformType ||
          n.missing != e.missing)
        break;
      running += int(n.submesh->indexCount) + 3;
      ++end;
    }
  }
  if (end - first < 2) return first;
  VertexBufferData streams;
  if (!e.vbo->GetVertexStreams(streams) || !streams.indices || streams.indexSize != 2) return first;
  const int64_t start = Ticks();
  uint32_t minVertex = std::numeric_limits<uint32_t>::max(), maxVertex = 0;
  int triangles = 0, vertices = 0;
  for (int i = first; i < end; ++i) {
    const SubMesh& s = *entries[i].submesh;
    // Index source: the buffer's kept indices (a combined mesh's own).
    AppendIndices(buffer, s, streams.indices);
    minVertex = std::min(minVertex, s.firstVertex);
    maxVertex = std::max(maxVertex, s.firstVertex + s.vertexCount);
    triangles += int(s.triangleCount);
    vertices += int(s.vertexCount);
  }
  e.vbo->UnmapIndices();
  SetupObjectMatrix(instances[end - 1].matrix, instances[end - 1].transformType);
  e.vbo->DrawCustomIndexed(channels, buffer.indices, uint32_t(buffer.count), e.strip, uint32_t(triangles),
                           uint32_t(vertices));
  RecordBatch(end - first, buffer.count, e.strip, vertices, Ticks() - start);
  return end;
}

}  // namespace

// Appends a submesh's 16-bit indices, read from its firstByte. Strips are chained by repeating the
// buffer's last index and the new first one, which makes degenerate triangles. An odd-length strip
// repeats its last index so the next strip keeps the winding. Appending strip [5,6,7] to [0,1,2]
// gives [0,1,2,2,5,5,6,7,7]. Indices past capacity are dropped silently.
int AppendIndices(BatchIndexBuffer& buffer, const SubMesh& submesh, const void* indexSource) {
  const uint16_t* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indexSource) + submesh.firstByte);
  const int capacity = buffer.capacityBytes / 2;
  const int count = static_cast<int>(submesh.indexCount);
  auto push = [&](uint16_t value) {
    if (buffer.count < capacity) buffer.indices[buffer.count++] = value;
  };
  const bool strip = submesh.isTriStrip != 0;
  if (strip && buffer.count > 0 && count > 0) {
    push(buffer.indices[buffer.count - 1]);
    push(src[0]);
  }
  for (int i = 0; i < count; ++i) push(src[i]);
  if (strip && (count & 1)) push(src[count - 1]);
  return static_cast<int>(submesh.vertexCount);
}

// Appends one instance to a dynamic chunk: its indices, rebased and joined as in AppendIndices,
// and its vertices with the matrix applied. It then moves both cursors and both counts on. Without
// submeshes or a shared VBO, nothing is written and nothing moves.
void TransformMeshIntoChunk(uint8_t*& vertexCursor, uint16_t*& indexCursor, int& vertexBase, int& indexTotal,
                            const Matrix4x4f& matrix, Mesh& mesh, int subsetIndex, const ChannelBindingSet& channels,
                            int destinationStride) {
  if (mesh.GetSubMeshCount() == 0) return;
  uint32_t missing = 0;
  VBO* vbo = mesh.GetSharedVBO(channels.sourceMask, missing);
  if (!vbo) return;
  const SubMesh& submesh = ClampedSubMesh(mesh, subsetIndex);
  VertexStreams streams;
  const int stride = vbo->MapVertexStreamsForRead(streams);
  VertexBufferData data;
  vbo->GetVertexStreams(data);

  // Indices, rebased to where this mesh's vertices land in the chunk.
  const bool strip = submesh.isTriStrip != 0;
  const int count = int(submesh.indexCount);
  // A submesh starting at vertex 100 that lands at chunk vertex 40 gets offset -60, so index 105
  // becomes 45. Results above 65535 wrap in the 16-bit cast, hence RenderMultiple's vertex cap.
  const int offset = vertexBase - int(submesh.firstVertex);
  uint16_t* out = indexCursor;
  if (data.indices && count > 0) {
    const uint8_t* base = static_cast<const uint8_t*>(data.indices) + submesh.firstByte;
    auto index = [&](int i) -> uint16_t {
      const uint32_t raw = data.indexSize == 4 ? reinterpret_cast<const uint32_t*>(base)[i]
                                               : reinterpret_cast<const uint16_t*>(base)[i];
      return uint16_t(int(raw) + offset);
    };
    if (strip && vertexBase > 0) {
      *out = out[-1];
      ++out;
      *out++ = index(0);
    }
    for (int i = 0; i < count; ++i) *out++ = index(i);
    if (strip && (count & 1)) {
      *out = out[-1];
      ++out;
    }
  }

  // Vertex sources of the assignment's channels, from the submesh's first vertex.
  const void* source[kVertexChannelCount] = {};
  const uint32_t mask = channels.sourceMask;
  for (int c = 0; c < kVertexChannelCount; ++c) {
    if (!(mask & (1u << c))) continue;
    if (!streams.channel[c]) {
      ConsolePrintf("chns: %d req: %d\n", int(1u << c), int(mask));
      continue;
    }
    // Interleaved streams step by the VBO's stride; separate streams (stride 0) step by the
    // channel's own size.
    const int step = stride ? stride : GetVertexChannelSize(c);
    source[c] = static_cast<const uint8_t*>(streams.channel[c]) + size_t(submesh.firstVertex) * size_t(step);
  }
  const size_t vertices = submesh.vertexCount;
  // Without vertices or a position source, no vertex is written, yet the vertex cursor and base
  // still move on by the submesh's count below.
  if (vertices > 0 && source[kVertexChannelPosition]) {
    if (stride) {
      TransformVerticesStrided(source[0], source[1], source[2], source[3], source[4], source[5], vertexCursor, matrix,
                               vertices, size_t(stride));
    } else {
      uint8_t* dst = vertexCursor;
      const bool swapColor = GetGraphicsCaps().needsBGRAVertexColors;
      // Packs each vertex's channels in channel order. Positions take the full matrix, while
      // normals and tangents take only its 3x3 part without renormalising (DrawDynamicRun asks the
      // device for that). Tangent w is copied, and colours swap bytes 0 and 2 on devices needing
      // BGRA.
      for (size_t v = 0; v < vertices; ++v) {
        for (int c = 0; c < kVertexChannelCount; ++c) {
          if (!source[c]) continue;
          const int size = GetVertexChannelSize(c);
          const uint8_t* src = static_cast<const uint8_t*>(source[c]) + v * size_t(size);
          if (c == kVertexChannelPosition) {
            Vector3f p;
            std::memcpy(&p, src, 12);
            p = matrix.MultiplyPoint3(p);
            std::memcpy(dst, &p, 12);
          } else if (c == kVertexChannelNormal || c == kVertexChannelTangent) {
            Vector3f n;
            std::memcpy(&n, src, 12);
            n = matrix.MultiplyVector3(n);
            std::memcpy(dst, &n, 12);
            if (c == kVertexChannelTangent) std::memcpy(dst + 12, src + 12, 4);
          } else {
            std::memcpy(dst, src, size_t(size));
            if (c == kVertexChannelColor && swapColor) std::swap(dst[0], dst[2]);
          }
          dst += size;
        }
      }
    }
  }
  const int written = int(out - indexCursor);
  indexCursor = out;
  vertexCursor += size_t(destinationStride) * vertices;
  indexTotal += written;
  vertexBase += int(vertices);
  vbo->UnmapVertexStreams();
  vbo->UnmapIndices();
}

void MeshRenderer::InitializeClass() {
  REGISTER_MESSAGE(MeshRenderer, kTransformChanged, OnTransformChangedScaled);
  REGISTER_MESSAGE(MeshRenderer, kDidModifyMeshBounds, OnDidModifyMeshBounds);
  REGISTER_MESSAGE(MeshRenderer, kDidModifyMesh, OnDidModifyMesh);
  REGISTER_MESSAGE(MeshRenderer, kDidModifyMeshDelete, OnDidModifyMeshDelete);
  SetBatchRenderFunction(&MeshRenderer::RenderMultiple);
}

MeshRenderer::MeshRenderer(BaseAllocator* allocator, ObjectCreationMode mode)
    : Renderer(allocator, mode, kRendererMesh) {}

MeshRenderer::~MeshRenderer() {
  DestroyScaledMesh();
  m_MeshUserLink.RemoveFromList();
}

Mesh* MeshRenderer::GetScaledMesh() const {
  // Looked up by instance ID each time, so a copy destroyed elsewhere reads as null rather than
  // dangling.
  return m_ScaledMeshID != 0 ? dynamic_korvo_cast<Mesh>(IDToPointer(m_ScaledMeshID)) : nullptr;
}

void MeshRenderer::DestroyScaledMesh() {
  // Only a copy that still exists: destroying one that went first (at
  // teardown, every object is deleted in the table's order) deleted it twice.
  DestroySingleObject(GetScaledMesh());
  m_ScaledMeshID = 0;
}

void MeshRenderer::PostLoad(int mode) {
  Renderer::PostLoad(mode);
  UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh) {
  m_MeshReference = mesh;
  UpdateCachedMesh();
}

// A new mesh marks the copy dirty and modified so it is rebuilt, and moves the user link to the
// new mesh's list.
void MeshRenderer::UpdateCachedMesh() {
  Mesh* mesh = m_MeshReference.Deref();
  if (mesh == m_CachedMesh) return;
  m_CachedMesh = mesh;
  m_ScaledMeshDirty = true;
  m_MeshWasModified = true;
  m_MeshUserLink.RemoveFromList();
  if (mesh) mesh->GetUsers().PushBack(m_MeshUserLink);
  // New bounds for the scene.
  BoundsChanged();
}

// With subset indices the copy is never rebuilt. Uniform or no scale destroys the copy. A kept
// copy is reused while the mesh is unmodified and each matrix element stays within 0.00001 of the
// one it was built with; otherwise it is rebuilt through CopyTransformed.
Mesh* MeshRenderer::GetMeshForRendering() {
  if (!m_CachedMesh) return nullptr;
  Mesh* scaled = GetScaledMesh();
  // A copy destroyed by something else is made again.
  if (!scaled && m_ScaledMeshID != 0) {
    m_ScaledMeshID = 0;
    m_ScaledMeshDirty = true;
  }
  if (!m_ScaledMeshDirty || !m_SubsetIndices.empty()) return scaled ? scaled : m_CachedMesh;
  // Cleared before building: if no copy can be created below, the cached mesh is drawn, and
  // nothing retries until scale or mesh change again.
  m_ScaledMeshDirty = false;
  Matrix4x4f scale;
  const int type = GetRenderTransform().GetWorldScaleMatrix(scale);
  if (!(type & kNonUniformScaleTransform)) {
    DestroyScaledMesh();
    m_MeshWasModified = false;
    return m_CachedMesh;
  }
  if (scaled && !m_MeshWasModified) {
    bool same = true;
    for (int i = 0; i < 16 && same; ++i) same = std::fabs(m_ScaledMeshMatrix[i] - scale[i]) < 0.00001f;
    if (same) return scaled;
  }
  if (!scaled) {
    scaled = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
    if (!scaled) return m_CachedMesh;
    scaled->Reset();
    scaled->PostLoad(kPostLoadCreated);
    scaled->SetHideFlags(kHideAndDontSave);
    m_ScaledMeshID = scaled->GetInstanceID();
  }
  m_MeshWasModified = false;
  m_ScaledMeshMatrix = scale;
  m_CachedMesh->CopyTransformed(scale, *scaled);
  return scaled;
}

void MeshRenderer::Render(int subsetIndex, const ChannelBindingSet& channels) {
  if (Mesh* mesh = GetMeshForRendering()) DrawMeshSubset(channels, *mesh, subsetIndex);
}

// With subset indices, the box is the union of the submesh boxes named for each material. An index
// past the end counts as a zero box at the origin, which pulls the union to include it.
void MeshRenderer::GetLocalAABB(AABB& out) const {
  if (!m_CachedMesh) {
    out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return;
  }
  if (m_SubsetIndices.empty()) {
    out = m_CachedMesh->GetBounds();
    return;
  }
  const uint32_t submeshes = m_CachedMesh->GetSubMeshCount();
  auto submeshBox = [&](int i) {
    const uint32_t index = uint32_t(GetSubsetIndex(i));
    return index < submeshes ? m_CachedMesh->GetSubMesh(index).localAABB : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  };
  if (GetMaterialCount() == 1) {
    out = submeshBox(0);
    return;
  }
  const float inf = std::numeric_limits<float>::infinity();
  Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
  for (int i = 0; i < GetMaterialCount(); ++i) {
    const AABB box = submeshBox(i);
    const Vector3f a = box.m_Center - box.m_Extent, b = box.m_Center + box.m_Extent;
    lo = Vector3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
    hi = Vector3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
  }
  // Boxes around (1,0,0) and (5,0,0), each of extent (1,1,1), give corners (0,-1,-1) and (6,1,1),
  // so centre (3,0,0) and extent (3,1,1).
  out = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// Only renderers drawing the same cached mesh share a key and so one static run; zero keeps a
// renderer out of static runs.
int MeshRenderer::GetStaticBatchKey() const {
  if (m_SubsetIndices.empty()) return 0;
  return m_CachedMesh ? m_CachedMesh->GetInstanceID() : 0;
}

void MeshRenderer::OnTransformChangedScaled(int mask) {
  Renderer::OnTransformChanged(mask);
  // Scale changes only mark the copy dirty; it is rebuilt on the next GetMeshForRendering.
  if (mask & kScaleChanged) m_ScaledMeshDirty = true;
}

void MeshRenderer::OnDidModifyMeshBounds() { BoundsChanged(); }

void MeshRenderer::OnDidModifyMesh() {
  m_ScaledMeshDirty = true;
  // Modified forces a rebuild even when the scale matrix is unchanged.
  m_MeshWasModified = true;
}

void MeshRenderer::OnDidModifyMeshDelete() { m_CachedMesh = nullptr; }

// A head with a static key tries DrawStaticRun. Any other head needing no missing channels, with
// dynamic batching on and within the limits, gathers followers that fit the same limits and share
// strip mode, transform type and missing channels.
void MeshRenderer::RenderMultiple(const BatchInstance* instances, int count, const ChannelBindingSet& channels) {
  const uint32_t mask = channels.sourceMask;
  const int channelCount = ChannelCount(mask);
  const bool dynamicOn = DynamicBatchingEnabled();
  // The entries' storage is kept from one flush to the next (main thread
  // only); a nested call finds it taken and uses its own.
  static std::vector<RunEntry> kept;
  std::vector<RunEntry> entries(std::move(kept));
  entries.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) entries[size_t(i)] = Describe(instances[i], mask);
  const RunEntry* e = entries.data();
  int i = 0;
  while (i < count) {
    const RunEntry& head = e[i];
    int next = i;
    if (head.renderer && head.mesh && head.vbo) {
      if (head.staticKey != 0) {
        next = DrawStaticRun(instances, e, i, count, channels);
      } else if (head.missing == 0 && dynamicOn &&
                 WithinChannelVertexLimit(channelCount, head.submesh->vertexCount) &&
                 int64_t(head.submesh->indexCount) + 1 <= kDynamicBatchMaxIndices) {
        int end = i + 1;
        // Indices are counted as DrawDynamicRun reserves them: the head plus one, then 3 more per
        // follower, so heads of 36 and 36 indices count 37, then 76.
        int running = int(head.submesh->indexCount) + 1;
        int vertices = int(head.submesh->vertexCount);
        while (end < count) {
          const RunEntry& n = e[end];
          if (!n.renderer || !n.mesh || !n.vbo || n.staticKey != 0) break;
          if (!WithinChannelVertexLimit(channelCount, n.submesh->vertexCount)) break;
          if (running + int(n.submesh->indexCount) + 3 > kDynamicBatchMaxIndices) break;
          // The chunk's indices are 16-bit: a run of many vertices with few
          // indices would wrap them.
          if (vertices + int(n.submesh->vertexCount) > kDynamicBatchMaxVertices) break;
          if (n.strip != head.strip || n.transformType != head.transformType || n.missing != head.missing) break;
          running += int(n.submesh->indexCount) + 3;
          vertices += int(n.submesh->vertexCount);
          ++end;
        }
        // Only runs of two or more are merged; a single instance or a refused chunk leaves next at
        // i, so it is drawn alone.
        if (end - i >= 2 && DrawDynamicRun(instances, e, i, end, channels)) next = end;
      }
    }
    if (next == i) {
      DrawAlone(instances[i], head, channels);
      next = i + 1;
    }
    i = next;
  }
  kept = std::move(entries);
}
