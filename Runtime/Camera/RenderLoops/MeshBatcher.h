#pragma once
// Collects consecutive mesh-renderer submeshes drawn with one pass so that
// the mesh code can merge runs of small meshes into one draw. A run ends
// when the pass's channel assignment changes or at Flush; one instance is
// drawn through its own renderer, more go to the installed batch routine.
// Main thread only; the instance array keeps its capacity.
#include <cstdint>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"

class BaseRenderer;
struct ChannelBindingSet;

struct BatchInstance {
  Matrix4x4f matrix;
  BaseRenderer* renderer;
  int subsetIndex;
  int transformType;
};

// Draws count >= 2 instances queued with the same channel assignment. The
// mesh code installs the real one; the default draws them one by one.
typedef void (*BatchRenderFunction)(const BatchInstance* instances, int count, const ChannelBindingSet& channels);
void SetBatchRenderFunction(BatchRenderFunction function);
BatchRenderFunction GetBatchRenderFunction();

class MeshBatcher {
 public:
  // Draws at once what cannot be merged (a non-mesh renderer, or while a
  // texture unit generates coordinates); else queues the instance.
  void Add(BaseRenderer& renderer, int subsetIndex, const ChannelBindingSet& channels, const Matrix4x4f& matrix,
           int transformType);
  void Flush();
  BatchInstance& AddInstance();
  int GetInstanceCount() const { return m_Count; }

 private:
  std::vector<BatchInstance> m_Instances;
  int m_Count = 0;
  const ChannelBindingSet* m_Channels = nullptr;
};

// The shared index buffer that merged static batches gather their indices in.
struct BatchIndexBuffer {
  enum { kCapacityBytes = 24576, kCapacityIndices = kCapacityBytes / 2 };
  uint16_t* indices = nullptr;
  int capacityBytes = 0;
  int count = 0;
};
BatchIndexBuffer& GetBatchIndexBuffer();
// Allocates the buffer on first use (kept until exit).
void EnsureIndexBuffer(BatchIndexBuffer& buffer);
