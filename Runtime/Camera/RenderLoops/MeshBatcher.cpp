/*
 * Queues consecutive mesh submeshes that share one channel binding, so that a batch routine can
 * draw them together. Add either draws at once or queues an instance, and it flushes whenever the
 * binding object changes. Flush draws one queued instance through its renderer and hands two or
 * more to the installed routine, which is DrawEachAlone by default. Queued instances are drawn
 * with whatever pass is applied at flush time, so callers must flush before applying a new pass.
 * This file also owns the shared static index buffer, which is allocated on first use.
 */
#include "Runtime/Camera/RenderLoops/MeshBatcher.h"

#include <cstring>
#include <memory>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace {

// The default routine does no merging: it sets each instance's matrix and renders it on its own.
void DrawEachAlone(const BatchInstance* instances, int count, const ChannelBindingSet& channels) {
  for (int i = 0; i < count; ++i) {
    SetupObjectMatrix(instances[i].matrix, instances[i].transformType);
    instances[i].renderer->Render(instances[i].subsetIndex, channels);
  }
}

BatchRenderFunction gBatchRender = &DrawEachAlone;

}  // namespace

// Passing null restores the default, so gBatchRender is never null.
void SetBatchRenderFunction(BatchRenderFunction function) { gBatchRender = function ? function : &DrawEachAlone; }
BatchRenderFunction GetBatchRenderFunction() { return gBatchRender; }

void MeshBatcher::Add(BaseRenderer& renderer, int subsetIndex, const ChannelBindingSet& channels,
                      const Matrix4x4f& matrix, int transformType) {
  // Bindings are compared by address, so two distinct binding objects end a run even if their
  // contents are equal.
  if (&channels != m_Channels) Flush();
  m_Channels = &channels;
  GfxDevice& device = GetGfxDevice();
  // An instance drawn at once here bypasses the queue, so instances already queued are drawn after
  // it, at the next Flush.
  if (device.IsPositionTexGenActive() || device.IsNormalTexGenActive() || renderer.m_RendererKind != kRendererMesh) {
    SetupObjectMatrix(matrix, transformType);
    renderer.Render(subsetIndex, channels);
    return;
  }
  BatchInstance& instance = AddInstance();
  instance.matrix = matrix;
  instance.renderer = &renderer;
  instance.subsetIndex = subsetIndex;
  instance.transformType = transformType;
}

BatchInstance& MeshBatcher::AddInstance() {
  // Capacity doubles from 1 (1, 2, 4, 8…) and never shrinks; slots past m_Count are reused and
  // overwritten.
  if (size_t(m_Count) == m_Instances.size()) m_Instances.resize(m_Instances.empty() ? 1 : m_Instances.size() * 2);
  BatchInstance& instance = m_Instances[size_t(m_Count++)];
  instance = BatchInstance{Matrix4x4f::identity, nullptr, 0, 0};
  return instance;
}

void MeshBatcher::Flush() {
  // With no instances this only clears the state. Clearing m_Channels means the next Add never
  // matches a stale binding.
  if (m_Count == 1) {
    const BatchInstance& one = m_Instances[0];
    SetupObjectMatrix(one.matrix, one.transformType);
    one.renderer->Render(one.subsetIndex, *m_Channels);
  } else if (m_Count > 1) {
    gBatchRender(m_Instances.data(), m_Count, *m_Channels);
  }
  m_Count = 0;
  m_Channels = nullptr;
}

BatchIndexBuffer& GetBatchIndexBuffer() {
  static BatchIndexBuffer buffer;
  return buffer;
}

// Calls after the first return at once and do not reset count. The storage holds kCapacityIndices
// = 24576 / 2 = 12288 indices and is created once for the process.
void EnsureIndexBuffer(BatchIndexBuffer& buffer) {
  if (buffer.indices) return;
  static std::unique_ptr<uint16_t[]> storage(new uint16_t[BatchIndexBuffer::kCapacityIndices]);
  buffer.indices = storage.get();
  buffer.capacityBytes = BatchIndexBuffer::kCapacityBytes;
  buffer.count = 0;
}

