#pragma once
// The headless OpenGL ES 1.1 context the device tests draw into: the
// surfaceless display opened once per process, one context made current
// for the whole run.
namespace shell {
class GLContext;
}

// Opens the display and makes the shared context current (once); false
// when EGL is not usable here.
bool EnsureTestGLContext();
shell::GLContext& GetTestGLContext();
