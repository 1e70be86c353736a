#pragma once
// MonoBehaviour: the script component (class id 114). It refers to a
// MonoScript, owns one managed instance of the script's class (the object's
// managed wrapper) and turns the component's life into calls of the script's
// methods: the constructor at instance creation; Awake, OnEnable and a
// deferred Start when it loads or is added; Update, FixedUpdate and
// LateUpdate in the behaviour managers' passes; messages; OnDisable when it
// stops running; OnDestroy when it is destroyed. Awake and Start are delayed
// calls (Awake at -1000 s, Start at -10 s, mode 7), so every behaviour loaded
// together awakes before any of them starts. Every managed exception is
// logged with the behaviour as context and the engine goes on. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIState.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class RenderTexture;
struct ImageFilter;

class MonoBehaviour : public Behaviour, public GUIScriptParticipant {
  REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
  DECLARE_OBJECT_SERIALIZE(MonoBehaviour)

 public:
  MonoBehaviour(BaseAllocator* allocator, ObjectCreationMode mode);
  // Releases the instance and leaves every list.
  ~MonoBehaviour() override;

  // Registers the message dispatch of class 114.
  static void InitializeClass();
  static void CleanupClass();

  void PostLoad(int mode) override;
  void ContextualReset() override;
  const char* GetName() const override;
  void SetName(const char* name) override;
  bool IsScriptInstance() const override { return true; }
  uint32_t GetSupportedMessages() override;
  void WillDestroyComponent() override;
  void Deactivate(int operation) override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // Stores the script reference and rebuilds the instance (instance: the
  // managed object to bind, or null to make one).
  void SetScript(const PPtr<MonoScript>& script, MonoObject* instance = nullptr);
  PPtr<MonoScript> GetScript() const { return m_Script; }
  void CreateScriptInstance(MonoObject* instance);
  void DropScriptInstance();
  // Cancels the behaviour's delayed calls, then drops the instance.
  void ReleaseForScriptUnload();
  // Before an unreferenced behaviour is unloaded: runs its disable handlers
  // (the internal one only while the instance is still bound to this
  // behaviour); whether the instance is still bound, true without a script
  // or an instance. The caller deletes the behaviour when true.
  bool PrepareForUnload();

  MonoObject* GetInstance() const { return GetManagedWrapper(); }
  MonoClass* GetClass() const { return m_Class; }
  int GetScriptKind() const { return m_ScriptKind; }
  bool IsScriptableObjectKind() const { return m_ScriptKind == 1 || m_ScriptKind == 3; }
  bool IsDestroying() const { return m_IsDestroying; }
  bool GetUseGUILayout() const override { return m_UseGUILayout; }
  void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
  std::string GetQualifiedClassName() const;

  // Null without instance.
  MonoMethod* FindMethod(const std::string& name) const;
  MonoMethod* GetMethod(int slot) const {
    return m_Methods && static_cast<size_t>(slot) < m_Methods->size() ? (*m_Methods)[static_cast<size_t>(slot)]
                                                                        : nullptr;
  }
  // Calls the slot's method when the component is active.
  void CallMethodIfActive(int slot);
  void CallMethodOnInstance(MonoMethod* method);
  // The parameterless instance method of that name; false when none.
  bool CallMethodByName(const char* name);
  // A call with one optional argument (boxed by the caller); the returned
  // object, or null after an exception or a mismatch.
  MonoObject* CallMethodWithArgument(MonoMethod* method, MonoObject* argument);
  void DispatchMessage(int messageID, MessageData& data);
  bool CanHandleMessage(int messageID) const;

  // Image filter of the game object's camera (scripts with "OnRenderImage"):
  // the component's index on its game object (-1 when not found) orders
  // the chain; the render step runs the start call first, then
  // "OnRenderImage" (source, destination) with their wrappers.
  static int GetComponentIndexForImageFilter(Object* owner);
  static void RenderImageFilter(Object* owner, RenderTexture* source, RenderTexture* destination);

  // The deferred calls.
  // Each answers whether the behaviour still exists afterwards: a script
  // may destroy it (or its game object) inside the call.
  bool CallAwake();
  bool CallStart();
  // A per-frame call (update passes, the render manager's "OnRenderObject"
  // list): the one-time start, then the slot's method when active.
  void CallUpdateSlot(int slot);

