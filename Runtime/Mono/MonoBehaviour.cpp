/*
 * Native side of a script component. It binds a managed instance of the script's class to the
 * behaviour and joins the update, fixed update, late update, render-object, GUI and image-filter
 * lists according to which method slots the script has. It runs the lifecycle calls in order:
 * awake, enable, start, disable, destroy. Any script call can destroy the behaviour, so each step
 * after one checks a DestructionWatch and stops if the object is gone. Awake and start may be
 * deferred as delayed calls. Methods that return an enumerator are run as coroutines.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/PhysicsBindings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Threads/CurrentThreadID.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(MonoBehaviour)
IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

namespace {

// Deferred calls run in the first delayed-call pass (fixed step, update or
// frame start); all awake calls before any start call.
constexpr float kAwakeDelay = -1000.0f;
constexpr float kStartDelay = -10.0f;
constexpr int kDeferredCallMode = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                                  DelayedCallManager::kRunStartupFrame;
// Invokes skip the start-up frame, unlike the deferred awake and start calls.
constexpr int kInvokeMode = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate;
// Missing or unusable scripts are reported at warning level, not as errors.
constexpr int kMissingScriptMode = kScriptingWarning;

void DelayedAwake(Object* object, void*) { static_cast<MonoBehaviour*>(object)->CallAwake(); }
void DelayedStart(Object* object, void*) { static_cast<MonoBehaviour*>(object)->CallStart(); }

// Skipped when the instance was dropped while the invoke was pending. userData is the name copy
// made by InvokeDelayed.
void InvokeCallback(Object* object, void* userData) {
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
  if (behaviour->GetInstance()) behaviour->CallMethodByName(static_cast<const char*>(userData));
}
// Frees the malloc'd name copy when the delayed call is removed.
void FreeInvokeName(void* userData) { std::free(userData); }
// Compares by content, so the temporary string passed by CancelInvoke matches the heap copy stored
// with the call.
bool InvokeNameEquals(void* userData, void* name) {
  return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}

// Finds out whether a script call destroyed the behaviour: one that the
// object map knew before the call must still be there afterwards. One that
// it does not know yet (being loaded) is not destroyed by scripts.
class DestructionWatch {
 public:
  // Records the object as mapped only on the main thread, and only when a lookup by id already
  // returns this object. Otherwise Survived returns true.
  explicit DestructionWatch(const MonoBehaviour* behaviour)
      : m_Behaviour(behaviour),
        m_InstanceID(behaviour->GetInstanceID()),
        m_Mapped(CurrentThread::IsMain() && StillExists(m_InstanceID, behaviour)) {}
  bool Survived() const { return !m_Mapped || StillExists(m_InstanceID, m_Behaviour); }

 private:
  const MonoBehaviour* m_Behaviour;
  int m_InstanceID;
  bool m_Mapped;
};

// The render manager's call for its "OnRenderObject" list: as a per-frame
// call, the one-time start first.
void CallRenderObject(Behaviour& behaviour) {
  // CallUpdateSlot runs the one-time start first, when it has not run yet.
  static_cast<MonoBehaviour&>(behaviour).CallUpdateSlot(MonoScript::kRenderObject);
}

void HandleScriptMessage(Object* receiver, int messageID, MessageData& data) {
  // Registered for every message of this class; the behaviour looks up the method slot for the id
  // itself.
  static_cast<MonoBehaviour*>(receiver)->DispatchMessage(messageID, data);
}
bool CanHandleScriptMessage(Object* receiver, int messageID, MessageData&) {
  return static_cast<MonoBehaviour*>(receiver)->CanHandleMessage(messageID);
}

void ReportBehaviourError(const std::string& message, const Object& behaviour) {
  // Attributed to the behaviour's instance id, so the log entry points at it.
  ReportLogMessageString(message, 0, KORVO_FILE, __LINE__, kError, behaviour.GetInstanceID());
}

void ReportMissingScript(const char* message, const Object& behaviour) {
  ReportLogMessageString(message, 0, KORVO_FILE, __LINE__, kMissingScriptMode, behaviour.GetInstanceID());
}

// Invokes without arguments, through the compiled entry when there is one.
// Only a start slot may hold a method returning an enumerator; the result of
// any other entry is not a value (void methods leave the register as is).
MonoObject* InvokeWithEntry(MonoMethod* method, MonoScript::CompiledEntry entry, MonoObject* instance,
                            MonoObject** exception, bool mayReturnEnumerator) {
  *exception = nullptr;
  if (entry) {
    MonoObject* result = entry(instance, exception);
    // A compiled entry returns whatever was in the return register, so its result is only used for
    // an enumerator-returning start method.
    return mayReturnEnumerator && ReturnsEnumerator(method) ? result : nullptr;
  }
  // Without an entry, the runtime invoke returns a real value, or null for void methods.
  return mono_runtime_invoke(method, instance, nullptr, exception);
}

MonoObject* BoxValue(MonoClass* klass, void* value) { return mono_value_box(mono_domain_get(), klass, value); }

}  // namespace

MonoBehaviour::MonoBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode),
      m_UpdateNode(this),
      m_FixedUpdateNode(this),
      m_LateUpdateNode(this),
      m_RenderObjectNode(this) {}

// Coroutines and GUI membership are dropped while the instance is still bound. Then the four list
// nodes are unlinked, so no manager calls into a freed behaviour.
MonoBehaviour::~MonoBehaviour() {
  StopAllCoroutines();
  LeaveGUI();
  DropScriptInstance();
  m_UpdateNode.RemoveFromList();
  m_FixedUpdateNode.RemoveFromList();
  m_LateUpdateNode.RemoveFromList();
  m_RenderObjectNode.RemoveFromList();
}

void MonoBehaviour::InitializeClass() {
  // Every message for this class goes through this single handler pair.
  RegisterAllMessagesHandler(ClassID(MonoBehaviour), &HandleScriptMessage, &CanHandleScriptMessage);
  // The render manager calls CallRenderObject for each entry in its render-object list.
  RenderManager::SetRenderObjectCall(&CallRenderObject);
}

void MonoBehaviour::CleanupClass() { RenderManager::SetRenderObjectCall(nullptr); }

const char* MonoBehaviour::GetName() const {
  // Without a game object, the name lives in m_Name.
  if (GetGameObjectPtr()) return Behaviour::GetName();
  return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name) {
  if (GetGameObjectPtr())
    Behaviour::SetName(name);
  else
    m_Name = name ? name : "";
}

std::string MonoBehaviour::GetQualifiedClassName() const {
  MonoScript* script = dynamic_korvo_cast<MonoScript>(m_Script.Deref());
  return script ? script->GetQualifiedClassName() : std::string();
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* instance) {
  if (script == m_Script) {
    // Reassigning the same script does not rebuild anything. In play mode, a null script is
    // reported as missing.
    if (IsWorldPlaying() && script.IsNull()) ReportMissingScript("The referenced script on this Behaviour is missing!", *this);
    return;
  }
  m_Script = script;
  // The behaviour leaves the manager lists before the rebuild, so disable runs on the old
  // instance. It then rejoins with the new instance, unless disabling destroyed it.
  const DestructionWatch watch(this);
  const bool added = IsAddedToManager();
  if (added) {
    // "OnDisable" may destroy the behaviour.
    RemoveFromManager();
    if (!watch.Survived()) return;
  }
  CreateScriptInstance(instance);
  if (added && watch.Survived()) AddToManager();
}

void MonoBehaviour::CreateScriptInstance(MonoObject* instance) {
  // Any previous instance is unbound first.
  DropScriptInstance();
  MonoScript* script = dynamic_korvo_cast<MonoScript>(m_Script.Deref());
  // A script loaded on demand, before its own post-load, is bound here.
  if (script && script->GetScriptKind() == MonoScript::kNotClassified) script->Rebuild();
  // -1 stands for "no script".
  const int kind = script ? script->GetScriptKind() : -1;
  if (IsWorldPlaying()) {
    if (!script)
      ReportMissingScript("The referenced script on this Behaviour is missing!", *this);
    else if (kind == MonoScript::kClassNotFound)
      ReportMissingScript((std::string("The class defined in script file named '") + script->GetName() +
                           "' does not match the file name!").c_str(), *this);
    else if (kind == MonoScript::kNotAScriptClass)
      ReportMissingScript("The class defined in the script is not derived from MonoBehaviour or ScriptableObject!", *this);
    else if (kind == MonoScript::kAbstractClass)
      ReportMissingScript(("The class in script file named '" + script->GetShortClassName() +
                           "' is abstract. Change script to be not abstract!").c_str(), *this);
    else if (kind == MonoScript::kNotClassified)
      ReportMissingScript(("The class in script file named '" + script->GetShortClassName() +
                           "' is not yet initialized!").c_str(), *this);
  }
  m_ScriptKind = kind;
  // Other kinds leave no instance, so calls that check GetInstance return early.
  if (kind != MonoScript::kBehaviourScript && kind != MonoScript::kScriptableObjectScript &&
      kind != MonoScript::kEditorScriptableObjectScript)
    return;
  m_Class = script->GetClass();
  if (instance) {
    // A caller-provided instance is bound as it is, and no constructor runs for it.
    BindScriptingWrapper(instance, this);
  } else {
    // Bound before its constructor runs, so the wrapper fields are valid there.
    MonoObject* created = mono_object_new(mono_domain_get(), m_Class);
    // If allocation fails, the method tables stay null.
    if (!created) return;
    BindScriptingWrapper(created, this);
    const int id = GetInstanceID();
    const DestructionWatch watch(this);  // the constructor may destroy it
    MonoException* exception = nullptr;
    CallDefaultConstructor(created, &exception);
    if (exception) LogMonoException(reinterpret_cast<MonoObject*>(exception), id);
    // If the constructor destroyed the behaviour, this returns without touching any more members.
    if (!watch.Survived()) return;
  }
  // Pointers into the script's own tables, set only once the instance exists and survived its
  // constructor.
  m_Methods = &script->GetMethods();
  m_Entries = &script->GetEntries();
  m_MethodMap = &script->GetMethodMap();
}

void MonoBehaviour::DropScriptInstance() {
  // Leaves the GUI and frees the GUI id list before the instance is unbound.
  LeaveGUI();
  ReleaseGUIIDList();
  if (MonoObject* instance = GetManagedWrapper()) {
    ScriptingWrapperFields& fields = GetWrapperFields(instance);
    // The managed wrapper stays, but its id and cached pointer are zeroed, which cuts its link to
    // this object.
    fields.instanceID = 0;
    fields.cachedPtr = nullptr;
    Object::SetManagedObject(this, nullptr);
  }
  m_Class = nullptr;
  m_Methods = nullptr;
  m_Entries = nullptr;
  m_MethodMap = nullptr;
  m_ScriptKind = -1;
}

void MonoBehaviour::ReleaseForScriptUnload() {
  // With nothing bound, there are no calls to cancel.
  if (!GetInstance()) return;
  // Pending invokes and deferred awake or start calls would otherwise run against the dropped
  // instance.
  CancelAllCallDelayed(PPtr<Object>(this));
  DropScriptInstance();
}

// True when there is no script or instance, or when the disable handlers ran and the same live
// instance is still bound. False when a handler destroyed the behaviour or changed its instance.
bool MonoBehaviour::PrepareForUnload() {
  MonoObject* instance = GetInstance();
  if (m_Script.IsNull() || !instance) return true;
  const DestructionWatch watch(this);
  if (m_Methods) {
    CallMethodOnInstance(GetMethod(MonoScript::kDisable));
    // The handler may have destroyed or rebound the behaviour.
    if (!watch.Survived()) return false;
    // The internal disable runs only if the first handler neither swapped nor killed the instance.
    if (GetInstance() == instance && IsScriptingObjectAlive(instance))
      CallMethodOnInstance(GetMethod(MonoScript::kDisableInternal));
    if (!watch.Survived()) return false;
  }
  return GetInstance() == instance && IsScriptingObjectAlive(instance);
}

MonoMethod* MonoBehaviour::FindMethod(const std::string& name) const {
  // Returns null when there is no instance, even if a method map is set.
  if (!GetInstance() || !m_MethodMap) return nullptr;
  const MonoScript::MethodMap::const_iterator it = m_MethodMap->find(name);
  return it == m_MethodMap->end() ? nullptr : it->second;
}

void MonoBehaviour::PostLoad(int mode) {
  // Every script call below may destroy this behaviour: each step first
  // finds it again by its instance id.
  const DestructionWatch watch(this);
  // Supported messages are refreshed before the base post-load runs.
  if (Korvo::GameObject* gameObject = GetGameObjectPtr()) gameObject->RefreshSupportedMessages();
  Behaviour::PostLoad(mode);
  if (!watch.Survived()) return;
  MonoObject* instance = GetInstance();
  const bool live = IsScriptingObjectAlive(instance);
  if (live && !m_DidAwake && IsActive()) {
    // Loaded without being created or activated now (for example, mode kPostLoadFromFile alone):
    // awake waits for the first delayed-call pass. Otherwise awake runs at once, and post-load
    // stops if awake destroyed the behaviour.
    if ((mode & (kPostLoadCreated | kPostLoadActivated)) == 0)
      CallDelayed(&DelayedAwake, PPtr<Object>(this), kAwakeDelay, nullptr, 0.0f, nullptr, kDeferredCallMode);
    else if (!CallAwake())
      return;
  } else if (live && !m_DidAwake && IsScriptableObjectKind()) {
    m_DidAwake = true;
    CallMethodOnInstance(GetMethod(MonoScript::kEnable));
    if (!watch.Survived()) return;
    CallMethodOnInstance(GetMethod(MonoScript::kAwake));
    if (!watch.Survived()) return;
  }
  // Validate runs only when the object was not loaded from file. For a behaviour script, it also
  // needs a game object.
  if ((mode & kPostLoadFromFile) == 0 && IsScriptingObjectAlive(GetInstance()) && HasSlot(MonoScript::kValidate) &&
      (m_ScriptKind != MonoScript::kBehaviourScript || GetGameObjectPtr()))
    CallMethodOnInstance(GetMethod(MonoScript::kValidate));
}

void MonoBehaviour::ContextualReset() {
  // The player always plays; Reset is an editing call.
}

void MonoBehaviour::AddToManager() {
  if (!GetInstance()) return;
  // Start is only queued here; it runs in the first delayed-call pass.
  if (HasSlot(MonoScript::kCoroutineStart) || HasSlot(MonoScript::kCoroutineMain))
    CallDelayed(&DelayedStart, PPtr<Object>(this), kStartDelay, nullptr, 0.0f, nullptr, kDeferredCallMode);
  if (!IsScriptingObjectAlive(GetInstance())) return;
  MonoScript* script = dynamic_korvo_cast<MonoScript>(m_Script.Deref());
  const int order = script ? script->GetExecutionOrder() : 0;
  // Each list is joined at the script's execution order, or at order 0 when there is no script.
  if (HasSlot(MonoScript::kUpdate)) GetBehaviourManager()->AddBehaviour(m_UpdateNode, order);
  if (HasSlot(MonoScript::kFixedUpdate)) GetFixedBehaviourManager()->AddBehaviour(m_FixedUpdateNode, order);
  if (HasSlot(MonoScript::kLateUpdate)) GetLateBehaviourManager()->AddBehaviour(m_LateUpdateNode, order);
  if (HasSlot(MonoScript::kRenderObject))
    if (RenderManager* manager = GetRenderManager()) manager->AddOnRenderObject(m_RenderObjectNode);
  if (HasSlot(MonoScript::kGUI)) JoinGUI();
  if (HasSlot(MonoScript::kEnable)) {
    const DestructionWatch watch(this);
    // Awake runs before enable. Stops if awake destroyed the behaviour, killed its instance or
    // disabled it.
    if (!CallAwake() || !IsScriptingObjectAlive(GetInstance()) || !GetEnabled()) return;
    CallMethodIfActive(MonoScript::kEnable);
    if (!watch.Survived()) return;
  }
  // The image filter is added only if enable left the instance alive.
  if (HasSlot(MonoScript::kRenderImage) && IsScriptingObjectAlive(GetInstance()))
    if (Camera* camera = GetGameObjectCamera()) camera->AddImageFilter(MakeImageFilter());
}

// Built the same way on add and on remove, so RemoveImageFilter gets a filter equal to the one
// added.
ImageFilter MonoBehaviour::MakeImageFilter() {
  ImageFilter filter;
  filter.owner = this;
  filter.render = &MonoBehaviour::RenderImageFilter;
  filter.order = &MonoBehaviour::GetComponentIndexForImageFilter;
  return filter;
}

Camera* MonoBehaviour::GetGameObjectCamera() const {
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  return gameObject ? gameObject->QueryComponent<Camera>() : nullptr;
}

// The behaviour's index among its game object's components, found by instance id. -1 when it has
// no game object or is not found.
int MonoBehaviour::GetComponentIndexForImageFilter(Object* owner) {
  const MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(owner);
  const Korvo::GameObject* gameObject = behaviour->GetGameObjectPtr();
  if (!gameObject) return -1;
  for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    if (gameObject->GetComponentPtrAtIndex(i).GetInstanceID() == behaviour->GetInstanceID()) return i;
  return -1;
}

void MonoBehaviour::RenderImageFilter(Object* owner, RenderTexture* source, RenderTexture* destination) {
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(owner);
  // Start runs first when needed. Nothing renders if start destroyed the behaviour.
  if (!behaviour->GetInstance() || !behaviour->CallStart()) return;
  MonoMethod* method = behaviour->GetMethod(MonoScript::kRenderImage);
  MonoObject* instance = behaviour->GetInstance();
  if (!method || !IsScriptingObjectAlive(instance)) return;
  // Both textures are passed as their managed objects.
  void* arguments[2] = {ObjectToScriptingObject(source), ObjectToScriptingObject(destination)};
  MonoObject* exception = nullptr;
  const int id = behaviour->GetInstanceID();
  mono_runtime_invoke(method, instance, arguments, &exception);
  if (exception) LogMonoException(exception, id);
}

void MonoBehaviour::RemoveFromManager() {
  // The lists are left even when there is no instance, so a dropped script is never called from
  // them.
  BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
  BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
  BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
  m_RenderObjectNode.RemoveFromList();
  LeaveGUI();
  if (!GetInstance()) return;
  if (HasSlot(MonoScript::kRenderImage))
    if (Camera* camera = GetGameObjectCamera()) camera->RemoveImageFilter(MakeImageFilter());
  // Disable runs only after awake has run.
  if (IsScriptingObjectAlive(GetInstance()) && m_DidAwake) {
    // "OnDisable" may destroy the behaviour; then its calls went with it.
    const DestructionWatch watch(this);
    CallMethodOnInstance(GetMethod(MonoScript::kDisable));
    if (!watch.Survived()) return;
    CallMethodOnInstance(GetMethod(MonoScript::kDisableInternal));
    if (!watch.Survived()) return;
  }
  // Cancels a pending deferred start so it does not run while the behaviour is out of the lists.
  if (HasSlot(MonoScript::kCoroutineStart) || HasSlot(MonoScript::kCoroutineMain))
    CancelCallDelayed(PPtr<Object>(this), &DelayedStart);
}

void MonoBehaviour::Deactivate(int operation) {
  // A level load that keeps the object keeps its coroutines; invokes always go on.
  if (operation != kLevelLoadDeactivate) StopAllCoroutines();
  Behaviour::Deactivate(operation);
}

void MonoBehaviour::WillDestroyComponent() {
  // A destroy that re-enters during this destroy is reported and ignored.
  if (m_IsDestroying) {
    ReportBehaviourError("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                      *this);
    return;
  }
  m_IsDestroying = true;
  if (GetInstance() && m_DidAwake) {
    // Scriptable-object kinds get their disable calls here, before destroy.
    if (IsScriptableObjectKind()) {
      CallMethodOnInstance(GetMethod(MonoScript::kDisable));
      CallMethodOnInstance(GetMethod(MonoScript::kDisableInternal));
    }
    CallMethodOnInstance(GetMethod(MonoScript::kDestroy));
  }
  Behaviour::WillDestroyComponent();
}

uint32_t MonoBehaviour::GetSupportedMessages() {
  if (!GetInstance()) return 0;
  // One bit is ORed in per handler found: enter or exit sets 2, stay sets 1, and will-render sets
  // 16.
  uint32_t mask = 0;
  if (FindMethod("OnCollisionEnter") || FindMethod("OnCollisionExit")) mask |= 2;
  if (FindMethod("OnCollisionStay")) mask |= 1;
  if (FindMethod("OnWillRenderObject")) mask |= 16;
  return mask;
}

// The per-frame calls: the common case (started, a compiled entry) runs
// here without further calls before the script's own.
inline void MonoBehaviour::CallUpdateSlot(int slot) {
  if (!GetInstance()) return;
  // If start destroyed the behaviour, the frame call is skipped.
  if (!m_DidStart && !CallStart()) return;
  MonoMethod* method = GetMethod(slot);
  MonoObject* instance = GetInstance();
  if (!method || !instance) return;
  const Korvo::GameObject* gameObject = GetGameObjectPtr();
  // No call is made for a behaviour that is detached or whose game object is inactive.
  if (!gameObject || !gameObject->IsActive()) return;
  const int id = GetInstanceID();  // the call may destroy the behaviour
  MonoObject* exception = nullptr;
  // Both the compiled entry and the runtime invoke report a throw through exception.
  if (MonoScript::CompiledEntry entry = (*m_Entries)[size_t(slot)])
    entry(instance, &exception);
  else
    mono_runtime_invoke(method, instance, nullptr, &exception);
  if (exception) LogMonoException(exception, id);
}

void MonoBehaviour::Update() { CallUpdateSlot(MonoScript::kUpdate); }
void MonoBehaviour::FixedUpdate() { CallUpdateSlot(MonoScript::kFixedUpdate); }
void MonoBehaviour::LateUpdate() { CallUpdateSlot(MonoScript::kLateUpdate); }

void MonoBehaviour::CallMethodIfActive(int slot) {
  MonoMethod* method = GetMethod(slot);
  MonoObject* instance = GetInstance();
  // Nothing runs while the behaviour is inactive.
  if (!method || !instance || !IsActive()) return;
  const int id = GetInstanceID();  // the call may destroy the behaviour
  MonoObject* exception = nullptr;
  // false: the entry's result is ignored.
  InvokeWithEntry(method, (*m_Entries)[size_t(slot)], instance, &exception, false);
  if (exception) LogMonoException(exception, id);
}

void MonoBehaviour::CallMethodOnInstance(MonoMethod* method) {
  MonoObject* instance = GetInstance();
  if (!method || !instance) return;
  const int id = GetInstanceID();  // the call may destroy the behaviour
  MonoObject* exception = nullptr;
  mono_runtime_invoke(method, instance, nullptr, &exception);
  if (exception) LogMonoException(exception, id);
}

bool MonoBehaviour::CallMethodByName(const char* name) {
  // Looked up on the class by name rather than through the method map. Returns false when there is
  // no such parameterless method.
  MonoMethod* method = m_Class ? FindInstanceMethodWithoutParameters(m_Class, name) : nullptr;
  if (!method) return false;
  CallMethodOnInstance(method);
  return true;
}

bool MonoBehaviour::CallAwake() {
  // Returns true when there is nothing to do. m_DidAwake is set before the call, so a reentrant
  // awake is skipped.
  if (m_DidAwake || !GetInstance() || !IsActive()) return true;
  m_DidAwake = true;
  const DestructionWatch watch(this);
  CallMethodIfActive(MonoScript::kAwake);
  return watch.Survived();
}

bool MonoBehaviour::CallStart() {
  // Start runs once. m_DidStart is set before the call, so a reentrant start does nothing.
  if (m_DidStart || !m_Methods) return true;
  m_DidStart = true;
  const int id = GetInstanceID();
  const DestructionWatch watch(this);
  // The main coroutine slot wins over the start slot and is called without an argument.
  if (MonoMethod* main = GetMethod(MonoScript::kCoroutineMain)) {
    CallMethodWithArgument(main, nullptr);
  } else if (MonoMethod* start = GetMethod(MonoScript::kCoroutineStart)) {
    MonoObject* exception = nullptr;
    // true, so an enumerator returned by start is kept and started as a coroutine.
    MonoObject* result = InvokeWithEntry(start, (*m_Entries)[MonoScript::kCoroutineStart], GetInstance(), &exception, true);
    if (exception)
      LogMonoException(exception, id);
    else if (watch.Survived())
      TryCreateAndRunCoroutine(result, start);
  }
  return watch.Survived();
}

// Invokes with no argument or one converted argument. Returns the result, or null on a mismatch or
// exception. An enumerator result is run as a coroutine.
MonoObject* MonoBehaviour::CallMethodWithArgument(MonoMethod* method, MonoObject* argument) {
  MonoObject* instance = GetInstance();
  if (!method || !instance) return nullptr;
  const int id = GetInstanceID();
  const DestructionWatch watch(this);
  const std::string name = GetMethodName(method);
  const int parameters = GetParameterCount(method);
  MonoObject* exception = nullptr;
  MonoObject* result = nullptr;
  if (parameters == 0) {
    result = mono_runtime_invoke(method, instance, nullptr, &exception);
  } else if (!argument || parameters != 1) {
    const std::string count = std::to_string(parameters);
    ReportBehaviourError("Failed to call function " + name + " of class " + ::GetClassName(m_Class) + "\n" +
                          (argument ? "Calling function " + name + " with 1 parameter but the function requires " + count + "."
                                    : "Calling function " + name + " with no parameters but the function requires " +
                                          count + "."),
                      *this);
    return nullptr;
  } else {
    MonoClass* parameterClass = GetParameterClass(method, 0);
    MonoClass* argumentClass = mono_object_get_class(argument);
    const int code = GetParameterTypeCode(method, 0);
    void* passed = nullptr;
    bool matched = false;
    // Numeric conversions box a new value of the parameter's type.
    int32_t asInt = 0;
    float asFloat = 0.0f;
    double asDouble = 0.0;
    // The range of primitive parameter type codes, from bool to double.
    if (code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8) {
      // The same class needs no conversion, so the boxed value is passed as it is.
      if (argumentClass == parameterClass) {
        passed = mono_object_unbox(argument);
        matched = true;
      } else {
        const bool fromInt = argumentClass == mono_get_int32_class();
        const bool fromFloat = argumentClass == mono_get_single_class();
        const bool fromDouble = argumentClass == mono_get_double_class();
        const void* value = fromInt || fromFloat || fromDouble ? mono_object_unbox(argument) : nullptr;
        // Example: a float 2.7 passed to an int parameter becomes 2, because the conversion
        // truncates. A double passed to a float parameter is narrowed.
        if (code == MONO_TYPE_I4 && (fromFloat || fromDouble)) {
          asInt = fromFloat ? int32_t(*static_cast<const float*>(value)) : int32_t(*static_cast<const double*>(value));
          passed = &asInt;
          matched = true;
        } else if (code == MONO_TYPE_R4 && (fromInt || fromDouble)) {
          asFloat = fromInt ? float(*static_cast<const int32_t*>(value)) : float(*static_cast<const double*>(value));
          passed = &asFloat;
          matched = true;
        } else if (code == MONO_TYPE_R8 && (fromInt || fromFloat)) {
          asDouble = fromInt ? double(*static_cast<const int32_t*>(value)) : double(*static_cast<const float*>(value));
          passed = &asDouble;
          matched = true;
        }
      }
    } else if (code == MONO_TYPE_VALUETYPE) {
      // Value types need exactly the same class.
      matched = argumentClass == parameterClass;
      if (matched) passed = mono_object_unbox(argument);
    } else if (code == MONO_TYPE_CLASS) {
      // A class parameter takes any subclass.
      matched = IsSubclassOf(argumentClass, parameterClass, false);
      passed = argument;
    } else if (code == MONO_TYPE_STRING) {
      matched = argumentClass == mono_get_string_class();
      passed = argument;
    } else if (code == MONO_TYPE_OBJECT) {
      matched = true;
      passed = argument;
    }
    if (matched) {
      void* arguments[1] = {passed};
      result = mono_runtime_invoke(method, instance, arguments, &exception);
    } else {
      // When nothing matched, the managed reflection invoke is called by name with the raw
      // argument. Returns null if that method is not loaded.
      MonoMethod* reflection = GetMonoManager()->GetCommonClasses().invokeMember;
      if (!reflection) return nullptr;
      void* arguments[3] = {instance, CreateMonoStringOrEmpty(name), argument};
      result = mono_runtime_invoke(reflection, nullptr, arguments, &exception);
    }
  }
  if (exception) {
    LogMonoException(exception, id);
    return nullptr;
  }
  // A returned enumerator runs as a coroutine, unless the call destroyed
  // the behaviour.
  if (result && watch.Survived()) TryCreateAndRunCoroutine(result, method);
  return result;
}

bool MonoBehaviour::CanHandleMessage(int messageID) const {
  // The slot index is the message-slot base plus the message id.
  return GetInstance() && GetMethod(MonoScript::kMessageSlotBase + messageID) != nullptr;
}

void MonoBehaviour::DispatchMessage(int messageID, MessageData& data) {
  MonoObject* instance = GetInstance();
  MonoMethod* method = GetMethod(MonoScript::kMessageSlotBase + messageID);
  if (!instance || !method) return;
  const MessageIdentifier message = GetMessageHandler().GetMessageIdentifier(messageID);
  // A disabled behaviour skips messages flagged not to be sent to disabled receivers.
  if (!GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled)) return;
  const int id = GetInstanceID();
  const DestructionWatch watch(this);
  MonoObject* exception = nullptr;
  MonoObject* result = nullptr;
  if (GetParameterCount(method) == 0) {
    result = mono_runtime_invoke(method, instance, nullptr, &exception);
  } else {
    const int code = GetParameterTypeCode(method, 0);
    // All three values are read up front; only the one matching data.type is passed.
    int32_t intValue = data.GetData<int>();
    mono_bool boolValue = data.GetData<bool>() ? 1 : 0;
    float floatValue = data.GetData<float>();
    void* argument = nullptr;
    const bool valueMessage = data.type == kMessageParameterInt || data.type == kMessageParameterBool ||
                              data.type == kMessageParameterFloat;
    if (valueMessage || (code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8)) {
      // Neither bool nor float: the int value is passed.
      void* value = data.type == kMessageParameterBool    ? static_cast<void*>(&boolValue)
                    : data.type == kMessageParameterFloat ? static_cast<void*>(&floatValue)
                                                          : static_cast<void*>(&intValue);
      if (code == MONO_TYPE_OBJECT) {
        // A System.Object parameter takes the value boxed by the message's
        // parameter class, never the bare value word.
        MonoClass* boxClass = data.type == kMessageParameterBool    ? mono_get_boolean_class()
                              : data.type == kMessageParameterFloat ? mono_get_single_class()
                                                                    : mono_get_int32_class();
        argument = BoxValue(boxClass, value);
      } else {
        argument = value;
      }
    } else if (data.type == kMessageParameterCollision) {
      // The collision is converted to its managed form.
      argument = CollisionToScripting(data.GetData<Collision*>());
    } else if (data.type == kMessageParameterControllerHit) {
      MonoObject* hit = data.GetData<MonoObject*>();
      MonoClass* parameterClass = GetParameterClass(method, 0);
      // A hit whose class does not fit the parameter is reported, and the method is not called.
      if (hit && !IsSubclassOf(mono_object_get_class(hit), parameterClass, false)) {
        ReportBehaviourError(GetMethodName(method) + " couldn't be called because the expected parameter " +
                              ::GetClassName(mono_object_get_class(hit)) + " doesn't match " +
                              ::GetClassName(parameterClass) + ".",
                          *this);
        return;
      }
      argument = hit;
    } else {
      // Any other message type carries an object, which is passed as its managed wrapper.
      argument = ObjectToScriptingObject(data.GetData<Object*>());
    }
    void* arguments[1] = {argument};
    result = mono_runtime_invoke(method, instance, arguments, &exception);
  }
  if (exception)
    LogMonoException(exception, id);
  else if (result && watch.Survived())
    TryCreateAndRunCoroutine(result, method);
}

void MonoBehaviour::InvokeDelayed(const std::string& name, float time, float repeatRate) {
  // A heap copy of the name, owned by the delayed call and freed by FreeInvokeName.
  char* copy = static_cast<char*>(std::malloc(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  CallDelayed(&InvokeCallback, PPtr<Object>(this), time, copy, repeatRate, &FreeInvokeName, kInvokeMode);
}

void MonoBehaviour::CancelInvoke(const std::string& name) {
  // The matcher only reads the name, so the const_cast leaves it unchanged.
  CancelCallDelayed(PPtr<Object>(this), &InvokeCallback, &InvokeNameEquals, const_cast<char*>(name.c_str()));
}

bool SendScriptMessage(Korvo::GameObject& gameObject, const char* methodName, MonoObject* argument) {
  // Nothing is sent to an inactive game object, and the result is false.
  if (!gameObject.IsActive()) return false;
  bool found = false;
  const int gameObjectID = gameObject.GetInstanceID();
  // The game object is rechecked by id and the component count re-read before each component,
  // since a called method may destroy or change it. Returns true if any behaviour had the method,
  // even when its call failed.
  for (int i = 0; StillExists(gameObjectID, &gameObject) && i < gameObject.GetComponentCount(); ++i) {
    if (gameObject.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour)) continue;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
    if (!behaviour || !behaviour->GetInstance()) continue;
    MonoMethod* method = behaviour->FindMethod(methodName);
    if (!method) continue;
    found = true;
    behaviour->CallMethodWithArgument(method, argument);
  }
  return found;
}
