#pragma once
// The compact stored form of a mesh: values quantised to a few bits each and
// packed end to end into bit vectors. A float vector keeps the range and the
// start its values were quantised against; an integer vector packs every
// value with the width of the largest.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTraitsBase.h"

class Mesh;
struct Quaternionf;

// Bits of data one vector needs: ceil(items x width / 8), without overflow.
uint64_t PackedBitVectorBytes(uint64_t items, uint32_t width);
// The least width that holds every value up to largest (0 for 0).
uint32_t BitsToHold(uint32_t largest);

// How a float vector's quantised items are computed: in double precision
// (meshes) or in single precision throughout (animation clip slopes).
enum class PackedFloatPrecision { kDouble, kSingle };

struct PackedFloatVector {
  DECLARE_SERIALIZE_RECORD(PackedBitVector)

  uint32_t m_NumItems = 0;
  float m_Range = 0;
  float m_Start = 0;
  std::vector<uint8_t> m_Data;
  uint8_t m_BitSize = 0;

  // width: bits per value; adjust adds the bits the range needs beyond 1.
  void PackFloats(const float* values, uint32_t count, int width, bool adjust,
                  PackedFloatPrecision precision = PackedFloatPrecision::kDouble);
  // count values from item first (the caller checked the range).
  void UnpackFloats(float* out, uint32_t first, uint32_t count) const;
  void UnpackFloats(float* out) const { UnpackFloats(out, 0, m_NumItems); }
  // Whether the data holds exactly what the count and width need.
  bool IsConsistent() const;
};

template <class TransferFunction>
void PackedFloatVector::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_NumItems, "m_NumItems");
  transfer.Transfer(m_Range, "m_Range");
  transfer.Transfer(m_Start, "m_Start");
  transfer.Transfer(m_Data, "m_Data");
  transfer.Transfer(m_BitSize, "m_BitSize");
  transfer.Align();
}

struct PackedIntVector {
  DECLARE_SERIALIZE_RECORD(PackedBitVector)

  uint32_t m_NumItems = 0;
  std::vector<uint8_t> m_Data;
  uint8_t m_BitSize = 0;

  void PackInts(const uint32_t* values, uint32_t count);
  void PackInts(const uint16_t* values, uint32_t count);
  void UnpackInts(uint32_t* out) const;
  void UnpackInts(uint16_t* out) const;
  uint32_t Get(uint32_t item) const;
  bool IsConsistent() const;
};

template <class TransferFunction>
void PackedIntVector::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_NumItems, "m_NumItems");
  transfer.Transfer(m_Data, "m_Data");
  transfer.Transfer(m_BitSize, "m_BitSize");
  transfer.Align();
}

// The rotation form: 32 bits per unit quaternion (a 3-bit header naming the
// largest component and its sign, then the other three in 9 or 10 bits).
struct PackedQuatVector {
  DECLARE_SERIALIZE_RECORD(PackedBitVector)

  uint32_t m_NumItems = 0;
  std::vector<uint8_t> m_Data;

  void PackQuats(const Quaternionf* values, uint32_t count);
  // m_NumItems quaternions (the caller checked IsConsistent). The largest
  // component is rebuilt as sqrt(max(0, 1 - sum of the others' squares)).
  void UnpackQuats(Quaternionf* out) const;
  bool IsConsistent() const;
};

template <class TransferFunction>
void PackedQuatVector::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_NumItems, "m_NumItems");
  transfer.Transfer(m_Data, "m_Data");
}

struct CompressedMesh {
  DECLARE_SERIALIZE_RECORD(CompressedMesh)

  PackedFloatVector m_Vertices;
  PackedFloatVector m_UV;
  PackedFloatVector m_BindPoses;
  PackedFloatVector m_Normals;
  PackedFloatVector m_Tangents;
  PackedIntVector m_Weights;
  PackedIntVector m_NormalSigns;
  PackedIntVector m_TangentSigns;
  PackedIntVector m_BoneIndices;
  PackedIntVector m_Triangles;
};

template <class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_Vertices, "m_Vertices");
  transfer.Transfer(m_UV, "m_UV");
  transfer.Transfer(m_BindPoses, "m_BindPoses");
  transfer.Transfer(m_Normals, "m_Normals");
  transfer.Transfer(m_Tangents, "m_Tangents");
  transfer.Transfer(m_Weights, "m_Weights");
  transfer.Transfer(m_NormalSigns, "m_NormalSigns");
  transfer.Transfer(m_TangentSigns, "m_TangentSigns");
  transfer.Transfer(m_BoneIndices, "m_BoneIndices");
  transfer.Transfer(m_Triangles, "m_Triangles");
}

// Fills compressed (empty) from the mesh at the level (1-3 full widths, any
// other non-zero level width 0 for positions, texture coordinates, normals
// and tangents).
void CompressMesh(CompressedMesh& compressed, const Mesh& mesh, int level);
// Replaces the mesh's indices, positions, texture coordinates, normals,
// tangents, skin and (when stored) bind poses by the decoded ones. False,
// with the reason and the mesh unchanged, when the vectors do not fit
// together (counts, widths and data lengths are checked before decoding).
bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh, std::string& error);
