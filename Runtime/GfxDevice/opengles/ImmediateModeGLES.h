#pragma once
// The device's immediate-mode state: vertices collected in client memory
// with the current colour and texture coordinates, drawn with client arrays
// when the primitive ends (or early, when the batch grows long).
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The interleaved layout handed to GL (stride 92).
struct ImmediateVertex {
  float position[3];
  float normal[3];
  uint8_t color[4];  // red, green, blue, alpha
  float texCoords[8][2];
};
static_assert(sizeof(ImmediateVertex) == 92, "immediate vertices are 92 bytes");

struct ImmediateModeGLES {
  // Quads are drawn as triangles through one index pattern for 256 quads.
  static constexpr int kQuadIndexCount = 1536;
  // Batches are flushed once they hold more than this many vertices.
  static constexpr int kFlushThreshold = 251;

  ImmediateModeGLES();

  std::vector<ImmediateVertex> vertices;  // keeps its capacity
  ImmediateVertex current;                // what the next vertex takes
  ImmediatePrimitive primitive = kImmediateTriangles;
  uint16_t quadIndices[kQuadIndexCount];
};
