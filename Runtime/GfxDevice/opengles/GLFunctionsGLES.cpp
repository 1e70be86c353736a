/*
 * Builds the GL call table from the real entry points and keeps one writable copy of it that every
 * device call goes through. It also maps a primitive mode and count to a triangle count for the
 * draw statistics.
 */
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"

#include "Runtime/GfxDevice/GfxDeviceStats.h"

namespace {

GLFunctions MakeRealFunctions() {
  GLFunctions functions;
// Each list entry stores the address of the gl-prefixed function in the member of the same name.
#define KORVO_GL_TABLE_REAL(type, name, params, args) functions.name = &gl##name;
  KORVO_GL_FUNCTIONS(KORVO_GL_TABLE_REAL)
  KORVO_GL_TEXTURE_FUNCTIONS(KORVO_GL_TABLE_REAL)
#undef KORVO_GL_TABLE_REAL
  return functions;
}

}  // namespace

const GLFunctions& GetRealGLFunctions() {
  static const GLFunctions real = MakeRealFunctions();
  return real;
}

GLFunctions& GetGLFunctions() {
  // Copied from the real table on first use. Writing a member redirects that call for every later
  // caller until it is written back.
  static GLFunctions current = GetRealGLFunctions();
  return current;
}

// Examples: 7 GL_TRIANGLES indices give 2 (integer division), a strip or fan of 5 gives 3, and
// points or lines give 0.
int TrianglesOfPrimitive(GLenum mode, int count) {
  switch (mode) {
    case GL_TRIANGLES:
      return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
      return count > 2 ? count - 2 : 0;
    default:
      return 0;
  }
}

void DrawArraysGLES(GfxDeviceStats& stats, GLenum mode, GLint first, GLsizei count) {
  GetGLFunctions().DrawArrays(mode, first, count);
  stats.AddDrawCall(TrianglesOfPrimitive(mode, count), count, 0, 0);
}

void DrawElementsGLES(GfxDeviceStats& stats, GLenum mode, GLsizei count, GLenum type, const GLvoid* indices,
                      int vertexCount) {
  GetGLFunctions().DrawElements(mode, count, type, indices);
  stats.AddDrawCall(TrianglesOfPrimitive(mode, count), vertexCount, 0, 0);
}
