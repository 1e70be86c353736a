#pragma once
// Combining the submeshes of several meshes, each placed by its own matrix,
// into one mesh with 16-bit indices: the tool behind merging many small
// objects into one renderer and, with merged submeshes, one draw.
#include <vector>

#include "Runtime/Math/Matrix4x4.h"

class Mesh;

struct CombineInstance {
  Mesh* mesh = nullptr;  // none: the instance is skipped
  int subMeshIndex = 0;
  Matrix4x4f transform = Matrix4x4f::identity;
};

// Replaces the whole content of output. Refused with a report, leaving the
// output unchanged: an input that is the output, a submesh index out of
// range, an input with 32-bit indices, or more than 65535 vertices in all
// (the output's 16-bit indices could not reach them).
void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& output, bool mergeSubMeshes,
                   bool useMatrices);
