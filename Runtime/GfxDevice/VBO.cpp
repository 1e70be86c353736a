/*
 * Sizes and interleaves vertex data kept as separate channel arrays, and tracks every live VBO in
 * a doubly linked list. A channel is present when its pointer is non-null. The stride is the sum
 * of the present channels' sizes, and each vertex is written channel by channel in index order.
 */
#include "Runtime/GfxDevice/VBO.h"

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace {

constexpr int kChannelSizes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};

// Head of the list of live buffers; links are the buffers' own.
VBO* gLiveHead = nullptr;
int gLiveCount = 0;

}  // namespace

uint32_t VertexBufferData::ChannelMask() const {
  uint32_t mask = 0;
  for (int c = 0; c < kVertexChannelCount; ++c)
    if (channel[c]) mask |= 1u << c;
  return mask;
}

int GetVertexChannelSize(int channel) {
  return channel >= 0 && channel < kVertexChannelCount ? kChannelSizes[channel] : 0;
}

int GetVertexStrideForMask(uint32_t mask) {
  int stride = 0;
  for (int c = 0; c < kVertexChannelCount; ++c)
    if (mask & (1u << c)) stride += kChannelSizes[c];
  return stride;
}

size_t GetVertexDataSize(const VertexBufferData& data) {
  if (data.vertexCount <= 0) return 0;
  // e.g. channels 0 and 1 present: stride 12+12 = 24, so 100 vertices need 2400 bytes, the room
  // CopyVertexDataInterleaved needs.
  return static_cast<size_t>(data.vertexCount) * static_cast<size_t>(GetVertexStrideForMask(data.ChannelMask()));
}

int CopyVertexDataInterleaved(const VertexBufferData& data, void* destination) {
  const int stride = GetVertexStrideForMask(data.ChannelMask());
  const bool swapColors = GetGraphicsCaps().needsBGRAVertexColors;
  uint8_t* out = static_cast<uint8_t*>(destination);
  for (int v = 0; v < data.vertexCount; ++v) {
    for (int c = 0; c < kVertexChannelCount; ++c) {
      if (!data.channel[c]) continue;
      const int size = kChannelSizes[c];
      const uint8_t* source = static_cast<const uint8_t*>(data.channel[c]) + static_cast<size_t>(v) * size;
      std::memcpy(out, source, size);
      // With BGRA colours the first and third bytes of the copied colour are swapped from the
      // source; the source stays unchanged.
      if (c == kVertexChannelColor && swapColors) {
        out[0] = source[2];
        out[2] = source[0];
      }
      out += size;
    }
  }
  return stride;
}

VBO::VBO() {
  // Pushes the new buffer at the head.
  m_NextLive = gLiveHead;
  if (gLiveHead) gLiveHead->m_PrevLive = this;
  gLiveHead = this;
  ++gLiveCount;
}

VBO::~VBO() {
  // Unlinks in constant time; a buffer with no previous link is the head.
  if (m_PrevLive) m_PrevLive->m_NextLive = m_NextLive;
  else gLiveHead = m_NextLive;
  if (m_NextLive) m_NextLive->m_PrevLive = m_PrevLive;
  --gLiveCount;
}

int VBO::GetLiveCount() { return gLiveCount; }
