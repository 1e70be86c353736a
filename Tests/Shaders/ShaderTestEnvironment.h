#pragma once
// Shaders and materials in tests: the engine classes registered, the shared
// headless context with a device, the shader library started with the
// engine's hosts, and a script mapper in its slot that tests fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceHost.h"

class Shader;
class ScriptMapper;
class Object;

void EnsureShaderTestClassesRegistered();

class ShaderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A shader of that text, registered under its parsed name (or name when
  // given), parsed now.
  Shader* MakeShader(const std::string& text, const std::string& name = std::string());
  // A shader whose parse waits as after the loading thread, registered under name.
  Shader* MakePendingShader(const std::string& text, const std::string& name);
  void Register(Shader* shader, const std::string& name);

  ScriptMapper* mapper = nullptr;
  std::vector<Object*> objects;  // destroyed at the end, last first

 private:
  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override;
  } m_Host;
};
