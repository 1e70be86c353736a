#pragma once
// What the image-effect and surface benchmarks share: the built-in shaders
// written by korvo-bundle into a resources file under the benchmark's
// folder, the managed runtime started on a copy of the assemblies there,
// shaders read from their text, script fields set from C++, and the
// reference of an effect: the same plain blits between textures of the
// sizes its render touched.
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"

inline std::string ReadBenchmarkText(const std::string& path) {
  std::string text;
  ReadStringFromFile(&text, path);
  return text;
}

inline Shader* BenchmarkShaderFromFile(const std::string& path) {
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  shader->SetScript(ReadBenchmarkText(path));
  return shader;
}

// A built-in shader of the resources file: its path ID and its file under
// Tools/BundleBuilder/resources.
struct BuiltinShaderFile {
  int pathID;
  const char* file;
};

// Writes the resources file with korvo-bundle under `base` and makes it the
// built-in resources; null when the tool failed.
inline std::unique_ptr<PathNamePersistentManager> LoadBenchmarkBuiltinShaders(
    const std::string& base, std::initializer_list<BuiltinShaderFile> shaders) {
  const std::string description = base + "/resources.json";
  const std::string resources = std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/";
  {
    std::ofstream out(description);
    out << R"({"objects": [)";
    const char* separator = "";
    for (const BuiltinShaderFile& shader : shaders) {
      out << separator << R"({"class": "Shader", "pathID": )" << shader.pathID << R"(, "shaderFile": ")" << resources
          << shader.file << R"("})";
      separator = ", ";
    }
    out << "]}";
  }
  const std::string file = base + "/korvo default resources";
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " " + description + " '" + file + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return nullptr;
  std::unique_ptr<PathNamePersistentManager> persistent(new PathNamePersistentManager(2));
  persistent->SetPathRemap("library/korvo default resources", file);
  ResourceManager::InitializeBuiltinResources();
  return persistent;
}

// Starts the managed runtime on the engine's assembly and `assemblies`,
// copied under base/Managed as a player's data folder holds them; the
// manager, or null when the runtime did not start.
inline MonoManager* StartBenchmarkScripts(const std::string& base, std::initializer_list<const char*> assemblies) {
  InitializeEngineClasses();
  if (!InitializeMonoRuntime({KORVO_MANAGED_DIR}, KORVO_MANAGED_DIR)) return nullptr;
  CreateDirectoryRecursive(base + "/Managed");
  std::vector<std::string> copied = {"KorvoEngine.dll"}, names = {"KorvoEngine.dll", "KorvoEditor.dll"};
  for (const char* assembly : assemblies) {
    copied.push_back(assembly);
    names.push_back(assembly);
  }
  for (const std::string& file : copied) {
    const std::string bytes = ReadBenchmarkText(std::string(KORVO_MANAGED_DIR) + "/" + file);
    WriteBytesToFile(bytes.data(), int(bytes.size()), base + "/Managed/" + file);
  }
  SetBaseFolder(base);
  MonoManager* manager = static_cast<MonoManager*>(Object::CreateInstance(ClassID(MonoManager)));
  manager->SetAssemblyNames(names);
  manager->Reset();
  manager->PostLoad(0);
  return manager;
}

// The render buffer pool and the render manager of a screen of this size.
inline void StartBenchmarkRendering(int width, int height) {
  InitRenderBufferManager();
  RenderManager* manager =
      static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
  manager->SetWindowRect(Rectf(0, 0, float(width), float(height)));
}

// The script `className` (global namespace) of the loaded assemblies on a
// new camera object; null when there is no such class.
inline MonoBehaviour* AddBenchmarkEffect(MonoManager& manager, const std::string& className, const char* objectName) {
  MonoClass* klass = manager.FindClassInImages("", className.c_str());
  MonoScript* script = klass ? MakeScriptAssetForClass(klass) : nullptr;
  if (!script) return nullptr;
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents(objectName, "Transform", "Camera", nullptr);
  return static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID(MonoBehaviour), script));
}

// A field of the script or of one of its base classes.
inline MonoClassField* BehaviourField(MonoBehaviour* behaviour, const char* name) {
  for (MonoClass* klass = mono_object_get_class(behaviour->GetInstance()); klass; klass = mono_class_get_parent(klass))
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name)) return field;
  return nullptr;
}

inline void SetBehaviourObject(MonoBehaviour* behaviour, const char* name, Object* value) {
  if (MonoClassField* field = BehaviourField(behaviour, name))
    mono_field_set_value(behaviour->GetInstance(), field, ObjectToScriptingObject(value));
}

template <class T>
void SetBehaviourValue(MonoBehaviour* behaviour, const char* name, T value) {
  if (MonoClassField* field = BehaviourField(behaviour, name)) mono_field_set_value(behaviour->GetInstance(), field, &value);
}

// The blits one render of an effect draws, and two textures of each size
// they touch (a blit within one size reads one, writes the other), to draw
// the same blits plainly.
struct PlainBlitReplay {
  std::vector<BlitRecord> blits;
  std::map<std::pair<int, int>, std::pair<RenderTexture*, RenderTexture*>> held;

  void Record(MonoBehaviour* effect, RenderTexture* source, RenderTexture* destination) {
    BlitRecorder recorder;
    SetBlitRecorder(&recorder);
    MonoBehaviour::RenderImageFilter(effect, source, destination);
    SetBlitRecorder(nullptr);
    blits = recorder.records;
    RenderBufferManager* pool = GetRenderBufferManager();
    for (const BlitRecord& blit : blits)
      for (const std::pair<int, int>& dimensions : {std::make_pair(blit.sourceWidth, blit.sourceHeight),
                                                    std::make_pair(blit.destinationWidth, blit.destinationHeight)}) {
        if (dimensions.first <= 0 || held.count(dimensions)) continue;
        held[dimensions] = {pool->GetTempBuffer(dimensions.first, dimensions.second, 0, 0, false),
                            pool->GetTempBuffer(dimensions.first, dimensions.second, 0, 0, false)};
      }
  }

  // The pixels the blits write.
  double Pixels() const {
    double pixels = 0;
    for (const BlitRecord& blit : blits) pixels += double(blit.destinationWidth) * blit.destinationHeight;
    return pixels;
  }

  void Draw() {
    for (const BlitRecord& blit : blits) {
      const std::pair<int, int> in(blit.sourceWidth, blit.sourceHeight);
      const std::pair<int, int> out(blit.destinationWidth, blit.destinationHeight);
      RenderTexture* from = blit.sourceWidth > 0 ? held[in].first : nullptr;
      RenderTexture* to = in == out ? held[out].second : held[out].first;
      ImageFilters::Blit(from, to);
    }
  }
};
