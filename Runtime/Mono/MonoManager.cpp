/*
 * Loads the script assemblies named in the stored list from the Managed folder. It then maps
 * engine class ids to managed classes and vtables and fills the common-class block. PostLoad picks
 * the assemblies with SelectAssemblies and hands the bits to ReloadAssembly. ReloadAssembly first
 * detaches every script instance and managed wrapper, then loads the images through LoadAssemblies
 * and publishes the engine image and class tables. When the engine image is missing, it resets all
 * of that to empty. m_LoadedImages is indexed like m_AssemblyNames, so an index found by name also
 * picks its image.
 */
#include "Runtime/Mono/MonoManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Mono/GUIScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

IMPLEMENT_CLASS(MonoManager)
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

namespace {

// An assembly name from the player data names a file directly inside the
// "Managed" folder; anything that could reach elsewhere is refused.
bool IsPlainAssemblyFileName(const std::string& name) {
  // Refuses the empty name, the two dot names and any name with either separator or an embedded
  // NUL, so GetAssemblyPath stays one level below Managed. For example, "../x.dll" and "a/b.dll"
  // fail and "Game.dll" passes.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

MonoManager::MonoManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {
  // Registering at construction lets code that runs while loading, such as MonoScript::Rebuild,
  // reach this manager through GetMonoManager.
  SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

MonoManager::~MonoManager() {
  // The published tables point into this object's vectors (see BuildClassTables), so they are
  // withdrawn before those vectors are freed.
  PublishClassTables(nullptr, nullptr, 0);
  SetScriptingEngineImage(nullptr, nullptr);
  SetStackTraceProvider(nullptr);
}

void MonoManager::PostLoad(int mode) {
  Super::PostLoad(mode);
  // The tools and the tests that read player data have no managed runtime:
  // the manager keeps its stored form and loads nothing.
  if (!IsMonoRuntimeRunning()) return;
  ReloadAssembly(SelectAssemblies());
}

std::vector<bool> MonoManager::SelectAssemblies() const {
  // Bits beyond the name list never exist: the selection has exactly one entry per stored name.
  std::vector<bool> selection(m_AssemblyNames.size(), false);
  if (!selection.empty()) selection[0] = true;
  // Index 1 is never set, whatever its name. With names {E, X, A, B} and only A's file present,
  // the result is {true, false, true, false}.
  for (size_t i = 2; i < selection.size(); ++i)
    selection[i] = IsPlainAssemblyFileName(m_AssemblyNames[i]) && IsFileCreated(MakeAbsolutePath(GetAssemblyPath(int(i))));
  return selection;
}

std::string MonoManager::GetAssemblyPath(int index) const {
  return AppendPathName("Managed", m_AssemblyNames[static_cast<size_t>(index)]);
}

// Returns kAllAssembliesLoaded when every selected image loaded and kAssemblyLoadFailed when some
// selected image failed but the engine image is there. It returns kEngineAssemblyMissing when
// index 0 has no image, whatever else loaded.
MonoManager::ReloadResult MonoManager::ReloadAssembly(const std::vector<bool>& selection) {
  // A second call only logs this and then goes on with the whole reload.
  if (!m_LoadedImages.empty()) ErrorString("Reload Assembly may not be called multiple times in the player");

  std::vector<int> behaviourIDs;
  // Every behaviour in memory drops its script instance, and below every object loses its managed
  // wrapper, so nothing made in managed code before this load stays attached. An id that no longer
  // resolves gives null and is skipped.
  Object::FindObjectIDsOfClass(ClassID(MonoBehaviour), &behaviourIDs, true);
  for (int id : behaviourIDs) {
    if (MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(IDToPointer(id))) behaviour->DropScriptInstance();
  }
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(Object), &objects);
  for (Object* object : objects) {
    if (object->GetManagedWrapper()) Object::SetManagedObject(object, nullptr);
  }

  LoadAssemblies(selection);
  // The helpers raise engine exceptions and read the common classes through
  // the hand-over; the block fills in place below.
  SetScriptingEngineImage(GetEngineImage(), &m_CommonClasses);
  ReloadResult result = kAllAssembliesLoaded;
  // Only a selected index whose slot stayed null is reported, once per assembly, with the manager
  // as the context object. Unselected indexes never count as failures.
  for (size_t i = 0; i < selection.size(); ++i) {
    if (!selection[i] || m_LoadedImages[i]) continue;
    ReportLogMessageString("Loading script assembly \"" + GetAssemblyPath(int(i)) + "\" failed!", 0, KORVO_FILE,
                           __LINE__, kError | kAssetImportError, 0, GetInstanceID());
    result = kAssemblyLoadFailed;
  }
  mono_gc_collect(mono_gc_max_generation());

  if (MonoImage* engine = GetEngineImage()) {
    BuildClassTables(engine);
    PopulateCommonClasses(*this);
    if (Object::FindObjectsOfClass(ClassID(MonoBehaviour), nullptr) != 0)
      ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindObjectsOfClass(ClassID(MonoScript), nullptr) != 0)
      ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
    CreateWindowsIDList();
    return result;
  }
  // Without the engine image the rest is unusable. Every image slot is nulled, the helpers see a
  // null image, and the tables are rebuilt at full size but all null. The common classes go back
  // to a default-constructed block.
  std::fill(m_LoadedImages.begin(), m_LoadedImages.end(), nullptr);
  SetScriptingEngineImage(nullptr, &m_CommonClasses);
  BuildClassTables(nullptr);
  m_CommonClasses = CommonMonoTypes();
  return kEngineAssemblyMissing;
}

// A selection shorter than the name list counts the missing bits as false. The image vector only
// grows up to the highest selected index plus one, and unselected slots inside its length are
// nulled.
void MonoManager::LoadAssemblies(const std::vector<bool>& selection) {
  for (size_t i = 0; i < m_AssemblyNames.size(); ++i) {
    if (i >= selection.size() || !selection[i]) {
      if (i < m_LoadedImages.size()) m_LoadedImages[i] = nullptr;
      continue;
    }
    if (m_LoadedImages.size() < i + 1) m_LoadedImages.resize(i + 1, nullptr);
    // The slot is nulled before any attempt, so every failure below leaves null for ReloadAssembly
    // to report.
    m_LoadedImages[i] = nullptr;
    if (!IsPlainAssemblyFileName(m_AssemblyNames[i])) {
      ErrorString("Assembly name \"" + m_AssemblyNames[i] +
                  "\" is not a file name inside the Managed folder; the assembly is not loaded.");
      continue;
    }
    const std::string path = MakeAbsolutePath(GetAssemblyPath(int(i)));
    std::string bytes;
    // An unreadable or absent file leaves the slot null without a message here.
    if (!ReadStringFromFile(&bytes, path)) continue;
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    // The third argument makes the runtime copy the data, since bytes is freed when this iteration
    // ends.
    MonoImage* image = mono_image_open_from_data_full(const_cast<char*>(bytes.data()), uint32_t(bytes.size()), 1,
                                                      &status, 0);
    if (!image || status != MONO_IMAGE_OK) {
      ConsolePrintf("Failed loading assembly %s\n", path.c_str());
      continue;
    }
    // Symbols beside the assembly give managed stack traces their locations.
    std::string symbols;
    if (ReadStringFromFile(&symbols, path + ".mdb"))
      mono_debug_open_image_from_memory(image, reinterpret_cast<const mono_byte*>(symbols.data()), int(symbols.size()));
    MonoAssembly* assembly = mono_assembly_load_from_full(image, path.c_str(), &status, 0);
    // The reference taken when opening is released whether or not the assembly loaded. On success
    // the slot takes the assembly's image.
    mono_image_close(image);
    if (!assembly) {
      ConsolePrintf("Failed loading assembly '%s'\n", path.c_str());
      continue;
    }
    m_LoadedImages[i] = mono_assembly_get_image(assembly);
  }
}

void MonoManager::BuildClassTables(MonoImage* image) {
  std::vector<int> classIDs;
  Object::FindAllDerivedClasses(ClassID(Object), classIDs, false);
  // Both tables are sized by the largest id among all classes derived from Object, so any known id
  // indexes them directly. For example, ids {0, 4, 114} give 115 entries.
  const int max = classIDs.empty() ? 0 : *std::max_element(classIDs.begin(), classIDs.end());
  m_ManagedClassByClassID.assign(size_t(max) + 1, nullptr);
  m_VTableByClassID.assign(size_t(max) + 1, nullptr);
  // Published before they are filled, so a null image or a missing managed Object class still
  // leaves valid all-null tables of the right size.
  PublishClassTables(m_ManagedClassByClassID.data(), m_VTableByClassID.data(), max + 1);
  if (!image) return;
  MonoClass* objectClass = mono_class_from_name(image, "KorvoEngine", "Object");
  if (!objectClass) return;
  for (int id : classIDs) {
    MonoClass* klass = FindManagedClassForClassID(image, objectClass, id);
    m_ManagedClassByClassID[size_t(id)] = klass;
    // The vtable comes from the current domain; it stays null when no class was found.
    m_VTableByClassID[size_t(id)] = klass ? mono_class_vtable(mono_domain_get(), klass) : nullptr;
  }
}

// Climbs from the class through its super classes until a KorvoEngine class of that name derives
// from the managed Object. An engine class with no managed counterpart gets its nearest ancestor's
// class, and reaching id 0 without a match gives null.
MonoClass* MonoManager::FindManagedClassForClassID(MonoImage* image, MonoClass* objectClass, int classID) const {
  for (;;) {
    MonoClass* klass = mono_class_from_name(image, "KorvoEngine", Object::ClassIDToString(classID).c_str());
    if (klass && mono_class_is_subclass_of(klass, objectClass, 0)) return klass;
    if (classID == 0) return nullptr;
    classID = Object::GetSuperClassID(classID);
  }
}

MonoClass* MonoManager::GetClassForClassID(int classID) const {
  // Negative or out-of-range ids give null instead of indexing past the table.
  return classID >= 0 && size_t(classID) < m_ManagedClassByClassID.size() ? m_ManagedClassByClassID[size_t(classID)]
                                                                            : nullptr;
}

MonoClass* MonoManager::FindScriptClass(const std::string& className, const std::string& nameSpace,
                                        const std::string& assemblyName) const {
  MonoImage* image = nullptr;
  const int index = FindAssemblyNameIndex(assemblyName);
  // A name in the stored list picks its own slot, which is null if that assembly did not load. Any
  // other name is looked up among the assemblies the runtime already holds.
  if (index >= 0) {
    // Indexes past the image vector belong to names that were never selected, so nothing is
    // searched.
    if (size_t(index) >= m_LoadedImages.size()) return nullptr;
    image = m_LoadedImages[size_t(index)];
  } else {
    MonoAssemblyName* name = mono_assembly_name_new(assemblyName.c_str());
    if (name) {
      MonoAssembly* assembly = mono_assembly_loaded(name);
      mono_assembly_name_free(name);
      image = assembly ? mono_assembly_get_image(assembly) : nullptr;
    }
  }
  return image ? mono_class_from_name(image, nameSpace.c_str(), className.c_str()) : nullptr;
}

int MonoManager::FindImageIndex(MonoImage* image) const {
  for (size_t i = 0; i < m_LoadedImages.size(); ++i)
    if (m_LoadedImages[i] == image) return int(i);
  return -1;
}

int MonoManager::FindAssemblyNameIndex(const std::string& name) const {
  for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    if (m_AssemblyNames[i] == name) return int(i);
  return -1;
}

MonoClass* MonoManager::FindCommonClass(const char* name, bool optional) const {
  MonoImage* image = GetEngineImage();
  MonoClass* klass = image ? mono_class_from_name(image, "KorvoEngine", name) : nullptr;
  // Optional classes may be absent silently; required ones log an error but still return null.
  if (!klass && !optional)
    ErrorString(std::string("Mono Class ") + name + " couldn't be found! This might lead to random crashes later on!");
  return klass;
}

MonoMethod* MonoManager::FindEngineMethodOptional(const char* className, const char* methodName) const {
  // Unlike FindCommonClass, this searches every loaded image in index order. It takes the first
  // method of that name with any parameter count (-1).
  MonoClass* klass = FindClassInImages("KorvoEngine", className);
  return klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* MonoManager::FindCommonMethod(const char* className, const char* methodName) const {
  MonoMethod* method = FindEngineMethodOptional(className, methodName);
  if (!method)
    ErrorString(std::string("Mono Class ") + className + " and method " + methodName +
                " couldn't be found! This might lead to random crashes later on!");
  return method;
}

MonoClass* MonoManager::FindClassInImages(const char* nameSpace, const char* name) const {
  for (MonoImage* image : m_LoadedImages) {
    if (!image) continue;
    if (MonoClass* klass = mono_class_from_name(image, nameSpace, name)) return klass;
  }
  return nullptr;
}

MonoScript* MonoManager::FindScriptByClassName(const std::string& className) {
  // Erase returns the next iterator, so a reference whose script no longer resolves is removed and
  // the walk goes on. The first match in set order wins, and later duplicates are never reached.
  for (Scripts::iterator it = m_Scripts.begin(); it != m_Scripts.end();) {
    MonoScript* script = dynamic_korvo_cast<MonoScript>(it->Deref());
    if (!script) {
      it = m_Scripts.erase(it);
      continue;
    }
    if (script->GetShortClassName() == className) return script;
    ++it;
  }
  return nullptr;
}

MonoScript* MonoManager::FindScriptByClass(MonoClass* klass) {
  // Same pruning walk as above, matching the resolved class pointer instead of the short name.
  for (Scripts::iterator it = m_Scripts.begin(); it != m_Scripts.end();) {
    MonoScript* script = dynamic_korvo_cast<MonoScript>(it->Deref());
    if (!script) {
      it = m_Scripts.erase(it);
      continue;
    }
    if (script->GetClass() == klass) return script;
    ++it;
  }
  return nullptr;
}

// Null until a MonoManager constructor has registered itself in the context.
MonoManager* GetMonoManager() { return static_cast<MonoManager*>(GetManagerFromContext(ManagerContext::kMonoManager)); }