  // The GUI: a behaviour whose script has "OnGUI" takes GUI events from the
  // GUI manager while it is in the managers. One event runs one managed GUI
  // pass around "OnGUI" over the behaviour's control-id list; the answer is
  // whether the event ended used. False without instance or "OnGUI".
  int GetGUIInstanceID() const override { return GetInstanceID(); }
  bool DoGUI(const GUIInputEvent& event, int useLayout, int layoutMode, int drawWindows, int skinMode) override {
    return HandleGUIEvent(event, useLayout != 0, layoutMode, drawWindows, skinMode);
  }
  bool HandleGUIEvent(const GUIInputEvent& event, bool layout, int endFlag1, int endFlag2, int skin);
  // The managed list over the behaviour's native control-id list, made on
  // first use and made again (with an error) when the managed list lost its
  // native side.
  MonoObject* GetOrCreateGUIIDList();

  // Invokes: the method named after delay seconds, then every repeatRate
  // seconds when that is not 0. Raises a script exception for a bad rate.
  void InvokeDelayed(const std::string& name, float time, float repeatRate);
  void CancelInvoke(const std::string& name);

  // Coroutines. From an enumerator object: the managed KorvoEngine.Coroutine
  // of the running coroutine, null when it could not start or ended in its
  // first step. From a script method's return value: the record, or null
  // when the method does not return an enumerator or the coroutine ended.
  MonoObject* StartCoroutineFromEnumerator(MonoObject* enumerator);
  Coroutine* TryCreateAndRunCoroutine(MonoObject* value, MonoMethod* method);
  // Stops every coroutine of the behaviour; their pending continuations are
  // cancelled and records nobody else holds are freed.
  void StopAllCoroutines();
  size_t GetActiveCoroutineCount() const { return m_ActiveCoroutines.Size(); }

 private:
  // Creates, links and runs the first step; null (record freed) when the
  // coroutine did not go on. The creator's reference stays with the caller.
  Coroutine* CreateCoroutine(MonoObject* enumerator, MonoMethod* method);
  bool HasSlot(int slot) const { return GetMethod(slot) != nullptr; }
  ImageFilter MakeImageFilter();
  // The Camera of the game object, or null.
  class Camera* GetGameObjectCamera() const;
  // Cuts the managed id list off its native list and lets it go.
  void ReleaseGUIIDList();
  void JoinGUI();
  void LeaveGUI();

  // The native control-id list and the handle of its managed list (0: none).
  struct GUIIDState {
    ControlIDList list;
    uint32_t handle = 0;
  };

  PPtr<MonoScript> m_Script;
  std::string m_Name;
  MonoClass* m_Class = nullptr;
  const MonoScript::MethodTable* m_Methods = nullptr;
  const MonoScript::EntryTable* m_Entries = nullptr;
  const MonoScript::MethodMap* m_MethodMap = nullptr;
  BehaviourListNode m_UpdateNode;
  BehaviourListNode m_FixedUpdateNode;
  BehaviourListNode m_LateUpdateNode;
  BehaviourListNode m_RenderObjectNode;
  List<Coroutine> m_ActiveCoroutines;
  std::unique_ptr<GUIIDState> m_GUIState;
  int m_ScriptKind = -1;
  bool m_DidAwake = false;
  bool m_DidStart = false;
  bool m_UseGUILayout = true;
  bool m_IsDestroying = false;
};

// Sends the method by name to every script of the game object (class id 114
// exactly, disabled ones included) that has it; false for an inactive game
// object or when no script has the method.
bool SendScriptMessage(Korvo::GameObject& gameObject, const char* methodName, MonoObject* argument);

template <class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  PPtr<MonoScript> script = m_Script;
  // 0x20 as well: the reference is not shown as an object field.
  transfer.Transfer(script, "m_Script", kMetaKeepReference | 0x20);
  transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
  // Applying the reference keeps, replaces or drops the managed instance.
  if (transfer.IsReading() || (transfer.IsRemapPPtrTransfer() && script != m_Script)) SetScript(script);
  // The managed instance's own fields follow, when there is an instance.
  TransferScriptInstance(GetInstance(), transfer);
}
