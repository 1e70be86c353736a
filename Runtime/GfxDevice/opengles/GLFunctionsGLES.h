/*
 * Describes OpenGL ES 1.1 entry points once, as an X-macro list. GLFunctions expands that list
 * into one function-pointer member per entry, and the source file expands it again to fill the
 * members with the real gl functions. A new call therefore needs only one new line in the list,
 * and both the struct and the real table pick it up. Each entry carries the return type, the
 * unprefixed name, the parameter list and the matching argument list, so other expansions can also
 * forward calls.
 */
#pragma once
// The one table through which the device calls OpenGL ES: every state,
// clear and draw call of the device goes through GetGLFunctions(), so a
// recording layer installed over the real functions can count and check
// them. The table starts out holding the real entry points. Draws go
// through DrawArraysGLES / DrawElementsGLES, which also count them into the
// device statistics. Main thread only.
#include "Platform/Shell/GLES.h"

// Forward declared because the header only passes the statistics by reference.
class GfxDeviceStats;

// X(return type, name without the gl prefix, parameter list, argument list)
#define KORVO_GL_FUNCTIONS(X)                                                                          \
  X(void, Enable, (GLenum cap), (cap))                                                                 \
  X(void, Disable, (GLenum cap), (cap))                                                                \
  X(void, BlendFunc, (GLenum source, GLenum destination), (source, destination))                       \
  X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))               \
  X(void, AlphaFunc, (GLenum function, GLclampf reference), (function, reference))                     \
  X(void, DepthFunc, (GLenum function), (function))                                                    \
  X(void, DepthMask, (GLboolean write), (write))                                                       \
  X(void, CullFace, (GLenum face), (face))                                                             \
  X(void, FrontFace, (GLenum mode), (mode))                                                            \
  X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                             \
  X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))          \
  X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))           \
  X(void, ClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))                  \
  X(void, ClearDepthf, (GLclampf depth), (depth))                                                      \
  X(void, ClearStencil, (GLint stencil), (stencil))                                                    \
  X(void, Clear, (GLbitfield mask), (mask))                                                            \
  X(void, MatrixMode, (GLenum mode), (mode))                                                           \
  X(void, LoadMatrixf, (const GLfloat* matrix), (matrix))                                              \
  X(void, Lightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))        \
  X(void, Lightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))                  \
  X(void, LightModelfv, (GLenum pname, const GLfloat* params), (pname, params))                        \
  X(void, LightModelf, (GLenum pname, GLfloat param), (pname, param))                                  \
  X(void, Materialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params))       \
  X(void, Materialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))                 \
  X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                         \
  X(void, Fogf, (GLenum pname, GLfloat param), (pname, param))                                         \
  X(void, Fogfv, (GLenum pname, const GLfloat* params), (pname, params))                               \
  X(void, Fogx, (GLenum pname, GLfixed param), (pname, param))                                         \
  X(void, Hint, (GLenum target, GLenum mode), (target, mode))                                          \
  X(void, ActiveTexture, (GLenum unit), (unit))                                                        \
  X(void, ClientActiveTexture, (GLenum unit), (unit))                                                  \
  X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                             \
  X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))           \
  X(GLboolean, IsTexture, (GLuint texture), (texture))                                                 \
  X(void, DeleteTextures, (GLsizei count, const GLuint* textures), (count, textures))                   \
  X(void, TexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))                 \
  X(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))               \
  X(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params))     \
  X(void, LoadIdentity, (), ())                                                                        \
  X(void, DisableClientState, (GLenum array), (array))                                                 \
  X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                 \
  X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices),               \
    (mode, count, type, indices))                                                                      \
  X(void, EnableClientState, (GLenum array), (array))                                                  \
  X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),             \
    (size, type, stride, pointer))                                                                     \
  X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),              \
    (size, type, stride, pointer))                                                                     \
  X(void, NormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer), (type, stride, pointer)) \
  X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),           \
    (size, type, stride, pointer))                                                                     \
  X(void, GenBuffers, (GLsizei n, GLuint* buffers), (n, buffers))                                      \
  X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                             \
  X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                \
  X(void, BufferData, (GLenum target, GLsizeiptr size, const GLvoid* data, GLenum usage),              \
    (target, size, data, usage))                                                                       \
  X(void, BindVertexArrayOES, (GLuint array), (array))                                                 \
  X(void, GenVertexArraysOES, (GLsizei n, GLuint* arrays), (n, arrays))                                \
  X(void, DeleteVertexArraysOES, (GLsizei n, const GLuint* arrays), (n, arrays))

// The members follow the order of the list. A copy of the table swaps every entry at once, which
// is how GetGLFunctions starts out from GetRealGLFunctions.
struct GLFunctions {
// For example, the Enable entry expands to void (GL_APIENTRYP Enable)(GLenum cap);, a pointer with
// GL's calling convention.
#define KORVO_GL_TABLE_MEMBER(type, name, params, args) type(GL_APIENTRYP name) params;
  KORVO_GL_FUNCTIONS(KORVO_GL_TABLE_MEMBER)
#undef KORVO_GL_TABLE_MEMBER
};

// The table the device calls through (never null entries).
GLFunctions& GetGLFunctions();
// The real entry points, whatever the table holds now.
const GLFunctions& GetRealGLFunctions();

// Draw through the table and count one draw call with its triangles (from
// the primitive mode and index count) and vertices into the statistics.
void DrawArraysGLES(GfxDeviceStats& stats, GLenum mode, GLint first, GLsizei count);
// Counts vertexCount as the vertices drawn, not count, since an index count says nothing about how
// many distinct vertices are referenced; triangles still come from count.
void DrawElementsGLES(GfxDeviceStats& stats, GLenum mode, GLsizei count, GLenum type, const GLvoid* indices,
                      int vertexCount);
// Triangles drawn by count vertices or indices of a primitive mode.
int TrianglesOfPrimitive(GLenum mode, int count);
