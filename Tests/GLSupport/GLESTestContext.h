#pragma once
#include <cstddef>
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

// A complete framebuffer (RGBA8 colour, 16-bit depth) of the given size,
// bound while it lives; the binding before it is restored at the end.
class TestFramebuffer {
 public:
  TestFramebuffer(int width, int height);
  ~TestFramebuffer();
  TestFramebuffer(const TestFramebuffer&) = delete;
  TestFramebuffer& operator=(const TestFramebuffer&) = delete;
  unsigned Name() const { return m_Framebuffer; }
  // RGBA bytes, bottom row first.
  std::vector<unsigned char> Read() const { return ReadFramebufferRGBA(m_Framebuffer, m_Width, m_Height); }
  // The pixel at (x, y) from a Read() result.
  static const unsigned char* Pixel(const std::vector<unsigned char>& pixels, int width, int x, int y) {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
  }

 private:
  int m_Width, m_Height;
  unsigned m_Framebuffer = 0, m_Color = 0, m_Depth = 0;
  int m_Previous = 0;
};

// Puts back the GL state tests change (masks, tests, blending, lighting,
// fog, winding, matrices, viewport) so later tests in the same process start
// from GL's defaults.
void ResetTestGLState();
