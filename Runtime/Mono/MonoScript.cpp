/*
 * Turns a script asset's stored class name, namespace and assembly name into a managed class and a
 * table of the methods the engine calls on it. Rebuild runs after load and resolves the class
 * through the manager. It then calls Init, which classifies the class, gathers instance methods by
 * name, and fills the fixed slots and then one slot per script message. Each method's parameters
 * are checked, and mismatches are reported as script compile errors. Each filled parameterless
 * slot also gets a compiled entry, and destroying a script releases every behaviour that refers to
 * it.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/NetworkRPCScripting.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(MonoScript)
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

namespace {

constexpr int kScriptErrorMode = kScriptCompileError | kLog;

// Indexed by fixed slot number in Init. Start and Main appear twice because FillFixedSlot keeps a
// method that returns an enumerator only in the coroutine slots.
const char* const kFixedSlotNames[MonoScript::kMessageSlotBase] = {
    "Update",      "LateUpdate",   "FixedUpdate",       "Awake",        "Start",
    "Main",        "OnRenderObject", "OnEnable",        "OnDisable",    "OnDisableINTERNAL",
    "Start",       "Main",         "OnRenderImage",     "OnDrawGizmos", "OnGUI",
    "OnValidate",  "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy"};

void ReportScriptError(const MonoScript& script, const std::string& message) {
  MonoManager* manager = GetMonoManager();
  // The script is the context object of the entry; the manager's id goes in the last argument, or
  // 0 when no manager exists.
  ReportLogMessageString(message, 0, KORVO_FILE, __LINE__, kScriptErrorMode, script.GetInstanceID(),
                         manager ? manager->GetInstanceID() : 0);
}

// The parameter's class is System.Object or klass derives from it.
bool ParameterAccepts(MonoClass* parameter, MonoClass* klass) {
  // A System.Object parameter accepts any class. Otherwise the argument class must pass
  // IsSubclassOf against the parameter class.
  return parameter && (parameter == mono_get_object_class() || IsSubclassOf(klass, parameter, true));
}

// The count is checked before the type, so a wrong count gives only the count message. With report
// false the check is silent, so one signature can be tried before another.
bool CheckOneParameterFunction(const MonoScript& script, MonoMethod* method, MonoClass* klass, bool report) {
  const std::string name = GetMethodName(method);
  if (GetParameterCount(method) != 1) {
    if (report)
      ReportScriptError(script, "Script error: " + name + ".\nThe function must have exactly 1 parameter.\n"
                                "The function will be ignored.");
    return false;
  }
  if (!ParameterAccepts(GetParameterClass(method, 0), klass)) {
    if (report)
      ReportScriptError(script, "Script error: " + name + ".\nThe function parameter has to be of type: " +
                                    GetClassName(klass) + "\nThe function will be ignored.");
    return false;
  }
  return true;
}

bool CheckTwoParameterFunction(const MonoScript& script, MonoMethod* method, MonoClass* first, MonoClass* second,
                               bool report) {
  const std::string name = GetMethodName(method);
  if (GetParameterCount(method) != 2) {
    if (report)
      ReportScriptError(script, "Script error: " + name + ".\nThe function must have exactly 2 parameters.\n"
                                "The function will be ignored.");
    return false;
  }
  // Both positions must accept their classes; the single message names both expected types.
  if (!ParameterAccepts(GetParameterClass(method, 0), first) || !ParameterAccepts(GetParameterClass(method, 1), second)) {
    if (report)
      ReportScriptError(script, "Script error: " + name + ".\nThe function parameters have to of type: " +
                                    GetClassName(first) + " and " + GetClassName(second) +
                                    "\nThe function will be ignored.");
    return false;
  }
  return true;
}

// Message parameter classes such as Collider may have no class in this
// player yet; the engine class table still knows their names and bases.
const EngineClassInfo* FindEngineClass(int classID) {
  // Linear search over the static table; null for an id it lacks.
  for (const EngineClassInfo& row : kEngineClassTable)
    if (row.classID == classID) return &row;
  return nullptr;
}

std::string EngineClassNameOf(int classID) {
  const EngineClassInfo* row = FindEngineClass(classID);
  return row ? row->name : "";
}

bool EngineClassDerivesFrom(int classID, int baseClassID) {
  // The live class registry is asked first. Then the static table is climbed by base ids, so a
  // class absent from this player still resolves, and the climb ends at the first base id with no
  // row.
  if (Object::IsDerivedFromClassID(classID, baseClassID)) return true;
  for (const EngineClassInfo* row = FindEngineClass(classID); row; row = FindEngineClass(row->baseClassID))
    if (row->classID == baseClassID) return true;
  return false;
}

MonoScript::CompiledEntry GetCompiledEntry(MonoMethod* method) {
  // JIT-compiled code: the entry is an unmanaged thunk that calls the method
  // without the runtime's invoke path.
  if (!method || GetParameterCount(method) != 0) return nullptr;
  return reinterpret_cast<MonoScript::CompiledEntry>(mono_method_get_unmanaged_thunk(method));
}

}  // namespace

MonoScript::MonoScript(BaseAllocator* allocator, ObjectCreationMode mode) : TextAsset(allocator, mode) {}

MonoScript::~MonoScript() {
  std::vector<Object*> behaviours;
  Object::FindObjectsOfClass(ClassID(MonoBehaviour), &behaviours);
  // Behaviours are matched by the script reference's instance id, so each one that refers to this
  // asset is released before it goes.
  for (Object* object : behaviours) {
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetScript().GetInstanceID() == GetInstanceID()) behaviour->ReleaseForScriptUnload();
  }
}

void MonoScript::PostLoad(int mode) {
  TextAsset::PostLoad(mode);
  // A load done on the loading thread already rebuilt in PostLoadThreaded, so it is not repeated
  // here.
  if ((mode & kPostLoadFromLoadingThread) == 0) Rebuild();
}

void MonoScript::PostLoadThreaded() {
  TextAsset::PostLoadThreaded();
  Rebuild();
}

void MonoScript::Rebuild() {
  MonoManager* manager = GetMonoManager();
  // Without a manager the class is null and the script ends as kClassNotFound.
  Init(manager ? manager->FindScriptClass(m_ClassName, m_Namespace, m_AssemblyName) : nullptr);
}

bool MonoScript::Init(MonoClass* klass) {
  // Slot tables are cleared first, so an early return leaves no slots from a previous class.
  m_Methods.clear();
  m_Entries.clear();
  m_Class = klass;
  if (!klass) {
    m_ScriptKind = kClassNotFound;
    return false;
  }
  if (IsAbstractClass(klass)) {
    m_ScriptKind = kAbstractClass;
    return false;
  }
  MonoManager* manager = GetMonoManager();
  const CommonMonoTypes empty;
  const CommonMonoTypes& common = manager ? manager->GetCommonClasses() : empty;
  // The checks run in order, so a class deriving from both bases is classed as a behaviour.
  if (IsSubclassOf(klass, common.monoBehaviour, true))
    m_ScriptKind = kBehaviourScript;
  else if (IsSubclassOf(klass, common.scriptableObject, true))
    m_ScriptKind = kScriptableObjectScript;
  else
    m_ScriptKind = kNotAScriptClass;
  // An editor script keeps only the scriptable-object kind, as kEditorScriptableObjectScript. An
  // editor behaviour becomes kNotAScriptClass and gets no tables.
  if (m_IsEditorScript)
    m_ScriptKind = m_ScriptKind == kScriptableObjectScript ? kEditorScriptableObjectScript : kNotAScriptClass;
  if (m_ScriptKind == kNotAScriptClass) return false;

  // The most derived method of a name wins; the engine's own bases are not walked.
  m_MethodMap.clear();
  // Walks from the class through its parents and stops at MonoBehaviour or the root. emplace never
  // replaces, so the first method met under a name stays, including the first of several overloads
  // in one class; static methods are skipped.
  for (MonoClass* walk = klass; walk && walk != common.monoBehaviour; walk = mono_class_get_parent(walk)) {
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(walk, &iterator)) {
      if (!IsStaticMethod(method)) m_MethodMap.emplace(mono_method_get_name(method), method);
    }
  }
  m_RPCMethods = RegisterScriptRPCMethods(klass);

  const int messageCount = GetMessageHandler().GetMessageCount();
  // Slots below kMessageSlotBase are the fixed names, and slot kMessageSlotBase + id holds message
  // id's method. For example, 40 messages give kMessageSlotBase + 40 slots.
  m_Methods.assign(size_t(kMessageSlotBase + messageCount), nullptr);
  m_Entries.assign(m_Methods.size(), nullptr);
  for (int slot = 0; slot < kMessageSlotBase; ++slot) FillFixedSlot(slot, kFixedSlotNames[slot]);
  for (int message = 0; message < messageCount; ++message) FillMessageSlot(message);
  // Entries are taken only after every slot is filled, so they match the final methods.
  for (size_t i = 0; i < m_Methods.size(); ++i) m_Entries[i] = GetCompiledEntry(m_Methods[i]);
  return true;
}

void MonoScript::FillFixedSlot(int slot, const char* name) {
  MonoMethod* method = FindMethod(name);
  if (!method) return;
  const CommonMonoTypes& common = GetMonoManager()->GetCommonClasses();
  bool accepted;
  switch (slot) {
    case kRenderImage:
      accepted = CheckTwoParameterFunction(*this, method, common.renderTexture, common.renderTexture, true);
      break;
    case kSerializeNetView:
      // A network view serializer may take the stream alone or the stream and the message info.
      // The one-parameter try is silent, so only the two-parameter failure is reported.
      accepted = CheckOneParameterFunction(*this, method, common.bitStream, false) ||
                 CheckTwoParameterFunction(*this, method, common.bitStream, common.networkMessageInfo, true);
      break;
    case kNetworkInstantiate:
      accepted = CheckOneParameterFunction(*this, method, common.networkMessageInfo, true);
      break;
    default:
      // Every other fixed slot takes no parameters, and a coroutine is allowed only in the
      // coroutine slots.
      if (GetParameterCount(method) != 0) {
        ReportScriptError(*this, std::string("Script error: ") + name + "() can not take parameters.");
        return;
      }
      if (ReturnsEnumerator(method)) {
        // A coroutine Start or Main leaves the plain slot empty without an error, since the
        // coroutine slots take it.
        if (slot == kStart || slot == kMain) return;
        if (slot != kCoroutineStart && slot != kCoroutineMain) {
          ReportScriptError(*this, std::string("Script error: ") + name + "() can not be a coroutine.");
          return;
        }
      }
      accepted = true;
  }
  if (accepted) m_Methods[size_t(slot)] = method;
}

void MonoScript::FillMessageSlot(int messageID) {
  const MessageIdentifier message = GetMessageHandler().GetMessageIdentifier(messageID);
  // Only messages flagged for scripts and carrying a name are looked up.
  if ((message.options & MessageIdentifier::kSendToScripts) == 0 || !message.messageName) return;
  MonoMethod* method = FindMethod(message.messageName);
  if (!method) return;
  const std::string name = message.messageName;
  const int parameters = GetParameterCount(method);
  if (parameters > 1) {
    ReportScriptError(*this, "Script error: " + name + "\nThe message must have 0 or 1 parameters.\n"
                             "The message will be ignored.");
    return;
  }
  if (parameters == 1) {
    // A parameter class id of 0 marks a message that passes nothing.
    if (message.parameterClassID == 0) {
      ReportScriptError(*this, "Script error: " + name + "\nThe message may not have any parameters.\n"
                               "The message will be ignored.");
      return;
    }
    MonoManager* manager = GetMonoManager();
    MonoClass* parameterClass = GetParameterClass(method, 0);
    const int parameter = message.parameterClassID;
    const int code = GetParameterTypeCode(method, 0);
    MonoClass* named = message.scriptParameterName && manager->GetEngineImage()
                           ? mono_class_from_name(manager->GetEngineImage(), "KorvoEngine", message.scriptParameterName)
                           : nullptr;
    // Accepted cases are these: the class the message names in the engine image, System.Object, or
    // the Collision class for collision messages. Anything is accepted for controller-hit
    // messages, and int, bool and float messages accept the matching type code.
    bool accepted = (named && named == parameterClass) || parameterClass == mono_get_object_class() ||
                    (parameter == kMessageParameterCollision && parameterClass == manager->GetCommonClasses().collision &&
                     parameterClass != nullptr) ||
                    parameter == kMessageParameterControllerHit ||
                    (parameter == kMessageParameterInt && code == MONO_TYPE_I4) ||
                    (parameter == kMessageParameterBool && code == MONO_TYPE_BOOLEAN) ||
                    (parameter == kMessageParameterFloat && code == MONO_TYPE_R4);
    // Ids below kMessageParameterInt are engine class ids. A method parameter typed as a base of
    // the message's class passes, even when that class has no managed class here.
    if (!accepted && parameter < kMessageParameterInt) {
      const int classID = ManagedClassToClassID(parameterClass);
      accepted = classID != -1 && EngineClassDerivesFrom(parameter, classID);
    }
    if (!accepted) {
      std::string expected;
      // The expected name falls back from Collision to the engine table's name to the message's
      // script name, and may stay empty.
      if (parameter == kMessageParameterCollision)
        expected = "Collision";
      else if (!EngineClassNameOf(parameter).empty())
        expected = EngineClassNameOf(parameter);
      else if (message.scriptParameterName)
        expected = message.scriptParameterName;
      ReportScriptError(*this, "Script error: " + name + "\nThis message parameter has to be of type: " + expected +
                                   "\nThe message will be ignored.");
      return;
    }
  }
  // Only an accepted or parameterless method reaches its slot; every rejection above returned
  // first.
  m_Methods[size_t(kMessageSlotBase + messageID)] = method;
}

void MonoScript::InitFromClass(MonoClass* klass) {
  // The names are taken from a live class, the hash is reset and the asset is marked as not an
  // editor script. The assembly name is left unchanged when the image has no assembly or the name
  // is null.
  m_ClassName = mono_class_get_name(klass);
  m_Namespace = mono_class_get_namespace(klass);
  m_PropertiesHash = 0;
  if (MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass))) {
    if (const char* name = mono_assembly_name_get_name(mono_assembly_get_name(assembly))) m_AssemblyName = name;
  }
  m_IsEditorScript = false;
}

MonoMethod* MonoScript::FindMethod(const std::string& name) const {
  // Null without a class, even if the map still holds entries.
  if (!m_Class) return nullptr;
  const MethodMap::const_iterator it = m_MethodMap.find(name);
  return it == m_MethodMap.end() ? nullptr : it->second;
}

std::string MonoScript::GetQualifiedClassName() const {
  return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

MonoScript* MakeScriptAssetForClass(MonoClass* klass) {
  MonoScript* script = static_cast<MonoScript*>(Object::CreateInstance(ClassID(MonoScript)));
  if (!script) return nullptr;
  script->Reset();
  script->InitFromClass(klass);
  // Added to the manager's set before PostLoad, so lookups by class or name can find it. PostLoad
  // then rebuilds from the names InitFromClass just stored.
  if (MonoManager* manager = GetMonoManager()) manager->AddScript(script);
  script->PostLoad(kPostLoadCreated);
  return script;
}
