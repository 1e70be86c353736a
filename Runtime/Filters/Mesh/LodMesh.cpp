/*
 * The mesh object keeps each vertex channel in its own array, and all submeshes' indices in one
 * byte buffer of 2- or 4-byte indices, with each submesh a back-to-back byte span. Setters check
 * input against the vertex count, then set the vertex or index dirty flag and message the
 * registered users. GetSharedVBO uploads only the dirty parts into one lazily created device
 * buffer. One- and two-bone skin caches are built on demand and dropped whenever skin or vertices
 * change. Loaded data is checked by CheckLoadedData, and a refused mesh is emptied by EmptyAll.
 */
#include "Runtime/Filters/Mesh/LodMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Mesh/MeshPhysicsSDK.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(Mesh)
#define MESH_ERROR(message) ReportLogMessageString(message, 0, KORVO_FILE, __LINE__, kError, GetInstanceID())
IMPLEMENT_OBJECT_SERIALIZE(Mesh)

namespace {

// Each channel is clamped to [0,1], scaled by 255 and rounded to nearest: 0.5 gives 127.5 + 0.5 =
// 128, and 1.2 clamps to 255.
ColorRGBA32 ToColorRGBA32(const ColorRGBA& color) {
  auto channel = [](float value) {
    // Not a number counts as 0.
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
  };
  return ColorRGBA32(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

// Appended to a channel's script name when a setter gets an array whose length differs from the
// vertex count.
const char* const kOutOfBoundsSuffix = " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";

// A channel setter's common part: empty on no data, else the same length as
// the positions. True when the channel was replaced or emptied.
template <class T, class Source, class Convert>
bool SetChannel(Mesh& mesh, std::vector<T>& channel, const Source* data, int count, const char* name,
                Convert convert) {
  // A null pointer or a count of zero or less empties the channel and reports success.
  if (count <= 0 || !data) {
    channel.clear();
    return true;
  }
  // On a mismatch the channel keeps its old contents.
  if (count != mesh.GetVertexCount()) {
    ReportLogMessageString(std::string(name) + kOutOfBoundsSuffix, 0, KORVO_FILE, __LINE__, kError, mesh.GetInstanceID());
    return false;
  }
  channel.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) channel[i] = convert(data[i]);
  // Only the vertex flag is set, and the call also messages every user.
  mesh.SetChannelsDirty(true, false);
  return true;
}

// The identity conversion, for channels stored in the type they are given in.
template <class T>
T Same(const T& value) {
  return value;
}

// Pads (or cuts) a non-empty channel to count elements.
template <class T>
void ResizeChannel(std::vector<T>& channel, size_t count, const T& padding) {
  // Empty channels stay empty, so a vertex count change never creates a channel the mesh did not
  // have.
  if (!channel.empty()) channel.resize(count, padding);
}
template <class T>
void ResizeChannelWithLast(std::vector<T>& channel, size_t count) {
  // The last element is copied before resizing, because resize may reallocate and invalidate the
  // reference back() returns.
  if (!channel.empty()) channel.resize(count, T(channel.back()));
}

// True only for a non-degenerate strip window, where all three indices differ.
bool DifferentTriple(uint32_t a, uint32_t b, uint32_t c) { return a != b && b != c && a != c; }

}  // namespace

Mesh::Mesh(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {
  // A mesh always starts with one empty submesh.
  m_SubMeshes.resize(1);
}

Mesh::~Mesh() {
  // Users are told before anything is released, so they still see the mesh whole.
  NotifyUsers(kDidModifyMeshDelete);
  ReleaseCollisionSlots();
  // Without a device the buffer object is deleted directly instead of through the device.
  if (m_VBO) {
    if (IsGfxDevice())
      GetGfxDevice().DeleteVBO(m_VBO);
    else
      delete m_VBO;
    m_VBO = nullptr;
  }
  while (!m_Users.empty()) m_Users.front().RemoveFromList();
}

void Mesh::Reset() {
  Super::Reset();
  m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  m_MeshCompression = 0;
}

void Mesh::PostLoad(int mode) {
  Super::PostLoad(mode);
  ClearSkinCache();
  // Skin caches built before loading would no longer match the loaded skin.
  if (HasCollisionMesh() && !(mode & 1)) m_CollisionStale = true;
  // Streams cooked on the loading thread become the kit's meshes.
  if (mode & kPostLoadFromLoadingThread) {
    physkit::SDK* sdk = GetMeshPhysicsSDK();
    // Slot 0's cooked stream becomes a convex mesh and slot 1's a triangle mesh. A slot that
    // already holds a mesh keeps it, and the stream is released either way, even with no SDK.
    for (int slot = 0; slot < 2; ++slot) {
      if (!m_CookedStreams[slot]) continue;
      if (sdk && m_CollisionMeshes[slot] == nullptr)
        m_CollisionMeshes[slot] =
            slot == 0 ? sdk->CreateConvexMesh(*m_CookedStreams[slot]) : sdk->CreateTriangleMesh(*m_CookedStreams[slot]);
      m_CookedStreams[slot].reset();
    }
  }
  uint32_t missing = 0;
  // Builds the device buffer up front with every channel the mesh has; the missing mask is not
  // used here.
  GetSharedVBO(GetAvailableChannels(), missing);
}

void Mesh::NotifyUsers(const MessageIdentifier& message) {
  // The next node is taken first: a user may unlink itself while notified.
  for (UserList::iterator it = m_Users.begin(); it != m_Users.end();) {
    UserList::iterator next = it;
    ++next;
    MessageData data;
    // Users with no owning object are skipped, and each message carries empty data.
    if (Object* owner = it.GetNode()->GetData()) SendMessageToComponent(*owner, message, data);
    it = next;
  }
}

void Mesh::SetChannelsDirty(bool vertices, bool indices) {
  // The flags only accumulate here; GetSharedVBO clears them once it has uploaded.
  m_VerticesDirty |= vertices;
  m_IndicesDirty |= indices;
  // Users are messaged even when both flags are false, which SetBoneWeights relies on.
  NotifyUsers(kDidModifyMesh);
}

void Mesh::MarkCollisionStale() {
  // Without a collision mesh there is nothing to mark.
  if (HasCollisionMesh()) m_CollisionStale = true;
}

// ---- Channels

bool Mesh::SetVertices(const Vector3f* positions, int count) {
  // A negative count, or a positive count with no data, is treated as setting zero vertices.
  if (count < 0 || (count > 0 && !positions)) count = 0;
  // With an unchanged count the positions are copied in place. Other channels, indices and bounds
  // are left alone, and only the vertex flag is set.
  if (count == GetVertexCount()) {
    if (count) std::memcpy(m_Vertices.data(), positions, sizeof(Vector3f) * static_cast<size_t>(count));
    SetChannelsDirty(true, false);
    MarkCollisionStale();
    return true;
  }
  if (count > kMaxVertexCount) {
    MESH_ERROR("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
    return false;
  }
  // A shrinking mesh must still cover every existing index: an index 9 refuses a count of 8.
  if (!ValidateIndices(static_cast<uint32_t>(count))) {
    MESH_ERROR(
        "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
        "triangles array.");
    return false;
  }
  const size_t n = static_cast<size_t>(count);
  // Texture coordinates are padded with zeros, colors with white, and skin, tangents and normals
  // with copies of their last element.
  ResizeChannel(m_UV, n, Vector2f(0, 0));
  ResizeChannel(m_UV1, n, Vector2f(0, 0));
  ResizeChannel(m_Colors, n, ColorRGBA32(255, 255, 255, 255));
  ResizeChannelWithLast(m_Skin, n);
  ResizeChannelWithLast(m_Tangents, n);
  ResizeChannelWithLast(m_Normals, n);
  // Skin caches are sized to the old vertex count.
  ClearSkinCache();
  const bool hadNone = m_Vertices.empty();
  m_Vertices.assign(positions, positions + n);
  // Bounds are computed only when the mesh had no positions before; otherwise the stored bounds
  // stay as they were.
  if (hadNone) RecalculateBounds();
  SetChannelsDirty(true, true);
  MarkCollisionStale();
  return true;
}

bool Mesh::SetNormals(const Vector3f* normals, int count) {
  return SetChannel(*this, m_Normals, normals, count, "Mesh.normals", Same<Vector3f>);
}
bool Mesh::SetTangents(const Vector4f* tangents, int count) {
  return SetChannel(*this, m_Tangents, tangents, count, "Mesh.tangents", Same<Vector4f>);
}
bool Mesh::SetUV(const Vector2f* uv, int count) { return SetChannel(*this, m_UV, uv, count, "Mesh.uv", Same<Vector2f>); }
bool Mesh::SetUV1(const Vector2f* uv, int count) {
  return SetChannel(*this, m_UV1, uv, count, "Mesh.uv1", Same<Vector2f>);
}
bool Mesh::SetColors(const ColorRGBA* colors, int count) {
  return SetChannel(*this, m_Colors, colors, count, "Mesh.colors", ToColorRGBA32);
}
bool Mesh::SetColors(const ColorRGBA32* colors, int count) {
  return SetChannel(*this, m_Colors, colors, count, "Mesh.colors", Same<ColorRGBA32>);
}

bool Mesh::SetBoneWeights(const BoneInfluence* influences, int count) {
  // The cache is dropped before the checks, so it is cleared even when the call fails.
  ClearSkinCache();
  if (count <= 0 || !influences) {
    m_Skin.clear();
    return true;
  }
  if (count != GetVertexCount()) {
    MESH_ERROR(std::string("Mesh.boneWeights") + kOutOfBoundsSuffix);
    return false;
  }
  m_Skin.assign(influences, influences + count);
  // Skin is not part of the vertex buffer data, so only the users' message is wanted.
  SetChannelsDirty(false, false);
  return true;
}

void Mesh::SetBindposes(const Matrix4x4f* matrices, int count) {
  // Bind poses are not checked against the vertices or the skin, and no user is messaged.
  if (count <= 0 || !matrices)
    m_BindPose.clear();
  else
    m_BindPose.assign(matrices, matrices + count);
}

// ---- Indices

uint32_t Mesh::ReadIndex(uint32_t position) const {
  // position counts indices, not bytes. memcpy reads from the byte buffer without assuming its
  // alignment.
  if (m_Use16BitIndices) {
    uint16_t value;
    std::memcpy(&value, &m_IndexBuffer[static_cast<size_t>(position) * 2], 2);
    return value;
  }
  uint32_t value;
  std::memcpy(&value, &m_IndexBuffer[static_cast<size_t>(position) * 4], 4);
  return value;
}

bool Mesh::ValidateIndices(uint32_t vertexCount) const {
  // Covers every submesh's indices at once; an empty buffer passes.
  const uint32_t count = GetIndexCount();
  for (uint32_t i = 0; i < count; ++i)
    if (ReadIndex(i) >= vertexCount) return false;
  return true;
}

bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t submeshIndex, int flags) {
  // Null data is accepted only with count 0, which empties the submesh.
  if (!indices && count != 0) {
    MESH_ERROR("failed setting triangles. triangles is NULL");
    return false;
  }
  if (submeshIndex >= m_SubMeshes.size()) {
    MESH_ERROR("Failed setting triangles. Submesh index is out of bounds.");
    return false;
  }
  const bool strip = (flags & kIndicesAreStrip) != 0;
  // Strips may hold any number of indices.
  if (!strip && count % 3 != 0) {
    MESH_ERROR("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
    return false;
  }
  const bool source16 = (flags & kIndicesAre16Bit) != 0;
  auto source = [&](uint32_t i) -> uint32_t {
    return source16 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
  };
  const uint32_t vertexCount = static_cast<uint32_t>(GetVertexCount());
  // Every index is checked before anything changes, so a refused call leaves the mesh as it was.
  for (uint32_t i = 0; i < count; ++i) {
    if (source(i) >= vertexCount) {
      MESH_ERROR("Failed setting triangles. Some indices are referencing out of bounds vertices.");
      return false;
    }
  }

  // Values are stored at the mesh's own index width, not the source's; 32-bit sources are
  // truncated to 16 bits when the mesh stores 16-bit indices.
  const size_t indexSize = static_cast<size_t>(GetIndexSize());
  SubMesh& submesh = m_SubMeshes[submeshIndex];
  const size_t oldSize = static_cast<size_t>(submesh.indexCount) * indexSize;
  const size_t newSize = static_cast<size_t>(count) * indexSize;
  const size_t start = submesh.firstByte;
  // The span grows by zero bytes inserted at its end, or shrinks by bytes erased from its start.
  // Either way, later submeshes' bytes shift by the difference and are then overwritten below.
  if (newSize > oldSize)
    m_IndexBuffer.insert(m_IndexBuffer.begin() + static_cast<ptrdiff_t>(start + oldSize), newSize - oldSize, 0);
  else if (newSize < oldSize)
    m_IndexBuffer.erase(m_IndexBuffer.begin() + static_cast<ptrdiff_t>(start),
                        m_IndexBuffer.begin() + static_cast<ptrdiff_t>(start + oldSize - newSize));
  submesh.indexCount = count;
  submesh.isTriStrip = flags & kIndicesAreStrip;
  // Later submeshes are laid out again back to back: a submesh at byte 0 with 3 two-byte indices
  // puts the next one at byte 6.
  for (size_t i = submeshIndex + 1; i < m_SubMeshes.size(); ++i)
    m_SubMeshes[i].firstByte =
        m_SubMeshes[i - 1].firstByte + m_SubMeshes[i - 1].indexCount * static_cast<uint32_t>(indexSize);

  // The pointer is taken only now, because insert or erase may have reallocated the buffer.
  uint8_t* out = m_IndexBuffer.data() + start;
  for (uint32_t i = 0; i < count; ++i) {
    if (indexSize == 2) {
      const uint16_t value = static_cast<uint16_t>(source(i));
      std::memcpy(out + i * 2, &value, 2);
    } else {
      const uint32_t value = source(i);
      std::memcpy(out + i * 4, &value, 4);
    }
  }

  if (!strip) {
    submesh.triangleCount = count / 3;
  } else {
    // For a strip the triangle count comes from the source indices, not from the stored copy.
    submesh.triangleCount = static_cast<uint32_t>(
        source16 ? CountStripTriangles(static_cast<const uint16_t*>(indices), static_cast<int>(count))
                 : CountStripTriangles32(static_cast<const uint32_t*>(indices), static_cast<int>(count)));
  }
  // Vertex range and bounds are derived from the stored indices, so both must come after the copy.
  UpdateSubMeshVertexRange(submeshIndex);
  RecalculateSubMeshBounds(submeshIndex);
  NotifyUsers(kDidModifyMeshBounds);
  if (flags & kRebuildCollisionTriangles) RebuildCollisionTriangles();
  SetChannelsDirty(false, true);
  return true;
}

bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, uint32_t submesh, bool strip) {
  return SetIndices(indices, count, submesh, strip ? 6 : 4);
}

bool Mesh::SetTrianglesFrom16Bit(const uint16_t* indices, uint32_t count, uint32_t submesh, bool strip) {
  return SetIndices(indices, count, submesh, strip ? 7 : 5);
}

bool Mesh::AppendTriangles(uint32_t submeshIndex, std::vector<uint32_t>& out) const {
  if (submeshIndex >= m_SubMeshes.size()) {
    MESH_ERROR("Failed getting triangles. Submesh index is out of bounds.");
    return false;
  }
  const SubMesh& submesh = m_SubMeshes[submeshIndex];
  // firstByte divided by the index size gives the submesh's first index position.
  const uint32_t first = submesh.firstByte / static_cast<uint32_t>(GetIndexSize());
  if (!submesh.isTriStrip) {
    for (uint32_t i = 0; i < submesh.indexCount; ++i) out.push_back(ReadIndex(first + i));
    return true;
  }
  // Each window of three strip indices becomes a triangle, with degenerate windows skipped but
  // still counted for parity. Odd windows swap their first two indices to keep the winding, so
  // strip 0,1,2,3 gives (0,1,2) and (2,1,3).
  for (uint32_t i = 0; i + 2 < submesh.indexCount; ++i) {
    const uint32_t a = ReadIndex(first + i), b = ReadIndex(first + i + 1), c = ReadIndex(first + i + 2);
    if (!DifferentTriple(a, b, c)) continue;
    if (i % 2 == 0) {
      out.insert(out.end(), {a, b, c});
    } else {
      out.insert(out.end(), {b, a, c});
    }
  }
  return true;
}

bool Mesh::GetTriangles(uint32_t submesh, std::vector<uint32_t>& out) const {
  out.clear();
  return AppendTriangles(submesh, out);
}

void Mesh::GetAllTriangles(std::vector<uint32_t>& out) const {
  out.clear();
  // Submeshes are appended in order as triangle lists, whatever their own form.
  for (uint32_t i = 0; i < m_SubMeshes.size(); ++i) AppendTriangles(i, out);
}

bool Mesh::GetTriangleStrip(uint32_t submeshIndex, std::vector<uint32_t>& out) const {
  out.clear();
  if (submeshIndex >= m_SubMeshes.size()) {
    MESH_ERROR("Failed getting triangles. Submesh index is out of bounds.");
    return false;
  }
  const SubMesh& submesh = m_SubMeshes[submeshIndex];
  // A list submesh yields an empty strip but still reports success.
  if (!submesh.isTriStrip) return true;
  const uint32_t first = submesh.firstByte / static_cast<uint32_t>(GetIndexSize());
  for (uint32_t i = 0; i < submesh.indexCount; ++i) out.push_back(ReadIndex(first + i));
  return true;
}

void Mesh::SetSubMeshCount(uint32_t count) {
  const uint32_t current = GetSubMeshCount();
  if (count == current) return;
  // Zero leaves no submesh at all, unlike Clear and EmptyAll, which keep one empty submesh.
  if (count == 0) {
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
  } else if (count < current) {
    // Shrinking cuts the buffer where the first dropped submesh begins.
    m_IndexBuffer.resize(m_SubMeshes[count].firstByte);
    m_SubMeshes.resize(count);
  } else {
    SubMesh appended;
    // Added submeshes are empty and start at the current end of the buffer.
    appended.firstByte = static_cast<uint32_t>(m_IndexBuffer.size());
    m_SubMeshes.resize(count, appended);
  }
  // The shared buffer draws from the index buffer by pointer: a buffer that
  // may have moved or shrunk must be handed over again. No message, though.
  m_IndicesDirty = true;
}

void Mesh::UpdateSubMeshVertexRange(uint32_t index) {
  SubMesh& submesh = m_SubMeshes[index];
  if (submesh.indexCount == 0) {
    submesh.firstVertex = submesh.vertexCount = 0;
    return;
  }
  const uint32_t first = submesh.firstByte / static_cast<uint32_t>(GetIndexSize());
  // The range runs from the smallest index to the largest: indices 4, 7 and 5 give firstVertex 4
  // and vertexCount 4.
  uint32_t smallest = 0xFFFFFFFFu, largest = 0;
  for (uint32_t i = 0; i < submesh.indexCount; ++i) {
    const uint32_t value = ReadIndex(first + i);
    smallest = std::min(smallest, value);
    largest = std::max(largest, value);
  }
  submesh.firstVertex = smallest;
  submesh.vertexCount = largest - smallest + 1;
}

void Mesh::RecalculateSubMeshBounds(uint32_t index) {
  SubMesh& submesh = m_SubMeshes[index];
  if (submesh.indexCount == 0) {
    submesh.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return;
  }
  // Only vertices the submesh's indices reach are enclosed, which relies on every index being
  // below the vertex count.
  MinMaxAABB box;
  // The index width is chosen once, not per index.
  const uint8_t* indices = m_IndexBuffer.data() + submesh.firstByte;
  if (m_Use16BitIndices) {
    for (uint32_t i = 0; i < submesh.indexCount; ++i) {
      uint16_t index;
      std::memcpy(&index, indices + 2 * static_cast<size_t>(i), 2);
      box.Encapsulate(m_Vertices[index]);
    }
  } else {
    for (uint32_t i = 0; i < submesh.indexCount; ++i) {
      uint32_t index;
      std::memcpy(&index, indices + 4 * static_cast<size_t>(i), 4);
      box.Encapsulate(m_Vertices[index]);
    }
  }
  submesh.localAABB = AABB(box);
}

// ---- Bounds

void Mesh::SetBounds(const AABB& bounds) {
  // The bounds are taken as given, and later vertex changes through the same-count path do not
  // replace them.
  m_LocalAABB = bounds;
  NotifyUsers(kDidModifyMeshBounds);
}

void Mesh::RecalculateBounds() {
  if (m_Vertices.empty()) {
    m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  } else {
    MinMaxAABB box;
    for (const Vector3f& position : m_Vertices) box.Encapsulate(position);
    m_LocalAABB = AABB(box);
  }
  // Submesh bounds are recomputed too, before users are told.
  for (uint32_t i = 0; i < m_SubMeshes.size(); ++i) RecalculateSubMeshBounds(i);
  NotifyUsers(kDidModifyMeshBounds);
}

void Mesh::Clear() {
  // Unlike EmptyAll, this keeps the bind poses and the stored bounds, and messages users.
  m_SubMeshes.assign(1, SubMesh());
  m_Use16BitIndices = 1;
  m_IndexBuffer.clear();
  m_Vertices.clear();
  m_UV.clear();
  m_UV1.clear();
  m_Colors.clear();
  m_Tangents.clear();
  m_Normals.clear();
  m_Skin.clear();
  m_CollisionTriangles.clear();
  m_CollisionVertexCount = 0;
  SetChannelsDirty(true, true);
  MarkCollisionStale();
}

// ---- Vertex buffer

uint32_t Mesh::GetAvailableChannels() const {
  // Position is always reported; tangents and skin are never part of the mask.
  uint32_t mask = kVertexMaskPosition;
  if (!m_Normals.empty()) mask |= kVertexMaskNormal;
  if (!m_Colors.empty()) mask |= kVertexMaskColor;
  if (!m_UV.empty()) mask |= kVertexMaskTexCoord0;
  if (!m_UV1.empty()) mask |= kVertexMaskTexCoord1;
  return mask;
}

void Mesh::FillVertexBufferData(uint32_t requested, VertexBufferData& data, uint32_t& missing) {
  // The data holds pointers into the mesh's own arrays, valid only until those arrays change.
  data = VertexBufferData();
  missing = 0;
  data.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
  data.indexSize = GetIndexSize();
  data.indexCount = static_cast<int>(GetIndexCount());
  data.vertexCount = GetVertexCount();
  data.channelFormat[kVertexChannelColor] = 7;
  if (requested & kVertexMaskPosition) data.channel[kVertexChannelPosition] = m_Vertices.data();
  auto supply = [&](uint32_t bit, int channel, void* array, bool present) {
    if (!(requested & bit)) return;
    if (present)
      data.channel[channel] = array;
    else
      missing |= bit;
  };
  supply(kVertexMaskTangent, kVertexChannelTangent, m_Tangents.data(), !m_Tangents.empty());
  supply(kVertexMaskNormal, kVertexChannelNormal, m_Normals.data(), !m_Normals.empty());
  supply(kVertexMaskTexCoord0, kVertexChannelTexCoord0, m_UV.data(), !m_UV.empty());
  // The second texture coordinates fall back to the first set when the mesh has none of its own.
  if (requested & kVertexMaskTexCoord1) {
    if (!m_UV1.empty())
      data.channel[kVertexChannelTexCoord1] = m_UV1.data();
    else if (!m_UV.empty())
      data.channel[kVertexChannelTexCoord1] = m_UV.data();
    else
      missing |= kVertexMaskTexCoord1;
  }
  if (requested & kVertexMaskColor) {
    // The white fill stays in the mesh: scripts read it back.
    if (m_Colors.empty()) m_Colors.assign(m_Vertices.size(), ColorRGBA32(255, 255, 255, 255));
    supply(kVertexMaskColor, kVertexChannelColor, m_Colors.data(), !m_Colors.empty());
  }
  // An empty position array is handed over all the same (no pointer to it).
  if (m_Vertices.empty()) data.channel[kVertexChannelPosition] = nullptr;
}

VBO* Mesh::GetSharedVBO(uint32_t requested, uint32_t& missing) {
  missing = 0;
  // With no indices there is nothing to draw, so no buffer is created and nothing is missing.
  if (m_IndexBuffer.empty()) return nullptr;
  if (!m_VBO) {
    if (!IsGfxDevice()) return nullptr;
    m_VBO = GetGfxDevice().CreateVBO();
    // A new buffer needs everything, so both flags are forced on.
    m_VerticesDirty = m_IndicesDirty = true;
  }
  // Channels only accumulate: once requested, a channel stays in the shared buffer on later calls.
  const uint32_t wanted = requested | m_ChannelsInVBO;
  const bool lost = m_VBO->IsVertexDataLost();
  // Nothing changed, so the cached missing mask is narrowed to this request and the buffer is
  // returned as it is.
  if (!m_VerticesDirty && !m_IndicesDirty && wanted == m_ChannelsInVBO && !lost) {
    missing = m_MissingChannelsInVBO & requested;
    return m_VBO;
  }
  VertexBufferData data;
  uint32_t newMissing = 0;
  FillVertexBufferData(wanted, data, newMissing);
  // A buffer that lost its device copy gets its data again, although
  // nothing changed: drawing it otherwise shows nothing.
  if (m_VerticesDirty || wanted != m_ChannelsInVBO || lost) m_VBO->UpdateVertexData(data);
  // Index data is sent only when it changed, even when the vertices are sent again.
  if (m_IndicesDirty) m_VBO->UpdateIndexData(data);
  m_VerticesDirty = m_IndicesDirty = false;
  m_ChannelsInVBO = wanted;
  m_MissingChannelsInVBO = newMissing;
  missing = newMissing & requested;
  return m_VBO;
}

bool Mesh::UploadToVBO(uint32_t requested, uint32_t& missing, VBO& vbo) {
  // The caller's buffer always gets both vertex and index data, and the mesh's dirty flags and
  // shared buffer are left untouched.
  missing = 0;
  if (m_IndexBuffer.empty()) return false;
  VertexBufferData data;
  FillVertexBufferData(requested, data, missing);
  vbo.UpdateVertexData(data);
  vbo.UpdateIndexData(data);
  return true;
}

// ---- Skin

void Mesh::ClearSkinCache() {
  m_OneBoneCache.clear();
  m_TwoBoneCache.clear();
  m_MaxBoneIndex = -1;
}

const void* Mesh::GetBoneInfluences(int bonesPerVertex) {
  // Each cache is built once and kept until ClearSkinCache.
  if (m_Skin.empty()) return nullptr;
  switch (bonesPerVertex) {
    case 1:
      if (m_OneBoneCache.empty()) {
        m_OneBoneCache.resize(m_Skin.size());
        for (size_t i = 0; i < m_Skin.size(); ++i) m_OneBoneCache[i] = m_Skin[i].boneIndex[0];
      }
      return m_OneBoneCache.data();
    case 2:
      if (m_TwoBoneCache.empty()) {
        m_TwoBoneCache.resize(m_Skin.size());
        for (size_t i = 0; i < m_Skin.size(); ++i) {
          const BoneInfluence& in = m_Skin[i];
          BoneInfluence2& out = m_TwoBoneCache[i];
          // The first two weights are rescaled to sum to 1: 0.6 and 0.2 become 0.75 and 0.25. A
          // sum whose reciprocal overflows takes the fallback.
          const float sum = in.weight[0] + in.weight[1];
          if (sum != 0.0f && std::isfinite(1.0f / sum)) {
            out.weight[0] = in.weight[0] / sum;
            out.weight[1] = in.weight[1] / sum;
          } else {
            // No weight on either bone: the vertex follows its first bone.
            out.weight[0] = 1.0f;
            out.weight[1] = 0.0f;
          }
          out.boneIndex[0] = in.boneIndex[0];
          out.boneIndex[1] = in.boneIndex[1];
        }
      }
      return m_TwoBoneCache.data();
    case 4:
      // Four bones use the stored skin as it is; any other count yields null.
      return m_Skin.data();
    default:
      return nullptr;
  }
}

int Mesh::GetMaxBoneIndex() {
  // -1 marks the value as not yet computed; an empty skin gives 0.
  if (m_MaxBoneIndex < 0) {
    // A negative index names no bone: it counts as past every bone, so a
    // skin holding one is refused like one naming too many.
    int largest = 0;
    for (const BoneInfluence& influence : m_Skin)
      for (int index : influence.boneIndex) largest = std::max(largest, index < 0 ? INT_MAX : index);
    m_MaxBoneIndex = largest;
  }
  return m_MaxBoneIndex;
}

// ---- Collision data

void Mesh::RebuildCollisionTriangles() {
  GetAllTriangles(m_CollisionTriangles);
  uint32_t count = 0;
  // The collision vertex count is one past the largest index: a largest index of 41 gives 42, and
  // no triangles give 0.
  for (uint32_t index : m_CollisionTriangles) count = std::max(count, index + 1);
  m_CollisionVertexCount = static_cast<int32_t>(count);
  MarkCollisionStale();
}

// ---- Loading

bool Mesh::CheckLoadedData(std::string& reason) const {
  const size_t indexSize = static_cast<size_t>(GetIndexSize());
  if (m_IndexBuffer.size() % indexSize != 0) {
    reason = "the index buffer is not a whole number of indices";
    return false;
  }
  const size_t n = m_Vertices.size();
  // The vertex count is clamped so the 32-bit comparison cannot wrap.
  if (!ValidateIndices(static_cast<uint32_t>(std::min<size_t>(n, 0xFFFFFFFFu)))) {
    reason = "an index refers past the last vertex";
    return false;
  }
  // Starting from the first submesh's own offset, each submesh must begin where the one before it
  // ends, at a whole index position.
  uint64_t expectedStart = m_SubMeshes.empty() ? m_IndexBuffer.size() : m_SubMeshes.front().firstByte;
  for (const SubMesh& submesh : m_SubMeshes) {
    if (submesh.firstByte % indexSize != 0 || submesh.firstByte != expectedStart) {
      reason = "a submesh does not start where the one before it ends";
      return false;
    }
    expectedStart = static_cast<uint64_t>(submesh.firstByte) + static_cast<uint64_t>(submesh.indexCount) * indexSize;
  }
  if (expectedStart != m_IndexBuffer.size()) {
    reason = "the submeshes do not end at the end of the index buffer";
    return false;
  }
  // Drawing and batching take a submesh's vertex range and triangle count
  // as stored: they must lie within the vertices and hold every index.
  for (const SubMesh& submesh : m_SubMeshes) {
    // 64-bit sums keep firstVertex + vertexCount from wrapping.
    const uint64_t end = static_cast<uint64_t>(submesh.firstVertex) + submesh.vertexCount;
    if (end > n) {
      reason = "a submesh's vertex range runs past the last vertex";
      return false;
    }
    const uint32_t first = submesh.firstByte / static_cast<uint32_t>(indexSize);
    for (uint32_t i = 0; i < submesh.indexCount; ++i) {
      const uint32_t index = ReadIndex(first + i);
      if (index < submesh.firstVertex || index >= end) {
        reason = "a submesh's indices lie outside its vertex range";
        return false;
      }
    }
    // A strip of n indices holds at most n - 2 triangles and a list n / 3: a 5-index strip allows
    // 3.
    const uint32_t most = submesh.isTriStrip ? (submesh.indexCount >= 3 ? submesh.indexCount - 2 : 0)
                                             : submesh.indexCount / 3;
    if (submesh.triangleCount > most) {
      reason = "a submesh counts more triangles than its indices hold";
      return false;
    }
  }
  const struct {
    const char* name;
    size_t size;
  } channels[] = {{"normals", m_Normals.size()}, {"tangents", m_Tangents.size()}, {"uv", m_UV.size()},
                  {"uv1", m_UV1.size()},         {"colors", m_Colors.size()},     {"skin", m_Skin.size()}};
  for (const auto& channel : channels) {
    // Each optional channel must be empty or hold exactly one element per vertex.
    if (channel.size != 0 && channel.size != n) {
      reason = std::string("the ") + channel.name + " channel does not have one element per vertex";
      return false;
    }
  }
  // Collision indices are checked against the collision vertex count, which must itself lie within
  // the vertices.
  if (m_CollisionVertexCount < 0 || static_cast<size_t>(m_CollisionVertexCount) > n) {
    reason = "the collision vertex count exceeds the vertices";
    return false;
  }
  for (uint32_t index : m_CollisionTriangles) {
    if (index >= static_cast<uint32_t>(m_CollisionVertexCount)) {
      reason = "a collision triangle refers past the collision vertices";
      return false;
    }
  }
  return true;
}

void Mesh::RefuseLoadedData(const std::string& reason) {
  // The mesh's name and the first failed check go into the log before everything is emptied.
  MESH_ERROR("Mesh '" + m_Name + "' has inconsistent data and is loaded empty: " + reason);
  EmptyAll();
}

void Mesh::EmptyAll() {
  // Unlike Clear, this also drops bind poses, bounds and skin caches, and messages no user; it
  // only sets both dirty flags.
  m_SubMeshes.assign(1, SubMesh());
  m_Use16BitIndices = 1;
  m_IndexBuffer.clear();
  m_Vertices.clear();
  m_Skin.clear();
  m_BindPose.clear();
  m_UV.clear();
  m_UV1.clear();
  m_Tangents.clear();
  m_Normals.clear();
  m_Colors.clear();
  m_CollisionTriangles.clear();
  m_CollisionVertexCount = 0;
  m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  ClearSkinCache();
  m_VerticesDirty = m_IndicesDirty = true;
}
