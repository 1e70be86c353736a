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

// Replaces the target of one forwarded extension entry point (tests record
// calls through it); null restores the resolved one. Returns the previous
// replacement (null when none). Names: "glDiscardFramebufferEXT",
// "glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE".
// Main thread only.
void* ReplaceGLEntryPoint(const char* name, void* replacement);

// Whether the extension entry point resolved to a real function (false for
// an extension the driver lacks: calling it then does nothing).
bool HasGLEntryPoint(const char* name);

}  // namespace shell
