/*
 * Builds, loads and runs a camera image effect from a scripted bundle on a GLES test device, and
 * composes the JSON objects those bundles are made from. SetUp brings up the GL context, the
 * device and the render buffer pool, then installs the blit recorder. TearDown undoes this,
 * returning each texture Target handed out before the pool is cleaned up. LoadEffect chooses
 * assemblies, and LoadEffectFrom builds a camera object whose components are a transform, a camera
 * and the effect, then loads it. Render runs the effect only when the camera's filter list names
 * it, and Filled and PixelAt always leave no render texture active.
 */
#include "Tests/Mono/EffectTestRig.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"

// Walks from the instance's class up through its parents and returns the first match, so a field
// on a derived class hides a base field of the same name.
MonoClassField* FindField(MonoObject* instance, const char* name) {
  for (MonoClass* klass = mono_object_get_class(instance); klass; klass = mono_class_get_parent(klass))
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name)) return field;
  return nullptr;
}

int Stored(float value) { return int(std::lround(std::min(1.0f, std::max(0.0f, value)) * 255.0f)); }

GfxDevice* EffectBundleTest::Host::CreateMainWindowAndDevice() { return CreateGfxDeviceGLES(); }

void EffectBundleTest::SetUp() {
  ScriptBundleTest::SetUp();
  ASSERT_TRUE(EnsureTestGLContext());
  // Lives until SetUp returns, so it spans device and buffer-pool initialisation.
  ConsoleCapture quiet;
  // The host is installed before initialisation, and its CreateMainWindowAndDevice yields the GLES
  // device.
  SetGfxDeviceHost(&m_Host);
  ASSERT_TRUE(InitializeGfxDevice());
  // Caps are saved after initialisation, and TearDown writes them back so a test that changes them
  // cannot affect later tests.
  m_SavedCaps = GetGraphicsCaps();
  InitRenderBufferManager();
  SetBlitRecorder(&recorder);
}

void EffectBundleTest::TearDown() {
  // The recorder is detached before anything else is torn down.
  SetBlitRecorder(nullptr);
  // No texture is left active before the pooled textures are released, and they go back before
  // CleanupRenderBufferManager.
  RenderTexture::SetActive(nullptr);
  for (RenderTexture* texture : m_Textures) GetRenderBufferManager()->ReleaseTempBuffer(texture);
  m_Textures.clear();
  CleanupRenderBufferManager();
  GetBuiltinResourceManager().Clear();
  ScriptBundleTest::TearDown();
  // Caps are restored after the bundle teardown and before the device is destroyed.
  GetGraphicsCaps() = m_SavedCaps;
  DestroyGfxDevice();
  SetGfxDeviceHost(nullptr);
  ResetTestGLState();
}

// For example, Ref(7) gives {"m_FileID": 0, "m_PathID": 7}.
std::string EffectBundleTest::Ref(int pathID) {
  return "{\"m_FileID\": 0, \"m_PathID\": " + std::to_string(pathID) + "}";
}

std::string EffectBundleTest::ShaderObject(int pathID, const std::string& file) {
  return "{\"class\": \"Shader\", \"pathID\": " + std::to_string(pathID) + ", \"shaderFile\": \"" +
         std::string(KORVO_SOURCE_DIR) + "/managed/effects/Shaders/" + file + "\"}";
}

std::string EffectBundleTest::OwnShaderObject(int pathID, const std::string& name, const std::string& text) {
  // The text is written to a temporary file, and the bundle refers to it by that path.
  const std::string path = TestTemporaryPath(name + ".shader");
  std::ofstream(path) << text;
  return "{\"class\": \"Shader\", \"pathID\": " + std::to_string(pathID) + ", \"shaderFile\": \"" + path + "\"}";
}

std::string EffectBundleTest::TextureObject(int pathID, int width, int height, const std::array<int, 4>& rgba) {
  const std::string colour = "[" + std::to_string(rgba[0]) + ", " + std::to_string(rgba[1]) + ", " +
                             std::to_string(rgba[2]) + ", " + std::to_string(rgba[3]) + "]";
  // The checker cell is as wide as the image and both colours are equal, so the whole image is one
  // flat colour with no mipmaps.
  return "{\"class\": \"Texture2D\", \"pathID\": " + std::to_string(pathID) +
         ", \"fields\": {\"m_Name\": \"Flat\", \"m_TextureSettings\": {\"m_FilterMode\": 1, \"m_Aniso\": 1, "
         "\"m_MipBias\": 0, \"m_WrapMode\": 0}}, \"image\": {\"generate\": {\"pattern\": \"checker\", \"width\": " +
         std::to_string(width) + ", \"height\": " + std::to_string(height) + ", \"cell\": " + std::to_string(width) +
         ", \"colors\": [" + colour + ", " + colour + "]}, \"format\": \"RGBA32\", \"mipmap\": false}}";
}

MonoBehaviour* EffectBundleTest::LoadEffect(const std::string& className, const std::string& fields,
                                            const std::string& extraObjects, const std::vector<int>& extraIDs,
                                            bool probe) {
  const char* const plugins = "Assembly-CSharp-firstpass.dll";
  const char* const probes = "KorvoEffectTestScripts.dll";
  // In probe mode the class comes from the probes assembly in namespace KorvoEffectTests, and both
  // assemblies are listed. Otherwise the plug-in assembly is used with an empty namespace.
  EffectAssembly from{probe ? probes : plugins, probe ? "KorvoEffectTests" : "", {plugins}};
  if (probe) from.assemblies.push_back(probes);
  return LoadEffectFrom(from, className, fields, extraObjects, extraIDs);
}

