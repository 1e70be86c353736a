#pragma once
// A mesh drawn at once, outside the render loop, with the channels of a
// pass that is already applied: scripts' immediate mesh drawing.
class Matrix4x4f;
class Mesh;
struct ChannelBindingSet;

// From the current camera's view (the view already set without one), at
// matrix; submeshIndex -1 draws every submesh in order. The device's view
// and world matrices are as before afterwards.
void DrawMeshNow(const ChannelBindingSet& channels, Mesh& mesh, const Matrix4x4f& matrix, int submeshIndex);
