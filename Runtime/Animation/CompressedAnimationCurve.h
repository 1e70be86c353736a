#pragma once
// The compressed stored form of a rotation curve: key times as hundredths of
// a second (differences, integer form), values as 32-bit packed unit
// quaternions, slopes as 6-bit floats (4 per key, or 8 when any key's in- and
// out-slope differ).
#include <string>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"

struct QuaternionCurve;

struct CompressedAnimationCurve {
  DECLARE_SERIALIZE_RECORD(CompressedAnimationCurve)

  std::string m_Path;
  PackedIntVector m_Times;
  PackedQuatVector m_Values;
  PackedFloatVector m_Slopes;
  int m_PreInfinity = 0;
  int m_PostInfinity = 0;

  // Whether the curve's slopes pack into a finite range (an infinite step
  // slope would make every slope unpack as 0/0).
  static bool CanCompress(const QuaternionCurve& curve);
  void CompressRotationCurve(const QuaternionCurve& curve);
  // False (curve untouched, reason set) when the record does not hold what
  // its counts and widths say: times and values of one count n, 4n or 8n
  // slopes, each data vector exactly its items' bits, widths of at most 32,
  // a finite slope range and start.
  bool DecompressRotationCurve(QuaternionCurve& curve, std::string& reason) const;
};

template <class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_Path, "m_Path");
  transfer.Transfer(m_Times, "m_Times");
  transfer.Transfer(m_Values, "m_Values");
  transfer.Transfer(m_Slopes, "m_Slopes");
  transfer.Transfer(m_PreInfinity, "m_PreInfinity");
  transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}
