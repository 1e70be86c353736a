#pragma once
// Assets found by name.
//
// The built-in resources: the shaders, textures, meshes, materials, font,
// scripts and GUI skin that the engine itself needs, stored in the file
// "Library/korvo default resources". A fixed table, built once at graphics
// start-up, names each of them with its path id in that file;
// ResourceManager::GetResource finds one by class id and name and loads it
// on first use.
//
// ResourceManager: the global manager (slot 14) whose container maps
// lower-cased paths to objects, for the scripting call Resources.Load.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Object;

// One row of the built-in table.
struct BuiltinResource {
  const char* name = nullptr;  // the table's constant text, not copied
  int classID = -1;
  int localIdentifier = 0;
  int instanceID = 0;
};

// The table of built-in resources; not an Object. One static instance.
class BuiltinResourceManager {
 public:
  // Sets the file path, marks the table available and registers every row.
  // Needs the persistent manager.
  void InitializeBuiltinResources();
  // Adds one row, keeping the rows sorted by (name, class id); the instance id of (file path, local identifier) is
  // allocated now, the object is not loaded.
  void RegisterBuiltinResource(int localIdentifier, const char* name, const char* className);
  // The built-in object of that class and name, loaded when needed; null
  // (silently) when no row matches, null with an error when the row's object
  // cannot be loaded or has another class.
  Object* GetResource(int classID, const std::string& name);

  const std::vector<BuiltinResource>& GetEntries() const { return m_Entries; }
  const std::string& GetResourcePath() const { return m_ResourcePath; }
  bool IsAvailable() const { return m_Available; }
  // Forgets the table (process shutdown and tests).
  void Clear();

 private:
  std::vector<BuiltinResource> m_Entries;
  std::string m_ResourcePath;
  bool m_Available = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();

class ResourceManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(ResourceManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(ResourceManager)
 public:
  typedef std::multimap<std::string, PPtr<Object>> Container;
  typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

  ResourceManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~ResourceManager() override = default;
  bool SkipDependencyTracking() const override { return true; }

  static void InitializeBuiltinResources() { GetBuiltinResourceManager().InitializeBuiltinResources(); }
  static void RegisterBuiltinResource(int localIdentifier, const char* name, const char* className) {
    GetBuiltinResourceManager().RegisterBuiltinResource(localIdentifier, name, className);
  }
  static Object* GetResource(int classID, const std::string& name) {
    return GetBuiltinResourceManager().GetResource(classID, name);
  }

  // The entries whose key is path lower-cased.
  Range GetPathRange(const std::string& path) const;
  Container& GetContainer() { return m_Container; }

 private:
  Container m_Container;
};

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Container, "m_Container");
}

// The manager of slot 14, or null.
ResourceManager* GetResourceManager();

// Built-in lookups of one class each (null when absent).
Object* GetBuiltinShader(const std::string& name);
Object* GetBuiltinTexture2D(const std::string& name);
Object* GetBuiltinMaterial(const std::string& name);
Object* GetBuiltinMesh(const std::string& name);
Object* GetBuiltinFont(const std::string& name);
Object* GetBuiltinMonoScript(const std::string& name);
