/*
 * Records where each parameter of a program variant lives. A matrix name matching a fixed-function
 * state matrix fills that matrix's slot. Any other matrix, vector or texture name becomes a
 * property id appended to its kind's list, and a running byte count grows by a fixed amount per
 * record, whatever the record's declared size.
 */
#include "External/pixwright/Library/GpuProgramParameters.h"

#include <cstring>

#include "External/pixwright/Library/FastPropertyName.h"

namespace Pixwright {
namespace {

// Slot i is the name at position i, so this order fixes each slot; for example
// "glstate_matrix_projection" fills slot 3.
const char* const kStateMatrixNames[kStateMatrixCount] = {
    "glstate_matrix_mvp",       "glstate_matrix_modelview0",           "_Object2World",
    "glstate_matrix_projection", "_World2Object",                      "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0", "glstate_matrix_texture0",   "glstate_matrix_texture1",
    "glstate_matrix_texture2",  "glstate_matrix_texture3",             "glstate_matrix_texture4",
    "glstate_matrix_texture5",  "glstate_matrix_texture6",             "glstate_matrix_texture7"};

// The value buffer's growth per parameter kind.
const int kMatrixValueBytes = 64, kVectorValueBytes = 16, kTextureValueBytes = 80;

}  // namespace

// Matching is exact and case-sensitive; the register is narrowed to 16 bits and each count to 8.
bool FindStateMatrixParam(StateMatrixSlot (&slots)[kStateMatrixCount], const char* name, int registerIndex,
                          int count1, int count2) {
  if (!name) return false;
  for (int i = 0; i < kStateMatrixCount; ++i) {
    if (std::strcmp(name, kStateMatrixNames[i]) != 0) continue;
    slots[i].registerIndex = static_cast<int16_t>(registerIndex);
    slots[i].count1 = static_cast<uint8_t>(count1);
    slots[i].count2 = static_cast<uint8_t>(count2);
    return true;
  }
  return false;
}

void GpuProgramParameters::AddMatrixParam(int registerIndex, const char* name, int count1, int count2) {
  if (FindStateMatrixParam(m_StateMatrices, name, registerIndex, count1, count2)) return;
  // count1 sits in the low byte and count2 above it: counts 4 and 4 give 0x0404.
  m_MatrixParams.push_back(Param{registerIndex, GetPropertyNameID(name), (count1 & 0xFF) | (count2 & 0xFF) << 8});
  m_ValuesSize += kMatrixValueBytes;
}

void GpuProgramParameters::AddVectorParam(int registerIndex, int size, const char* name) {
  m_VectorParams.push_back(Param{registerIndex, GetPropertyNameID(name), size});
  m_ValuesSize += kVectorValueBytes;
}

void GpuProgramParameters::AddTextureParam(int registerIndex, const char* name, int size) {
  m_TextureParams.push_back(Param{registerIndex, GetPropertyNameID(name), size});
  m_ValuesSize += kTextureValueBytes;
}

}  // namespace Pixwright