MonoBehaviour* EffectBundleTest::LoadEffectFrom(const EffectAssembly& from, const std::string& className,
                                                const std::string& fields, const std::string& extraObjects,
                                                const std::vector<int>& extraIDs) {
  // The game object at 1000 lists component pairs of class ID and path ID: transform 1001, camera
  // 1002 and behaviour 1003. The literal 1002 and 1003 must match kCameraObject + 2 and kEffect.
  // Non-empty fields go inside the behaviour's fields object.
  std::string objects = ScriptJSON(kScript, className, from.nameSpace, from.assembly) + ", " +
                        GameObjectJSON(kCameraObject, "Effect Camera",
                                       {{4, kCameraObject + 1}, {20, kCameraObject + 2}, {114, kEffect}}) +
                        ", " + TransformJSON(kCameraObject + 1, kCameraObject) +
                        ", {\"class\": \"Camera\", \"pathID\": 1002, \"fields\": {\"m_GameObject\": " +
                        Ref(kCameraObject) + ", \"m_Enabled\": 1}}" +
                        ", {\"class\": \"MonoBehaviour\", \"pathID\": 1003, \"fields\": {\"m_GameObject\": " +
                        Ref(kCameraObject) + ", \"m_Enabled\": 1, \"m_Script\": " + Ref(kScript) +
                        (fields.empty() ? "" : ", " + fields) + "}}";
  if (!extraObjects.empty()) objects += ", " + extraObjects;
  std::vector<std::string> assemblies = DefaultAssemblies();
  assemblies.insert(assemblies.end(), from.assemblies.begin(), from.assemblies.end());
  // The counter gives each bundle a distinct name, so a second call for class Blur builds
  // "effect-2-Blur".
  static int bundles = 0;
  const std::string data = Build("effect-" + std::to_string(++bundles) + "-" + className, objects, {kScript}, assemblies,
                                 "{\"class\": \"Shader\", \"pathID\": 66, \"shaderFile\": \"" +
                                     std::string(KORVO_SOURCE_DIR) +
                                     "/Tools/BundleBuilder/resources/Internal-BlitCopy.shader\"}");
  // An empty string means the managers loaded; EXPECT lets the test continue on failure.
  EXPECT_EQ(LoadManagers(data), "");
  // Plain blits draw through the built-in copy shader of the bundle's resources.
  ResourceManager::InitializeBuiltinResources();
  std::vector<int> ids = extraIDs;
  // Extra objects load first, then the script, game object, transform, camera and effect.
  ids.insert(ids.end(), {kScript, kCameraObject, kCameraObject + 1, kCameraObject + 2, kEffect});
  LoadObjects(ids);
  return Behaviour(kEffect);
}

Camera* EffectBundleTest::GetCamera() { return dynamic_korvo_cast<Camera>(Find(kCameraObject + 2)); }

bool EffectBundleTest::Render(MonoBehaviour* effect, RenderTexture* source, RenderTexture* destination) {
  // The recorder is cleared before any early return, so a false result leaves it empty.
  recorder.records.clear();
  if (!effect || !effect->GetGameObjectPtr()) return false;
  Camera* camera = effect->GetGameObjectPtr()->QueryComponent<Camera>();
  if (!camera) return false;
  const std::vector<ImageFilter>& filters = camera->GetImageFilters().GetFilters();
  // The effect runs only when a camera image filter is owned by it; an effect that is not listed
  // draws nothing and returns false.
  const bool listed = std::any_of(filters.begin(), filters.end(), [&](const ImageFilter& f) { return f.owner == effect; });
  if (!listed) return false;
  MonoBehaviour::RenderImageFilter(effect, source, destination);
  return true;
}

RenderTexture* EffectBundleTest::Target(int width, int height) {
  RenderTexture* texture = GetRenderBufferManager()->GetTempBuffer(width, height, 0, 0, false);
  // The texture is kept so TearDown can hand it back to the pool.
  m_Textures.push_back(texture);
  return texture;
}

RenderTexture* EffectBundleTest::Filled(int width, int height, const ColorRGBA& color) {
  RenderTexture* texture = Target(width, height);
  RenderTexture::SetActive(texture, -1);
  // Only the colour is cleared; depth 1 and stencil 0 are passed but unused.
  GetGfxDevice().Clear(kGfxClearColor, color, 1, 0);
  RenderTexture::SetActive(nullptr, -1);
  return texture;
}

std::array<int, 4> EffectBundleTest::PixelAt(RenderTexture* texture, int x, int y) {
  RenderTexture::SetActive(texture, -1);
  unsigned char pixel[4] = {0, 0, 0, 0};
  // Reads one texel from the active texture with GL's lower-left origin; the buffer is zeroed, so
  // a failed read yields all zeros.
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  RenderTexture::SetActive(nullptr, -1);
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

size_t EffectBundleTest::Taken() { return GetRenderBufferManager()->GetTakenCount(); }

std::vector<std::string> EffectBundleTest::ShaderNames() const {
  std::vector<std::string> names;
  // Names are in blit order, one per recorded blit.
  for (const BlitRecord& record : recorder.records) names.push_back(record.shaderName);
  return names;
}
