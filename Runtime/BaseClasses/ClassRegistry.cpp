/*
 * Holds the single process-wide registry. RegisterRTTI creates a type record and links it to its
 * base record, which must already be registered. It also indexes the record by id and by name.
 * ClassRegistry stores each class's register, initialize and clean-up hooks by id.
 * InitializeAllClasses runs the register hooks, builds the derived-from matrix and publishes it
 * through gDerivedFromWords and gDerivedFromSide. CallClassInitializeHooks and CleanupAllClasses
 * then walk the same hooks in ascending id.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Utilities/BitArray.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

// Compares by content, so a lookup with any pointer to equal text finds the stored name.
struct CStringLess {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// A slot with all three hooks null counts as unclaimed, so registering only null hooks twice goes
// unnoticed.
struct ClassHooks {
  ClassRegistrationHook registerHook = nullptr;
  ClassRegistrationHook initializeHook = nullptr;
  ClassRegistrationHook cleanupHook = nullptr;
  bool Empty() const { return !registerHook && !initializeHook && !cleanupHook; }
};

// Records are never erased, so the raw pointers in recordsByID and nameIndex stay valid for the
// whole run.
struct Registry {
  std::map<int, std::unique_ptr<RTTI>> records;       // gRTTI, ascending class id
  // The same records by class id, for the lookup of every object created.
  std::vector<const RTTI*> recordsByID;
  // Each key points into a heap-allocated record's className, so rebalancing either map never
  // moves the text.
  std::map<const char*, int, CStringLess> nameIndex;  // keys are the records' names
  std::unique_ptr<std::vector<ClassHooks>> hooks;     // created on first registration
  int maxClassID = 0;                                 // ms_MaxClassID
  BitArray derivedFromMatrix;
  BitArray registeredClasses;
};

// Never destroyed: objects may still ask for class names during exit.
Registry& GetRegistry() {
  // Heap-allocated and never deleted, so it outlives static destructors.
  static Registry* registry = new Registry;
  return *registry;
}

const std::string& EmptyString() {
  static const std::string* empty = new std::string;
  return *empty;
}

// A class reaches itself. For example, Camera reaches Component through Behaviour.
bool ReachesThroughBases(const RTTI* derived, const RTTI* base) {
  for (const RTTI* r = derived; r != nullptr; r = r->base)
    if (r == base) return true;
  return false;
}

}  // namespace

namespace class_registry_detail {
// Plain zero-initialised data, so the type test works (answering false) at any time.
const uint32_t* gDerivedFromWords = nullptr;
unsigned gDerivedFromSide = 0;
}  // namespace class_registry_detail

using class_registry_detail::gDerivedFromSide;
using class_registry_detail::gDerivedFromWords;

void Object::RegisterClass() {
  // Base id -1 matches no record, so Object's base stays null.
  RegisterRTTI(ClassID(Object), -1, "Object", static_cast<int>(sizeof(Object)), nullptr, true);
}

void RegisterRTTI(int classID, int baseClassID, const char* name, int instanceSize, ObjectFactoryFunction factory,
                  bool isAbstract) {
  Registry& registry = GetRegistry();
  // For a duplicate id the first registration wins, and later calls are ignored without a message.
  if (registry.records.count(classID)) return;
  std::unique_ptr<RTTI> record(new RTTI);
  auto base = registry.records.find(baseClassID);
  // An unregistered base leaves the link null, so the class then looks like a root.
  record->base = base != registry.records.end() ? base->second.get() : nullptr;
  record->factory = factory;
  record->classID = classID;
  record->className = name;
  record->size = instanceSize;
  record->isAbstract = isAbstract;
  // Taken before the move: moving the unique_ptr does not relocate the string.
  const char* key = record->className.c_str();
  if (classID >= 0) {
    // Gaps fill with null; registering id 114 into a size-5 vector grows it to 115 entries.
    if (registry.recordsByID.size() <= static_cast<size_t>(classID)) registry.recordsByID.resize(classID + 1);
    registry.recordsByID[classID] = record.get();
  }
  registry.records.emplace(classID, std::move(record));
  // emplace keeps an existing name, so a second id with the same name is not indexed.
  registry.nameIndex.emplace(key, classID);
}

bool IsClassRegistered(int classID) { return GetRegistry().records.count(classID) != 0; }

void ClassRegistry(int classID, ClassRegistrationHook registerHook, ClassRegistrationHook initializeHook,
                   ClassRegistrationHook cleanupHook) {
  if (classID < 0) {
    Assert(classID >= 0);
    return;
  }
  Registry& registry = GetRegistry();
  if (!registry.hooks) registry.hooks.reset(new std::vector<ClassHooks>);
  std::vector<ClassHooks>& hooks = *registry.hooks;
  if (hooks.size() <= static_cast<size_t>(classID)) hooks.resize(classID + 1);
  if (!hooks[classID].Empty()) {
    ReportLogMessageString(Format("ClassID: %d is already registered. ClassID's have to be unique", classID), 0,
                           "Runtime/BaseClasses/BaseObject", 934, kError | kFatal | kReportBug);
  }
  hooks[classID].registerHook = registerHook;
  hooks[classID].initializeHook = initializeHook;
  hooks[classID].cleanupHook = cleanupHook;
}

void InitializeAllClasses() {
  Registry& registry = GetRegistry();
  if (!registry.hooks) return;
  // Index loop: a register hook never adds entries, but stay safe if it does.
  for (size_t i = 0; i < registry.hooks->size(); ++i)
    if ((*registry.hooks)[i].registerHook) (*registry.hooks)[i].registerHook();

  if (registry.records.empty()) return;
  // The last map key is the largest id; with 181 and no preset value, the side becomes 182.
  const int largest = registry.records.rbegin()->first;
  if (registry.maxClassID == 0)
    registry.maxClassID = largest + 1;
  else if (registry.maxClassID < largest + 1)
    ReportLogMessage("ms_MaxClassID < (--gRTTI.end ())->first + 1", 0, "Runtime/BaseClasses/BaseObject", 753,
                     kError);

  const int side = registry.maxClassID;
  // Bit l + k*side means class k derives from class l. With side 200, Camera (20) from Behaviour
  // (8) is bit 4008.
  registry.derivedFromMatrix.Init(static_cast<size_t>(side) * side);
  registry.registeredClasses.Init(side);
  // Classes at or above the side stay outside the matrix.
  auto inside = registry.records.lower_bound(side);
  for (auto k = registry.records.begin(); k != inside; ++k) {
    registry.registeredClasses.Set(k->first);
    for (auto l = registry.records.begin(); l != inside; ++l)
      if (ReachesThroughBases(k->second.get(), l->second.get()))
        registry.derivedFromMatrix.Set(static_cast<size_t>(l->first) + static_cast<size_t>(k->first) * side);
  }
  // Published only once the matrix is complete.
  gDerivedFromWords = registry.derivedFromMatrix.GetWords();
  gDerivedFromSide = static_cast<unsigned>(side);
}

void CallClassInitializeHooks() {
  Registry& registry = GetRegistry();
  if (!registry.hooks) return;
  for (size_t i = 0; i < registry.hooks->size(); ++i)
    if ((*registry.hooks)[i].initializeHook) (*registry.hooks)[i].initializeHook();
}

void CleanupAllClasses() {
  Registry& registry = GetRegistry();
  if (!registry.hooks) return;
  for (size_t i = 0; i < registry.hooks->size(); ++i)
    if ((*registry.hooks)[i].cleanupHook) (*registry.hooks)[i].cleanupHook();
  // Records survive; later ClassRegistry calls start a fresh hook vector.
  registry.hooks.reset();
}

const RTTI* Object::GetRTTI(int classID) {
  const std::vector<const RTTI*>& byID = GetRegistry().recordsByID;
  // The size_t cast turns negative ids into huge values, so they fall out of range and yield null,
  // as gaps do.
  return static_cast<size_t>(classID) < byID.size() ? byID[classID] : nullptr;
}

const std::string& Object::ClassIDToString(int classID) {
  const RTTI* rtti = GetRTTI(classID);
  // Unknown ids get a shared empty string rather than null.
  return rtti ? rtti->className : EmptyString();
}

int Object::StringToClassID(const char* name) {
  if (name == nullptr) return -1;
  const Registry& registry = GetRegistry();
  auto it = registry.nameIndex.find(name);
  return it != registry.nameIndex.end() ? it->second : -1;
}

int Object::StringToClassID(const std::string& name) { return StringToClassID(name.c_str()); }

int Object::GetSuperClassID(int classID) {
  const RTTI* rtti = GetRTTI(classID);
  // Gives 0 for Object, for unknown ids and for records without a base.
  return rtti && rtti->base ? rtti->base->classID : 0;
}

void Object::FindAllDerivedClasses(int classID, std::vector<int>& out, bool onlyNonAbstract) {
  const RTTI* base = GetRTTI(classID);
  if (!base) return;
  for (const auto& record : GetRegistry().records) {
    if (onlyNonAbstract && record.second->isAbstract) continue;
    // Includes the class itself, appends in ascending id and never clears out.
    if (ReachesThroughBases(record.second.get(), base)) out.push_back(record.first);
  }
}

// Stays 0 until SetMaxClassID or InitializeAllClasses sets it.
int Object::GetMaxClassID() { return GetRegistry().maxClassID; }

// Takes effect only for a later InitializeAllClasses; a value below the largest id + 1 is logged
// there.
void Object::SetMaxClassID(int maxClassID) { GetRegistry().maxClassID = maxClassID; }
