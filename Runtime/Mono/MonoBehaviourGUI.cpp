// MonoBehaviour's part in the immediate-mode GUI: joining the GUI manager,
// the control-id list and one managed GUI pass around "OnGUI".
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Mono/GUIScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Utilities/LogAssert.h"

// Registers this behaviour with the GUI manager so that it receives GUI events; without a manager
// it does nothing.
void MonoBehaviour::JoinGUI() {
  if (GUIManager* manager = GetGUIManager()) manager->AddGUIScript(*this);
}

void MonoBehaviour::LeaveGUI() {
  if (GUIManager* manager = GetGUIManager()) manager->RemoveGUIScript(*this);
}

// Frees only the managed side. The native control-id list in m_GUIState stays, and the zeroed
// handle makes GetOrCreateGUIIDList build a new managed list on its next call.
void MonoBehaviour::ReleaseGUIIDList() {
  if (!m_GUIState) return;
  ReleaseManagedIDList(m_GUIState->handle);
  m_GUIState->handle = 0;
}

MonoObject* MonoBehaviour::GetOrCreateGUIIDList() {
  if (!m_GUIState) m_GUIState.reset(new GUIIDState);
  // An existing handle is reused only while its target still wraps this behaviour's own native
  // list. Any other target, or a collected one, has its handle freed and an error logged, and a
  // new list is then made below.
  if (uint32_t handle = m_GUIState->handle) {
    MonoObject* list = mono_gchandle_get_target(handle);
    if (list && ManagedIDListNative(list) == &m_GUIState->list) return list;
    mono_gchandle_free(handle);
    m_GUIState->handle = 0;
    // A separate error is logged when the id lookup does not lead back to this object.
    if (IDToPointer(GetInstanceID()) != this)
      ErrorString("dynamic_instanceID_cast<MonoBehaviour*> (GetInstanceID()) != this");
    const std::string className = m_Class ? GetQualifiedClassName() : std::string();
    ReportLogMessageString("GUI ID List is invalid. Recreating GUI ID List: " + std::string(GetName()) +
                               " class: " + className,
                           0, KORVO_FILE, __LINE__, kError, GetInstanceID());
  }
  // A failed creation leaves the handle at 0, so the caller gets null.
  m_GUIState->handle = CreateManagedIDList(m_GUIState->list, GetCommonScriptingClasses().idList);
  return m_GUIState->handle ? mono_gchandle_get_target(m_GUIState->handle) : nullptr;
}

bool MonoBehaviour::HandleGUIEvent(const GUIInputEvent& event, bool layout, int endFlag1, int endFlag2, int skin) {
  MonoMethod* onGUI = GetMethod(MonoScript::kGUI);
  if (!GetInstance() || !onGUI) return false;
  int instanceID = GetInstanceID();
  // The start call may destroy the behaviour; so may every managed call
  // below: after them only the id and the managed objects are used.
  if (!CallStart() || IDToPointer(instanceID) != this) return false;
  MonoObject* instance = GetInstance();
  const CommonMonoTypes& common = GetCommonScriptingClasses();
  if (!instance || !common.beginGUI || !common.endGUI) return false;
  MonoObject* managed = CreateManagedEvent(event);
  MonoObject* idList = GetOrCreateGUIIDList();
  if (!managed || !idList) return false;
  // The managed bool parameter is passed as a pointer to a one-byte value.
  uint8_t useLayout = layout ? 1 : 0;
  void* begin[] = {managed, &skin, &instanceID, &useLayout, idList};
  MonoObject* exception = nullptr;
  mono_runtime_invoke(common.beginGUI, nullptr, begin, &exception);
  // If the begin call threw, "OnGUI" and the end call are both skipped.
  if (exception) {
    LogMonoException(exception, instanceID);
    return false;
  }
  mono_runtime_invoke(onGUI, instance, nullptr, &exception);
  if (!exception) {
    void* end[] = {&endFlag1, &endFlag2, idList};
    CallStaticMonoMethod(common.endGUI, end);
  } else {
    void* arguments[] = {exception};
    MonoObject* handled = CallStaticMonoMethodByName("GUIUtility", "EndGUIFromException", arguments);
    if (!handled || *static_cast<uint8_t*>(mono_object_unbox(handled)) == 0) {
      LogMonoException(exception, instanceID);
      return false;
    }
  }
  return ManagedEventRecord(managed)->type == GUIInputEvent::kUsed;
}
