#pragma once
// What the benchmarks that run the whole player share: the phone's screen
// as a headless OpenGL ES 1.1 context (a layer's 16-bit colour and a depth
// buffer, presented through the shell's context, whose headless present
// returns once the driver has finished the frame), the player started on a
// bundle as korvo-player starts it, and calls into the game tests' bench
// classes.
#include <memory>
#include <string>

#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHosts.h"
#include "Runtime/Misc/PlayerShellHost.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

class BenchmarkShellHost : public PlayerShellHost {
 public:
  bool CreateGLView(void*& window, int& width, int& height, int& api) override {
    window = nullptr;
    width = 320;
    height = 480;
    api = 0;
    if (!shell::IsDisplayOpen() && !shell::OpenDisplay(shell::DisplayMode::kHeadless, width, height, 1.0f))
      return false;
    m_Context = shell::GLContext::Create(1);
    if (!m_Context || !shell::GLContext::SetCurrentContext(m_Context.get())) return false;
    api = m_Context->GetAPI();
    glGenFramebuffersOES(1, &m_Framebuffer);
    glGenRenderbuffersOES(2, m_Renderbuffers);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffers[0]);
    shell::GLLayer layer;
    layer.width = static_cast<float>(width);
    layer.height = static_cast<float>(height);
    layer.colorFormat = shell::DrawableColorFormat::kRGB565;
    if (!m_Context->RenderbufferStorageFromDrawable(layer)) return false;
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 m_Renderbuffers[0]);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffers[1]);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT24_OES, width, height);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                 m_Renderbuffers[1]);
    return glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
  }
  void PresentMainSurface() override { PresentColour(); }

 protected:
  // True when the context presented the colour buffer.
  bool PresentColour() {
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffers[0]);
    return m_Context->PresentRenderbuffer();
  }

 private:
  std::unique_ptr<shell::GLContext> m_Context;
  GLuint m_Framebuffer = 0, m_Renderbuffers[2] = {0, 0};
};

// The player started on `bundle` through `shell`, its first level loaded
// and the loop's pacing off (a wait, not work); the engine's reports are
// formatted as ever but kept off the table. False when a step failed.
inline bool StartBenchmarkPlayer(const std::string& bundle, PlayerShellHost& shell) {
  SetConsoleSink([](const char*) {});
  const std::string data = AppendPathName(bundle, "Data");
  const std::string managed = AppendPathName(data, "Managed");
  InstallPlayerHosts();
  SetPlayerShellHost(&shell);
  if (!InitializeMonoRuntime({managed}, managed) || !PlayerInitEngineNoGraphics(data, bundle) ||
      !PlayerInitializeGfxDevice() || !PlayerInitEngineGraphics())
    return false;
  PlayerLoadFirstLevel();
  GetPlayerState().qualityReady = true;
  SetTargetFrameRate(0);
  return true;
}

// A class of the game tests' assembly (namespace KorvoEngineTests); null
// when it is not loaded.
inline MonoClass* GameTestsClass(const char* name) {
  MonoClass* klass = nullptr;
  for (MonoImage* image : GetMonoManager()->GetLoadedImages())
    if (image && std::string(mono_image_get_name(image)) == "KorvoGameTests")
      klass = mono_class_from_name(image, "KorvoEngineTests", name);
  return klass;
}

// Calls a static method; the result unboxed as an int (a bool as 0 or 1);
// -1 when it threw.
inline int CallStaticForInt(MonoMethod* method, void** args = nullptr) {
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
  if (exception || !result) return -1;
  MonoClass* type = mono_object_get_class(result);
  if (type == mono_get_boolean_class()) return *static_cast<mono_bool*>(mono_object_unbox(result)) ? 1 : 0;
  return *static_cast<int*>(mono_object_unbox(result));
}
