// The extension entry points of GLES.h. Each one resolves its target through
// eglGetProcAddress on first use and forwards to it; an entry point the
// driver does not offer does nothing (and answers 0), so code that trusts a
// faked extension list cannot jump through a null pointer.
#include <EGL/egl.h>

#include <cstring>
#include <map>
#include <string>

#include "Platform/Shell/GLES.h"

namespace {

// Entry points that Mesa's dispatcher would hand out as stubs even when the
// driver lacks them: resolved only when the driver names the extension.
const char* RequiredExtension(const std::string& name) {
  // Maps an entry point's name to the extension that must appear in the current context's
  // extension string before the name is looked up; null means eglGetProcAddress alone decides. For
  // example, "glBindFramebufferOES" gets null, while "glDiscardFramebufferEXT" needs
  // "GL_EXT_discard_framebuffer".
  if (name == "glRenderbufferStorageMultisampleAPPLE" || name == "glResolveMultisampleFramebufferAPPLE")
    return "GL_APPLE_framebuffer_multisample";
  if (name == "glDiscardFramebufferEXT") return "GL_EXT_discard_framebuffer";
  if (name == "glBindVertexArrayOES" || name == "glGenVertexArraysOES" || name == "glDeleteVertexArraysOES")
    return "GL_OES_vertex_array_object";
  return nullptr;
}

// Needs a current context, since glGetString answers null without one, and then this answers
// false. A hit counts only as a whole space-separated token: "GL_EXT_discard_framebuffer" inside
// "GL_EXT_discard_framebuffer_x" is followed by '_', so it is rejected and the search goes on from
// p + 1.
bool DriverNamesExtension(const char* extension) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  const size_t length = std::strlen(extension);
  for (const char* p = std::strstr(all, extension); p; p = std::strstr(p + 1, extension)) {
    const bool starts = p == all || p[-1] == ' ';
    // strstr matched length characters at p, so p[length] is inside the string, at worst its
    // terminator.
    const bool ends = p[length] == '\0' || p[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// One entry per name, made on the first lookup or replacement. Once isResolved is set, a null
// resolved means the driver lacks the function, and the driver is not asked again.
struct EntryPoint {
  void* resolved = nullptr;
  void* replacement = nullptr;
  bool isResolved = false;
};

std::map<std::string, EntryPoint>& EntryPoints() {
  static std::map<std::string, EntryPoint> entries;
  return entries;
}

// operator[] inserts an empty entry for a name seen the first time. The driver lookup runs at most
// once, but is put off while no context is current.
EntryPoint& Resolve(const char* name) {
  EntryPoint& entry = EntryPoints()[name];
  if (!entry.isResolved) {
    const char* extension = RequiredExtension(name);
    // Without a current context the extension string is unknown: try again later.
    if (extension && glGetString(GL_EXTENSIONS) == nullptr) return entry;
    // The entry is marked as resolved before the extension test, so a missing extension gives a
    // lasting null and later calls skip glGetString altogether.
    entry.isResolved = true;
    if (!extension || DriverNamesExtension(extension))
      entry.resolved = reinterpret_cast<void*>(eglGetProcAddress(name));
  }
  return entry;
}

template <class Function>
Function Target(const char* name) {
  // A replacement wins over the driver's function even when the driver has none, so a test can
  // record calls to an extension the driver lacks.
  EntryPoint& entry = Resolve(name);
  return reinterpret_cast<Function>(entry.replacement ? entry.replacement : entry.resolved);
}

}  // namespace

namespace shell {

// Only the replacement changes; no lookup happens here, so replacing before any context exists
// does not fix the driver lookup too early.
void* ReplaceGLEntryPoint(const char* name, void* replacement) {
  EntryPoint& entry = EntryPoints()[name];
  void* previous = entry.replacement;
  entry.replacement = replacement;
  return previous;
}

// Also null while the lookup is put off for want of a current context, so HasGLEntryPoint can
// answer false before a context exists and true afterwards.
void* GetDriverGLEntryPoint(const char* name) { return Resolve(name).resolved; }

bool HasGLEntryPoint(const char* name) { return GetDriverGLEntryPoint(name) != nullptr; }

}  // namespace shell

// Each use defines an exported C function with the GL signature, so the engine's calls bind here.
// The stringised name keys the map, and a call with no target is dropped.
#define KORVO_GL_FORWARD_VOID(name, params, args)                 \
  extern "C" GL_API void GL_APIENTRY name params {                \
    using Function = void(GL_APIENTRYP) params;                   \
    if (Function forward = Target<Function>(#name)) forward args;   \
  }
// With no target the answer is 0: GL_FALSE for the Is queries, and for glCheckFramebufferStatusOES
// a value other than GL_FRAMEBUFFER_COMPLETE_OES, so the caller sees an incomplete framebuffer.
#define KORVO_GL_FORWARD(type, name, params, args)                \
  extern "C" GL_API type GL_APIENTRY name params {                \
    using Function = type(GL_APIENTRYP) params;                   \
    if (Function forward = Target<Function>(#name)) return forward args; \
    return 0;                                                     \
  }

KORVO_GL_FORWARD(GLboolean, glIsRenderbufferOES, (GLuint renderbuffer), (renderbuffer))
KORVO_GL_FORWARD_VOID(glBindRenderbufferOES, (GLenum target, GLuint renderbuffer), (target, renderbuffer))
KORVO_GL_FORWARD_VOID(glDeleteRenderbuffersOES, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))
KORVO_GL_FORWARD_VOID(glGenRenderbuffersOES, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers))
KORVO_GL_FORWARD_VOID(glRenderbufferStorageOES, (GLenum target, GLenum format, GLsizei width, GLsizei height),
                      (target, format, width, height))
KORVO_GL_FORWARD_VOID(glGetRenderbufferParameterivOES, (GLenum target, GLenum pname, GLint* params),
                      (target, pname, params))
KORVO_GL_FORWARD(GLboolean, glIsFramebufferOES, (GLuint framebuffer), (framebuffer))
KORVO_GL_FORWARD_VOID(glBindFramebufferOES, (GLenum target, GLuint framebuffer), (target, framebuffer))
KORVO_GL_FORWARD_VOID(glDeleteFramebuffersOES, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))
KORVO_GL_FORWARD_VOID(glGenFramebuffersOES, (GLsizei n, GLuint* framebuffers), (n, framebuffers))
KORVO_GL_FORWARD(GLenum, glCheckFramebufferStatusOES, (GLenum target), (target))
KORVO_GL_FORWARD_VOID(glFramebufferRenderbufferOES,
                      (GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer),
                      (target, attachment, renderbufferTarget, renderbuffer))
KORVO_GL_FORWARD_VOID(glFramebufferTexture2DOES,
                      (GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level),
                      (target, attachment, textureTarget, texture, level))
KORVO_GL_FORWARD_VOID(glGetFramebufferAttachmentParameterivOES,
                      (GLenum target, GLenum attachment, GLenum pname, GLint* params),
                      (target, attachment, pname, params))
KORVO_GL_FORWARD_VOID(glDiscardFramebufferEXT, (GLenum target, GLsizei count, const GLenum* attachments),
                      (target, count, attachments))
KORVO_GL_FORWARD_VOID(glRenderbufferStorageMultisampleAPPLE,
                      (GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height),
                      (target, samples, format, width, height))
KORVO_GL_FORWARD_VOID(glResolveMultisampleFramebufferAPPLE, (void), ())
KORVO_GL_FORWARD_VOID(glBindVertexArrayOES, (GLuint array), (array))
KORVO_GL_FORWARD_VOID(glGenVertexArraysOES, (GLsizei n, GLuint* arrays), (n, arrays))
KORVO_GL_FORWARD_VOID(glDeleteVertexArraysOES, (GLsizei n, const GLuint* arrays), (n, arrays))
