#pragma once
// Start-up shared by the benchmarks that run the test scripts: the engine
// classes, the managed runtime, and a script manager that has loaded the
// API and the test scripts from "Managed" below a scratch base folder.
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/File.h"

// Null when the runtime cannot start. The manager is the caller's.
inline MonoManager* StartTestScriptsRuntime(const std::string& base) {
  InitializeEngineClasses();
  if (!InitializeMonoRuntime({KORVO_MANAGED_DIR}, KORVO_MANAGED_DIR)) return nullptr;
  CreateDirectoryRecursive(base + "/Managed");
  for (const char* file : {"KorvoEngine.dll", "KorvoTestScripts.dll"}) {
    std::string bytes;
    ReadStringFromFile(&bytes, std::string(KORVO_MANAGED_DIR) + "/" + file);
    WriteBytesToFile(bytes.data(), int(bytes.size()), base + "/Managed/" + file);
  }
  SetBaseFolder(base);
  MonoManager* manager = static_cast<MonoManager*>(Object::CreateInstance(ClassID(MonoManager)));
  manager->SetAssemblyNames({"KorvoEngine.dll", "KorvoEditor.dll", "KorvoTestScripts.dll"});
  manager->Reset();
  manager->PostLoad(0);
  return manager;
}
