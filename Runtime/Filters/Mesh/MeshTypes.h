#pragma once
// The records nested in a mesh: a submesh's range of the shared index
// buffer and one vertex's four bone influences.
#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

struct SubMesh {
  DECLARE_SERIALIZE_RECORD(SubMesh)

  uint32_t firstByte = 0;   // byte offset of the first index in the index buffer
  uint32_t indexCount = 0;
  int32_t isTriStrip = 0;   // non-zero: one triangle strip (the setter stores 2)
  uint32_t triangleCount = 0;
  uint32_t firstVertex = 0;  // smallest index used
  uint32_t vertexCount = 0;  // largest - smallest + 1; 0 without indices
  AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};

template <class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer) {
  transfer.Transfer(firstByte, "firstByte");
  transfer.Transfer(indexCount, "indexCount");
  transfer.Transfer(isTriStrip, "isTriStrip");
  transfer.Transfer(triangleCount, "triangleCount");
  transfer.Transfer(firstVertex, "firstVertex");
  transfer.Transfer(vertexCount, "vertexCount");
  transfer.Transfer(localAABB, "localAABB");
}

struct BoneInfluence {
  DECLARE_SERIALIZE_RECORD(BoneInfluence)

  float weight[4] = {0, 0, 0, 0};
  int32_t boneIndex[4] = {0, 0, 0, 0};
};

template <class TransferFunction>
void BoneInfluence::Transfer(TransferFunction& transfer) {
  transfer.Transfer(weight[0], "weight[0]");
  transfer.Transfer(weight[1], "weight[1]");
  transfer.Transfer(weight[2], "weight[2]");
  transfer.Transfer(weight[3], "weight[3]");
  transfer.Transfer(boneIndex[0], "boneIndex[0]");
  transfer.Transfer(boneIndex[1], "boneIndex[1]");
  transfer.Transfer(boneIndex[2], "boneIndex[2]");
  transfer.Transfer(boneIndex[3], "boneIndex[3]");
}

// The two-bone skin cache entry: both weights normalised by their sum, then
// the two bone indices.
struct BoneInfluence2 {
  float weight[2];
  int32_t boneIndex[2];
};
