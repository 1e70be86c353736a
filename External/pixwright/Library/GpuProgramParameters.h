#pragma once
// The parameter records of one GPU program variant: which registers take a
// fixed-function state matrix, and which take a matrix, a vector or a
// texture property (by property id), with the size of the value buffer the
// bound values fill. No pass runs a program on this device; the records are
// built while a pass's variants are made, as the shader library keeps them.
#include <cstdint>
#include <vector>

namespace Pixwright {

// The fixed-function matrices a program may bind, by slot.
enum { kStateMatrixCount = 15 };

struct StateMatrixSlot {
  int16_t registerIndex = 0;
  uint8_t count1 = 0, count2 = 0;
  bool operator==(const StateMatrixSlot& o) const {
    return registerIndex == o.registerIndex && count1 == o.count1 && count2 == o.count2;
  }
};

// When name is one of the state-matrix names ("glstate_matrix_mvp", ...,
// "glstate_matrix_texture7"), fills its slot and answers true; otherwise
// the slots stay as they are.
bool FindStateMatrixParam(StateMatrixSlot (&slots)[kStateMatrixCount], const char* name, int registerIndex,
                          int count1, int count2);

class GpuProgramParameters {
 public:
  struct Param {
    int registerIndex;
    int32_t propertyID;
    int size;  // matrix: count1 | count2 << 8; vector: components; texture: dimension
  };

  // A state-matrix name fills its slot; any other becomes a matrix
  // parameter of the name's property id (the buffer grows by 64 bytes).
  void AddMatrixParam(int registerIndex, const char* name, int count1, int count2);
  // A vector parameter of the name's property id (16 bytes more).
  void AddVectorParam(int registerIndex, int size, const char* name);
  // A texture parameter of the name's property id (80 bytes more).
  void AddTextureParam(int registerIndex, const char* name, int size);

  const StateMatrixSlot (&GetStateMatrices() const)[kStateMatrixCount] { return m_StateMatrices; }
  const std::vector<Param>& GetMatrixParams() const { return m_MatrixParams; }
  const std::vector<Param>& GetVectorParams() const { return m_VectorParams; }
  const std::vector<Param>& GetTextureParams() const { return m_TextureParams; }
  int GetValuesSize() const { return m_ValuesSize; }

 private:
  StateMatrixSlot m_StateMatrices[kStateMatrixCount];
  std::vector<Param> m_MatrixParams, m_VectorParams, m_TextureParams;
  int m_ValuesSize = 0;
};

}  // namespace Pixwright
