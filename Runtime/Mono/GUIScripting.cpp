/*
 * Connects the GUI manager to managed code. A managed event is made by copying a native event
 * record into the fields that follow its object header. The windows pass calls the managed
 * begin-GUI and begin-windows methods with that event and the managed windows id list, then reads
 * the result back from the same record. Managed id lists wrap a native list pointer and are kept
 * alive through a strong GC handle. Releasing a list clears that pointer before freeing the
 * handle.
 */
#include "Runtime/Mono/GUIScripting.h"

#include <cstddef>

#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIState.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"

namespace {

// The managed event's fields are the record's, in its order and sizes.
static_assert(offsetof(GUIInputEvent, type) == 0, "the event type comes first");
static_assert(offsetof(GUIInputEvent, mousePositionX) == 4 && offsetof(GUIInputEvent, deltaX) == 12,
              "the positions follow the type");
static_assert(offsetof(GUIInputEvent, button) == 20 && offsetof(GUIInputEvent, modifiers) == 24 &&
                  offsetof(GUIInputEvent, pressure) == 28 && offsetof(GUIInputEvent, clickCount) == 32,
              "the engine fields and the modifiers follow the delta");
static_assert(offsetof(GUIInputEvent, character) == 36 && offsetof(GUIInputEvent, keyCode) == 38,
              "character and key code are 16 bits each");
// Breaking any of these makes ManagedEventRecord read and write the wrong bytes.
static_assert(offsetof(GUIInputEvent, commandName) == 40, "the command name is pointer-aligned last");

// The managed IDList: the native pointer first, then the focus list.
struct MonoIDList {
  // Reinterpreted over the managed object, so this layout must match the managed class: header
  // first, then the native pointer.
  MonoObject header;
  ControlIDList* nativeList;
  MonoObject* focusList;
};

class ManagedGUIHost : public GUIManagedHost {
 public:
  // True only when the managed pass marked the event used. False when either method is not loaded,
  // the list handle is 0 or its target is gone, the event cannot be made, or begin-GUI threw.
  bool RunWindowsGUI(const GUIInputEvent& event) override {
    const CommonMonoTypes& common = GetCommonScriptingClasses();
    const uint32_t handle = GetGUIState().windowIDs.managedHandle;
    MonoObject* list = handle ? mono_gchandle_get_target(handle) : nullptr;
    if (!common.beginGUI || !common.beginWindows || !list) return false;
    MonoObject* managed = CreateManagedEvent(event);
    if (!managed) return false;
    int skin = 0;
    int instanceID = 0;
    uint8_t useLayout = 1;
    // Value-type arguments go by address and objects go directly, as mono_runtime_invoke takes
    // them.
    void* begin[] = {managed, &skin, &instanceID, &useLayout, list};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(common.beginGUI, nullptr, begin, &exception);
    if (exception) {
      LogMonoException(exception, 0);
      return false;
    }
    int owner = 0;
    void* windows[] = {managed, &skin, list, &owner};
    // exception is still null here, because the first call's exception returned early.
    mono_runtime_invoke(common.beginWindows, nullptr, windows, &exception);
    // An exception that the managed side reports as ending the GUI on purpose is not logged.
    if (exception && !EndedByExit(exception)) LogMonoException(exception, 0);
    // The managed pass changes the type in place, so the result is read from the event's own
    // record.
    return ManagedEventRecord(managed)->type == GUIInputEvent::kUsed;
  }

  void BeginTabControlSearch() override {
    if (MonoMethod* method = GetCommonScriptingClasses().beginTabControlSearch) CallStaticMonoMethod(method, nullptr);
  }

  void EndTabControlSearch(int direction) override {
    void* arguments[] = {&direction};
    if (MonoMethod* method = GetCommonScriptingClasses().endTabControlSearch) CallStaticMonoMethod(method, arguments);
  }

  void SetKeyboardControl(int id) override {
    void* arguments[] = {&id};
    if (MonoMethod* method = GetCommonScriptingClasses().setKeyboardControl) CallStaticMonoMethod(method, arguments);
  }

