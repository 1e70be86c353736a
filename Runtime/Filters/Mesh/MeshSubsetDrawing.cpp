/*
 * Draws one submesh through a vertex buffer: DrawMeshSubset fetches the mesh's shared buffer for
 * the channels read, then DrawVBOSubset clamps the submesh index and hands that submesh's index
 * and vertex ranges to the buffer.
 */
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"

#include <algorithm>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/Filters/Mesh/LodMesh.h"

void DrawVBOSubset(VBO& vbo, const Mesh& mesh, const ChannelBindingSet& channels, int submeshIndex,
                   uint32_t availableChannels) {
  const uint32_t count = mesh.GetSubMeshCount();
  if (count == 0) return;
  // With 3 submeshes, index 7 or -1 (huge once unsigned) both give 2.
  const uint32_t index = std::min(static_cast<uint32_t>(submeshIndex), count - 1);
  const SubMesh& submesh = mesh.GetSubMesh(index);
  vbo.DrawVBO(channels, submesh.firstByte, submesh.indexCount, submesh.isTriStrip != 0, submesh.triangleCount,
              submesh.firstVertex, submesh.vertexCount, availableChannels);
}

void DrawMeshSubset(const ChannelBindingSet& channels, Mesh& mesh, int submeshIndex) {
  uint32_t missing = 0;
  VBO* vbo = mesh.GetSharedVBO(channels.sourceMask, missing);
  if (!vbo) return;
  DrawVBOSubset(*vbo, mesh, channels, submeshIndex, ~missing & kVertexMaskAll);
}
