#pragma once
// The camera effects of the plug-in assembly under test: a bundle with one
// camera object carrying the effect (its fields given as JSON), the effect
// shaders written from managed/effects/Shaders, the headless device with
// the blit recorder installed, and source textures of known colours whose
// results are read back from the device.
#include <array>
#include <string>
#include <vector>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"

class Camera;
class RenderTexture;

// A field of the instance's class or of one of its bases; null for none.
MonoClassField* FindField(MonoObject* instance, const char* name);
template <class T>
T FieldValue(MonoBehaviour* behaviour, const char* name) {
  T value{};
  MonoObject* instance = behaviour->GetInstance();
  MonoClassField* field = instance ? FindField(instance, name) : nullptr;
  EXPECT_NE(field, nullptr) << name;
  if (field) mono_field_get_value(instance, field, &value);
  return value;
}
// The engine object a reference field holds; null for none or a dead one.
inline Object* FieldObject(MonoBehaviour* behaviour, const char* name) {
  MonoObject* wrapper = FieldValue<MonoObject*>(behaviour, name);
  return wrapper ? ScriptingObjectTo<Object>(wrapper) : nullptr;
}

class EffectBundleTest : public ScriptBundleTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Where an effect's class is: its assembly and namespace, and the
  // assemblies the bundle lists beside the engine's.
  struct EffectAssembly {
    std::string assembly, nameSpace;
    std::vector<std::string> assemblies;
  };
  // Loads the camera object with the effect and the extra objects; runs no
  // frame. The effect's fields: JSON members, no braces.
  MonoBehaviour* LoadEffectFrom(const EffectAssembly& from, const std::string& className, const std::string& fields,
                                const std::string& extraObjects, const std::vector<int>& extraIDs);
  // As LoadEffectFrom, the class in the plug-in assembly, or in the effect
  // probes when `probe`.
  MonoBehaviour* LoadEffect(const std::string& className, const std::string& fields,
                            const std::string& extraObjects = "", const std::vector<int>& extraIDs = {},
                            bool probe = false);
  static std::string Ref(int pathID);
  // A shader object from managed/effects/Shaders.
  static std::string ShaderObject(int pathID, const std::string& file);
  // A shader file of the test's own, for shapes the effects' shaders do not have.
  static std::string OwnShaderObject(int pathID, const std::string& name, const std::string& text);
  // A flat texture of one colour.
  static std::string TextureObject(int pathID, int width, int height, const std::array<int, 4>& rgba);

  Camera* GetCamera();
  // The effect as the camera's chain runs it: only while it is listed
  // there (enabled); the recorder starts empty. Whether it ran.
  bool Render(MonoBehaviour* effect, RenderTexture* source, RenderTexture* destination);
  // A pooled texture cleared to one colour (given back at TearDown).
  RenderTexture* Filled(int width, int height, const ColorRGBA& color);
  RenderTexture* Target(int width, int height);
  // RGBA bytes of one texel.
  std::array<int, 4> PixelAt(RenderTexture* texture, int x, int y);
  std::vector<std::string> ShaderNames() const;
  // Temporary textures the pool has handed out and not had back.
  static size_t Taken();

  static constexpr int kScript = 200;
  static constexpr int kCameraObject = 1000;
  static constexpr int kEffect = 1003;

  BlitRecorder recorder;

 private:
  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override;
  } m_Host;
  GraphicsCaps m_SavedCaps;
  std::vector<RenderTexture*> m_Textures;
};

// An 8-bit channel as the device stores a value in 0 .. 1.
int Stored(float value);
