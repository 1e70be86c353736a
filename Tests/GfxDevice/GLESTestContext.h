#pragma once
#include <vector>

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

// The classes the device tests make managers of (quality settings, the
// render manager), registered once.
void EnsureGfxTestClassesRegistered();
// Makes a manager of the class in the slot (Reset, no loading); the caller
// destroys it with RemoveTestManager.
class Object;
Object* MakeTestManager(int classID, int slot);
void RemoveTestManager(Object* manager, int slot);

// A framebuffer's pixels as RGBA bytes, bottom row first.
std::vector<unsigned char> ReadFramebufferRGBA(unsigned framebuffer, int width, int height);
