#pragma once
// OpenGL ES 1.1 with the extension entry points the engine calls
// (framebuffer objects, discard, multisample). Every engine source that
// calls GL includes this header, never the system headers directly. The
// extension functions are defined in GLEntryPoints.cpp: the system library
// exports only the core ones, so they forward to what EGL resolves.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GLES/gl.h>
#include <GLES/glext.h>

namespace shell {

// Replaces the target of one forwarded extension entry point, by its name
// ("glDiscardFramebufferEXT", "glBindFramebufferOES", ...): tests record
// calls through it. Null restores the resolved one. Returns the previous
// replacement (null when none). Main thread only.
void* ReplaceGLEntryPoint(const char* name, void* replacement);

// The driver's function behind a forwarded entry point, whatever replaces
// it; null for an extension the driver lacks (calling it does nothing).
void* GetDriverGLEntryPoint(const char* name);
bool HasGLEntryPoint(const char* name);

}  // namespace shell
