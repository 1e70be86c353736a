#include "Runtime/GfxDevice/opengles/ImmediateModeGLES.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

constexpr GLsizei kStride = sizeof(::ImmediateVertex);

int ClientTextureUnits() { return std::min(GetGraphicsCaps().maxTexUnits, DeviceStateGLES::kMaxTextureUnits); }

int64_t Nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint8_t ColorByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

}  // namespace

ImmediateModeGLES::ImmediateModeGLES() : current() { QuadIndexPattern(quadIndices, kQuadIndexCount / 6); }

void GfxDevice::ImmediateBegin(ImmediatePrimitive primitive) {
  m_State->immediate.primitive = primitive;
  m_State->immediate.vertices.clear();
}

void GfxDevice::ImmediateVertex(float x, float y, float z) {
  ImmediateModeGLES& immediate = m_State->immediate;
  const size_t n = immediate.vertices.size();
  const bool boundary = immediate.primitive == kImmediateTriangles ? n % 3 == 0 : n % 4 == 0;
  if (n > ImmediateModeGLES::kFlushThreshold && boundary) {
    // A strip goes on from the last two vertices drawn. The cut falls on an
    // even vertex, so the next piece starts with a triangle of the same
    // winding as the one it replaces.
    ::ImmediateVertex joint[2];
    const bool strip = immediate.primitive == kImmediateTriangleStrip;
    if (strip) {
      joint[0] = immediate.vertices[n - 2];
      joint[1] = immediate.vertices[n - 1];
    }
    ImmediateEnd();
    ImmediateBegin(immediate.primitive);
    if (strip) immediate.vertices.insert(immediate.vertices.end(), joint, joint + 2);
  }
  immediate.current.position[0] = x;
  immediate.current.position[1] = y;
  immediate.current.position[2] = z;
  immediate.vertices.push_back(immediate.current);
}

void GfxDevice::ImmediateTexCoordAll(float s, float t) {
  for (float* uv : m_State->immediate.current.texCoords) {
    uv[0] = s;
    uv[1] = t;
  }
}

void GfxDevice::ImmediateTexCoord(int unit, float s, float t) {
  if (unit < 0 || unit > 7) {
    ErrorString("Invalid unit for texcoord");
    return;
  }
  m_State->immediate.current.texCoords[unit][0] = s;
  m_State->immediate.current.texCoords[unit][1] = t;
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a) {
  uint8_t* color = m_State->immediate.current.color;
  color[0] = ColorByte(r);
  color[1] = ColorByte(g);
  color[2] = ColorByte(b);
  color[3] = ColorByte(a);
}

void GfxDevice::ImmediateEnd() {
  ImmediateModeGLES& immediate = m_State->immediate;
  const int n = static_cast<int>(immediate.vertices.size());
  if (n == 0) return;
  const GLFunctions& gl = GetGLFunctions();
  const char* base = reinterpret_cast<const char*>(immediate.vertices.data());
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.EnableClientState(GL_VERTEX_ARRAY);
  gl.VertexPointer(3, GL_FLOAT, kStride, base + offsetof(::ImmediateVertex, position));
  gl.EnableClientState(GL_NORMAL_ARRAY);
  gl.NormalPointer(GL_FLOAT, kStride, base + offsetof(::ImmediateVertex, normal));
  gl.EnableClientState(GL_COLOR_ARRAY);
  gl.ColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(::ImmediateVertex, color));
  const int units = ClientTextureUnits();
  for (int unit = 0; unit < units; ++unit) {
    gl.ClientActiveTexture(GL_TEXTURE0 + unit);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.TexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(::ImmediateVertex, texCoords) + 8 * unit);
  }
  // As for buffered draws: the units' matrices, with texture-coordinate
  // generation, so an immediate quad samples what a vertex buffer's does.
  ApplyTextureMatrices();

  int primitives = -1;
  const int64_t start = Nanoseconds();
  switch (immediate.primitive) {
    case kImmediateTriangles:
      gl.DrawArrays(GL_TRIANGLES, 0, n);
      primitives = n / 3;
      break;
    case kImmediateTriangleStrip:
      gl.DrawArrays(GL_TRIANGLE_STRIP, 0, n);
      primitives = n > 2 ? n - 2 : 0;
      break;
    case kImmediateQuads:
      // Whole quads only; a trailing partial quad is neither drawn nor counted.
      gl.DrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, immediate.quadIndices);
      primitives = (n / 4) * 2;
      break;
    case kImmediateLines:
      gl.DrawArrays(GL_LINES, 0, n);
      primitives = n / 2;
      break;
  }
  // The time inside the draw, as the vertex buffers' draws count theirs.
  if (primitives >= 0) m_Stats.AddDrawCall(primitives, n, Nanoseconds() - start, -1);
  // Through the vertex buffers' own record of the enabled arrays: their next
  // draw enables only what that record says is off.
  DisableAllClientArrays();
  GetGLFunctions().ClientActiveTexture(GL_TEXTURE0);
  immediate.vertices.clear();
}