 private:
  static bool EndedByExit(MonoObject* exception) {
    void* arguments[] = {exception};
    MonoObject* handled = CallStaticMonoMethodByName("GUIUtility", "EndGUIFromException", arguments);
    // The managed result is a boxed bool: a nonzero byte means handled, and a null result counts
    // as not handled.
    return handled && *static_cast<uint8_t*>(mono_object_unbox(handled)) != 0;
  }
};

// The single host object that InstallGUIScripting registers and UninstallGUIScripting compares
// against.
ManagedGUIHost gHost;

}  // namespace

GUIInputEvent* ManagedEventRecord(MonoObject* event) {
  // The event's fields start right after the object header. Null in gives null out.
  return event ? reinterpret_cast<GUIInputEvent*>(reinterpret_cast<char*>(event) + sizeof(MonoObject)) : nullptr;
}

MonoObject* CreateManagedEvent(const GUIInputEvent& event) {
  MonoClass* klass = GetCommonScriptingClasses().guiEvent;
  if (!klass) return nullptr;
  MonoObject* managed = mono_object_new(mono_domain_get(), klass);
  if (!managed) return nullptr;
  // The new object is zeroed: its command name stays null.
  GUIInputEvent* record = ManagedEventRecord(managed);
  // Copied field by field, so the command name is never set from the native record.
  record->type = event.type;
  record->mousePositionX = event.mousePositionX;
  record->mousePositionY = event.mousePositionY;
  record->deltaX = event.deltaX;
  record->deltaY = event.deltaY;
  record->button = event.button;
  record->modifiers = event.modifiers;
  record->pressure = event.pressure;
  record->clickCount = event.clickCount;
  record->character = event.character;
  record->keyCode = event.keyCode;
  return managed;
}

uint32_t CreateManagedIDList(ControlIDList& list, MonoClass* klass) {
  if (!klass) return 0;
  // The one-parameter constructor, which takes the native list pointer.
  MonoMethod* constructor = mono_class_get_method_from_name(klass, ".ctor", 1);
  if (!constructor) return 0;
  MonoObject* managed = mono_object_new(mono_domain_get(), klass);
  if (!managed) return 0;
  ControlIDList* pointer = &list;
  // The pointer's address is passed, because the invoke takes a pointer to each value argument.
  void* arguments[] = {&pointer};
  MonoObject* exception = nullptr;
  mono_runtime_invoke(constructor, managed, arguments, &exception);
  if (exception) {
    LogMonoException(exception, 0);
    return 0;
  }
  // A strong, unpinned handle that keeps the managed list alive until ReleaseManagedIDList.
  return mono_gchandle_new(managed, 0);
}

ControlIDList* ManagedIDListNative(MonoObject* list) {
  return list ? reinterpret_cast<MonoIDList*>(list)->nativeList : nullptr;
}

void ReleaseManagedIDList(uint32_t handle) {
  if (!handle) return;
  // Cleared first, so managed code still holding the object afterwards gets null from
  // ManagedIDListNative.
  if (MonoObject* list = mono_gchandle_get_target(handle)) reinterpret_cast<MonoIDList*>(list)->nativeList = nullptr;
  mono_gchandle_free(handle);
}

void CreateWindowsIDList() {
  ControlIDList& windows = GetGUIState().windowIDs;
  // Releasing first means a second call does not leave the previous handle allocated.
  ReleaseWindowsIDList();
  windows.managedHandle = CreateManagedIDList(windows, GetCommonScriptingClasses().idList);
}

void ReleaseWindowsIDList() {
  ControlIDList& windows = GetGUIState().windowIDs;
  ReleaseManagedIDList(windows.managedHandle);
  // A 0 handle means there is no list, and RunWindowsGUI then returns false.
  windows.managedHandle = 0;
}

void InstallGUIScripting() { SetGUIManagedHost(&gHost); }

void UninstallGUIScripting() {
  // Clears the host only while it is still this one, so another host installed since then stays.
  if (&GetGUIManagedHost() == &gHost) SetGUIManagedHost(nullptr);
}
