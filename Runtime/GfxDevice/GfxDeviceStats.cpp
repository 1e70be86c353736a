/*
 * Accumulates per-frame drawing counters and a frame timing total, and estimates screen memory
 * from size, bytes per pixel and samples. The Add calls grow the counters between ResetFrame
 * calls, and ResetFrame leaves the screen, present and render-texture figures untouched.
 * SetTiming(false) measures from the last SetTiming(true).
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <chrono>

namespace {

double SecondsNow() {
  using Clock = std::chrono::steady_clock;
  // Seconds on the monotonic clock since its epoch; only the difference between two calls is used.
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

// Starts from a 64 x 64 screen with 4 bytes for back, front and depth and no multisampling:
// 64*64*(4+(4+4)*1) = 49152 bytes.
GfxDeviceStats::GfxDeviceStats() { SetScreenParams(64, 64, 4, 4, 4, 0); }

void GfxDeviceStats::AddDrawCall(int triangles, int vertices, int64_t ticks, int batched) {
  ++m_Draw.calls;
  m_Draw.triangles += triangles;
  m_Draw.vertices += vertices;
  m_Draw.drawTicks += ticks;
  m_Draw.batchedTriangles += batched > 0 ? batched : triangles;
}

void GfxDeviceStats::AddBatch(int objects, int primitives, int vertices, int64_t ticks) {
  ++m_Draw.batches;
  m_Draw.batchedObjects += objects;
  m_Draw.batchedPrimitives += primitives;
  m_Draw.batchedVertices += vertices;
  m_Draw.batchTicks += ticks;
}

void GfxDeviceStats::AddTextureBind(bool redundant) {
  ++m_Draw.textureBinds;
  if (redundant) ++m_Draw.redundantTextureBinds;
}

void GfxDeviceStats::ResetFrame() {
  m_Draw = DrawStats();
  m_AccumulatedSeconds = 0;
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                                     int depthBytesPerPixel, int samples) {
  m_Screen.width = width;
  m_Screen.height = height;
  m_Screen.samples = samples;
  const int64_t counted = samples <= 0 ? 1 : samples;
  m_Screen.memory = static_cast<int64_t>(width) * height *
                    (frontBytesPerPixel + (backBytesPerPixel + depthBytesPerPixel) * counted);
}

void GfxDeviceStats::SetTiming(bool start) {
  if (start)
    m_TimingStart = SecondsNow();
  else
    m_AccumulatedSeconds += static_cast<float>(SecondsNow() - m_TimingStart);
}
