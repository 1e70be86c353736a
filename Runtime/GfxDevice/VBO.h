#pragma once
// Vertex buffers: the description a mesh hands over for upload, the
// interleaving of separate channel arrays into one vertex layout, and the two
// buffer kinds the device offers: a VBO per mesh (static, or kept in client
// memory for skinned meshes) and the device's one dynamic buffer that
// per-frame geometry is written into chunk by chunk. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/VertexChannels.h"

// Channel bits of a channel mask: 1 << VertexChannel.
enum VertexChannelMask : uint32_t {
  kVertexMaskPosition = 1u << kVertexChannelPosition,
  kVertexMaskNormal = 1u << kVertexChannelNormal,
  kVertexMaskColor = 1u << kVertexChannelColor,
  kVertexMaskTexCoord0 = 1u << kVertexChannelTexCoord0,
  kVertexMaskTexCoord1 = 1u << kVertexChannelTexCoord1,
  kVertexMaskTangent = 1u << kVertexChannelTangent,
  kVertexMaskAll = 0x3F,
};

// What a mesh hands to its vertex buffer: one tightly packed array per
// present channel (null for an absent one), the indices with their element
// size (2 or 4), a format word per channel (not read by this device) and the
// two counts.
struct VertexBufferData {
  void* channel[kVertexChannelCount] = {};
  void* indices = nullptr;
  int indexSize = 2;
  int channelFormat[kVertexChannelCount] = {};
  int vertexCount = 0;
  int indexCount = 0;

  uint32_t ChannelMask() const;
};
typedef VertexBufferData VertexData;

// Channel pointers of an interleaved layout.
struct VertexStreams {
  void* channel[kVertexChannelCount] = {};
};

// Bytes of one element of the channel in the interleaved layout.
int GetVertexChannelSize(int channel);
// Sum of the sizes of the channels in mask (the stride of such vertices).
int GetVertexStrideForMask(uint32_t mask);
// vertex count x the stride of the present channels.
size_t GetVertexDataSize(const VertexBufferData& data);
// Writes every vertex's present channels in channel order, packed, to
// destination (GetVertexDataSize bytes); returns the stride.
int CopyVertexDataInterleaved(const VertexBufferData& data, void* destination);

enum VBOUsage { kVBOUsageStatic = 0, kVBOUsageClientMemory = 1 };

class VBO {
 public:
  VBO();
  virtual ~VBO();
  VBO(const VBO&) = delete;
  VBO& operator=(const VBO&) = delete;

  // Copies the supplied channels interleaved into the buffer's own memory
  // (the source may change afterwards).
  virtual void UpdateVertexData(const VertexBufferData& data) = 0;
  // Keeps the index pointer, size and count: the indices are drawn from the
  // caller's memory, which must stay valid until the next call.
  virtual void UpdateIndexData(const VertexBufferData& data) = 0;
  // Draws indexCount indices from firstIndexByte of the kept indices.
  // Channels the assignment reads that the buffer lacks, or that
  // availableChannels leaves out, are not enabled.
  virtual void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount, bool isStrip,
                       uint32_t triangleCount, uint32_t firstVertex, uint32_t vertexCount,
                       uint32_t availableChannels) = 0;
  virtual void DrawCustomIndexed(const VertexChannelBindings& channels, const void* indices, uint32_t indexCount,
                                 bool isStrip, uint32_t triangleCount, uint32_t vertexCount) = 0;
  virtual void UnloadSourceVertices() {}
  virtual void RecreateVertexBuffer() {}
  // Channel pointers into the buffer's client copy for writing; the writes
  // reach the device at UnmapVertexStreams.
  virtual bool MapVertexStreams(VertexStreams& out, uint32_t channelMask) = 0;
  virtual void UnmapVertexStreams() = 0;
  // True when the device copy is gone and an upload is needed.
  virtual bool IsVertexBufferLost() const = 0;
  bool IsVertexDataLost() const { return IsVertexBufferLost(); }
  virtual bool IsMapped() const { return m_IsMapped; }
  // Channel pointers for reading; returns the stride.
  virtual int MapVertexStreamsForRead(VertexStreams& out) = 0;
  virtual bool GetVertexStreams(VertexBufferData& out) = 0;
  virtual void UnmapIndices() = 0;
  virtual size_t GetVertexDataSize() const = 0;

  int GetStride() const { return m_Stride; }
  void SetUsage(int usage) { m_Usage = usage; }
  int GetUsage() const { return m_Usage; }
  void SetDynamic(bool dynamic) { m_IsDynamic = dynamic; }
  bool IsDynamic() const { return m_IsDynamic; }

  // The number of live vertex buffers (each joins the global list when made).
  static int GetLiveCount();

 protected:
  int m_Stride = 0;
  bool m_IsMapped = false;
  bool m_IsDynamic = false;
  int m_Usage = kVBOUsageStatic;

 private:
  VBO* m_PrevLive = nullptr;
  VBO* m_NextLive = nullptr;
};

// 0 indexed triangles, 1 triangle strip, 2 quads (four vertices each), 3
// indexed triangle strip; only 0 and 3 take indices.
enum DynamicPrimitiveType {
  kPrimitiveTriangles = 0,
  kPrimitiveTriangleStripDeprecated = 1,
  kPrimitiveQuads = 2,
  kPrimitiveIndexedTriangleStrip = 3,
};

class DynamicVBO {
 public:
  virtual ~DynamicVBO() = default;
  // Reserves room for maxVertices interleaved vertices of the mask and, for
  // the indexed types, maxIndices 16-bit indices. False when the memory
  // cannot be grown (or the chunk cannot be drawn): the caller skips drawing.
  virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicPrimitiveType type,
                        void** outVertices, void** outIndices) = 0;
  virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
  // Draws the last released chunk; may be repeated.
  virtual void DrawChunk(const VertexChannelBindings& channels, int triangles) = 0;

  uint32_t GetChannelMask() const { return m_LastChunkChannels; }
  int GetStride() const { return m_LastChunkStride; }
  uint32_t GetVertexCount() const { return m_LastChunkVertices; }
  uint32_t GetIndexCount() const { return m_LastChunkIndices; }

 protected:
  uint32_t m_LastChunkChannels = 0;
  int m_LastChunkStride = 0;
  uint32_t m_LastChunkVertices = 0;
  uint32_t m_LastChunkIndices = 0;
  bool m_LendsChunk = false;
};
