#pragma once
// Drawing one submesh of a mesh through a vertex buffer: the path of mesh
// renderers, skinned renderers and text meshes.
#include <cstdint>

class Mesh;
class VBO;
struct ChannelBindingSet;

// Draws the submesh (an index past the last, or a negative one taken
// unsigned, means the last) through the buffer. A mesh without submeshes
// draws nothing.
void DrawVBOSubset(VBO& vbo, const Mesh& mesh, const ChannelBindingSet& channels, int submeshIndex,
                   uint32_t availableChannels);
// Finds the mesh's shared buffer for the channels the assignment reads and
// draws the submesh; nothing without a buffer (no indices, no device).
void DrawMeshSubset(const ChannelBindingSet& channels, Mesh& mesh, int submeshIndex);
