/*
 * Records the GL calls made through the engine's GLES function table during a test. The
 * constructor replaces table entries with wrappers that append a GLCall (the name and its
 * arguments flattened to doubles) to the live recorder's list, then call the real function. The
 * destructor copies the real table back. Texture uploads also keep their pixel bytes, and
 * LoadMatrixf keeps all sixteen floats. Count, Named, Has and Describe read the list afterwards.
 */
#include "Tests/GLSupport/GLCallRecorder.h"

#include <sstream>

#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"

namespace {

// These hold the live recorder and its call list; the wrappers read gSink on every call and record
// nothing while it is null.
GLCallRecorder* gCurrent = nullptr;
std::vector<GLCall>* gSink = nullptr;

void Add(std::vector<double>&) {}

// Every overload is declared before any is defined, because each recursive Add(out, rest...) can
// only pick overloads declared above it.
template <class T, class... Rest>
void Add(std::vector<double>& out, T value, Rest... rest);

// Name arrays (generated or deleted buffers and vertex arrays) record no value.
template <class... Rest>
void Add(std::vector<double>& out, GLuint*, Rest... rest);
template <class... Rest>
void Add(std::vector<double>& out, const GLuint*, Rest... rest);

// A float array records its first four values, or four zeros when it is null: {1, 2, 3, 4, 5}
// records 1, 2, 3, 4.
template <class... Rest>
void Add(std::vector<double>& out, const GLfloat* values, Rest... rest) {
  // Matrices are the only 16-float arrays the device sends; they are
  // recorded by LoadMatrixf itself.
  for (int i = 0; i < 4; ++i) out.push_back(values ? values[i] : 0.0);
  Add(out, rest...);
}

// Texture names: the first one.
template <class... Rest>
void Add(std::vector<double>& out, const GLuint* names, Rest... rest) {
  out.push_back(names ? names[0] : 0.0);
  Add(out, rest...);
}

template <class... Rest>
void Add(std::vector<double>& out, const GLvoid*, Rest... rest) {
  Add(out, rest...);
}

template <class... Rest>
void Add(std::vector<double>& out, GLuint*, Rest... rest) {
  Add(out, rest...);
}

template <class... Rest>
void Add(std::vector<double>& out, GLvoid*, Rest... rest) {
  Add(out, rest...);
}

// Any other argument (enum, integer, float, boolean) becomes one double; the pointer overloads are
// more specialised, so pointers never reach this cast.
template <class T, class... Rest>
void Add(std::vector<double>& out, T value, Rest... rest) {
  out.push_back(static_cast<double>(value));
  Add(out, rest...);
}

template <class... Args>
void Record(const char* name, Args... args) {
  if (!gSink) return;
  GLCall call;
  call.name = name;
  Add(call.args, args...);
  gSink->push_back(std::move(call));
}

// For each table entry this defines a wrapper with the same signature that records the call and
// returns the real function's result; the argument list (x, y) expands to Record("Name", x, y),
// and () to Record("Name").
#define KORVO_GL_RECORD(type, name, params, args) \
  type GL_APIENTRY Record##name params {          \
    Record(#name KORVO_UNPACK args);              \
    return GetRealGLFunctions().name args;        \
  }
// A leading comma before the arguments, none for a call without any.
#define KORVO_UNPACK(...) __VA_OPT__(, ) __VA_ARGS__

// glLoadMatrixf records the whole matrix.
void GL_APIENTRY RecordLoadMatrixfWhole(const GLfloat* matrix) {
  if (gSink) {
    GLCall call;
    call.name = "LoadMatrixf";
    for (int i = 0; i < 16; ++i) call.args.push_back(matrix[i]);
    gSink->push_back(std::move(call));
  }
  GetRealGLFunctions().LoadMatrixf(matrix);
}

KORVO_GL_FUNCTIONS(KORVO_GL_RECORD)
KORVO_GL_TEXTURE_FUNCTIONS(KORVO_GL_RECORD)

// Bytes of a tightly packed w x h rectangle (unpack alignment 1).
size_t PixelBytes(GLsizei width, GLsizei height, GLenum format, GLenum type) {
  // Packed 16-bit types take 2 bytes whatever the format; otherwise the format decides, and
  // unlisted formats take 4. For example, 4 x 2 GL_RGB bytes give 24, and 4 x 2
  // GL_UNSIGNED_SHORT_5_6_5 give 16.
  size_t perPixel = 4;
  if (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_5_5_5_1)
    perPixel = 2;
  else if (format == GL_ALPHA || format == GL_LUMINANCE)
    perPixel = 1;
  else if (format == GL_RGB)
    perPixel = 3;
  else if (format == GL_LUMINANCE_ALPHA)
    perPixel = 2;
  return static_cast<size_t>(width) * height * perPixel;
}

void KeepData(const void* pixels, size_t bytes) {
  // The bytes attach to the call just appended, so this must run after Record; nothing is kept
  // without a recorder or for null pixels.
  if (!gSink || gSink->empty() || !pixels) return;
  const unsigned char* p = static_cast<const unsigned char*>(pixels);
  gSink->back().data.assign(p, p + bytes);
}

void GL_APIENTRY RecordTexImage2DWithData(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                          GLsizei height, GLint border, GLenum format, GLenum type,
                                          const GLvoid* pixels) {
  Record("TexImage2D", target, level, internalFormat, width, height, border, format, type);
  KeepData(pixels, PixelBytes(width, height, format, type));
  GetRealGLFunctions().TexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void GL_APIENTRY RecordCompressedTexImage2DWithData(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                                    GLsizei height, GLint border, GLsizei imageSize,
                                                    const GLvoid* data) {
  Record("CompressedTexImage2D", target, level, internalFormat, width, height, border, imageSize);
  KeepData(data, static_cast<size_t>(imageSize));
  GetRealGLFunctions().CompressedTexImage2D(target, level, internalFormat, width, height, border, imageSize, data);
}

void GL_APIENTRY RecordTexSubImage2DWithData(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                             GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
  Record("TexSubImage2D", target, level, x, y, width, height, format, type);
  KeepData(pixels, PixelBytes(width, height, format, type));
  GetRealGLFunctions().TexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

}  // namespace

GLCallRecorder::GLCallRecorder() {
  gCurrent = this;
  gSink = &m_Calls;
  GLFunctions& table = GetGLFunctions();
#define KORVO_GL_INSTALL(type, name, params, args) table.name = &Record##name;
  // The generic wrappers go in first; the four assignments after them replace those entries with
  // wrappers that record more than Add keeps.
  KORVO_GL_FUNCTIONS(KORVO_GL_INSTALL)
  KORVO_GL_TEXTURE_FUNCTIONS(KORVO_GL_INSTALL)
#undef KORVO_GL_INSTALL
  table.LoadMatrixf = &RecordLoadMatrixfWhole;
  table.TexImage2D = &RecordTexImage2DWithData;
  table.CompressedTexImage2D = &RecordCompressedTexImage2DWithData;
  table.TexSubImage2D = &RecordTexSubImage2DWithData;
}

GLCallRecorder::~GLCallRecorder() {
  GetGLFunctions() = GetRealGLFunctions();
  gSink = nullptr;
  gCurrent = nullptr;
}

GLCallRecorder* GLCallRecorder::Current() { return gCurrent; }

int GLCallRecorder::Count(const std::string& name) const {
  // An empty name counts every call.
  if (name.empty()) return static_cast<int>(m_Calls.size());
  int count = 0;
  for (const GLCall& call : m_Calls) count += call.name == name;
  return count;
}

std::vector<GLCall> GLCallRecorder::Named(const std::string& name) const {
  std::vector<GLCall> named;
  for (const GLCall& call : m_Calls)
    if (call.name == name) named.push_back(call);
  return named;
}

// Finds a call of that name whose arguments start with leadingArgs; an empty list matches any such
// call. The comparison is exact on doubles, so a float argument must be given as the float: a
// recorded 0.1f does not equal 0.1.
bool GLCallRecorder::Has(const std::string& name, const std::vector<double>& leadingArgs) const {
  for (const GLCall& call : m_Calls) {
    if (call.name != name || call.args.size() < leadingArgs.size()) continue;
    bool same = true;
    for (size_t i = 0; i < leadingArgs.size() && same; ++i) same = call.args[i] == leadingArgs[i];
    if (same) return true;
  }
  return false;
}

// Each call becomes one line, such as Name(1, 0.5).
std::string GLCallRecorder::Describe() const {
  std::ostringstream out;
  for (const GLCall& call : m_Calls) {
    out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i) out << (i ? ", " : "") << call.args[i];
    out << ")\n";
  }
  return out.str();
}
