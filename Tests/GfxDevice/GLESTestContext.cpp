/*
 * Keeps one headless OpenGL ES context for the whole process in a function-local static. The first
 * successful call creates it and makes it current, and later calls only make it current again.
 */
#include "Tests/GfxDevice/GLESTestContext.h"

#include <memory>

#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLDisplay.h"

namespace {

std::unique_ptr<shell::GLContext>& Context() {
  static std::unique_ptr<shell::GLContext> context;
  return context;
}

}  // namespace

bool EnsureTestGLContext() {
  if (Context()) return shell::GLContext::GetCurrentContext() == Context().get() ||
                        shell::GLContext::SetCurrentContext(Context().get());
  if (!shell::OpenDisplay(shell::DisplayMode::kHeadless, 64, 48, 1.0f)) return false;
  Context() = shell::GLContext::Create(1);
  return Context() && shell::GLContext::SetCurrentContext(Context().get());
}

// Dereferences the kept context without a check, so EnsureTestGLContext must have returned true
// first.
shell::GLContext& GetTestGLContext() { return *Context(); }
