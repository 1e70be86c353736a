#pragma once
// A device on the shared headless context for texture tests, with the
// capability record optionally made from a faked extension list; GL's
// texture names that a test used are deleted at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

class TextureDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    EnsureGfxTestClassesRegistered();
  }
  void TearDown() override {
    if (!started) return;
    for (GLuint name = 1; name <= 64; ++name) glDeleteTextures(1, &name);
    while (glGetError() != GL_NO_ERROR) {
    }
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    ResetGLExtensionStringForTests();
    ResetTestGLState();
  }
  // Creates the device; with extensions, the capabilities see only those.
  void StartDevice(const char* extensions = nullptr) {
    if (extensions) SetGLExtensionStringForTests(extensions);
    ConsoleCapture quiet;
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
    started = true;
  }
  // Mesa's list without the ETC1 extension (and without PVRTC, as always).
  static std::string ExtensionsWithout(const std::string& name) {
    std::string all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t at = all.find(name);
    if (at != std::string::npos) all.erase(at, name.size());
    return all;
  }

  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
  bool started = false;
};
