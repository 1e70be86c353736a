#pragma once
// The scripting host's side of the immediate-mode GUI: managed events that
// hold a copy of a native event record as their own fields, managed
// control-id lists over native ones, and the managed calls the GUI manager
// makes (the windows pass, tab searches, keyboard control), installed as
// its managed host. Main thread.
#include <cstdint>

#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"

struct MonoObject;
struct MonoClass;
class ControlIDList;

// A new managed KorvoEngine.Event holding a copy of the record (without its
// command name); null without the engine API.
MonoObject* CreateManagedEvent(const GUIInputEvent& event);
// The record inside a managed event (its fields after the object header).
GUIInputEvent* ManagedEventRecord(MonoObject* event);

// A new managed list of that class built around the native list; a strong
// handle to it, 0 when it could not be made (a constructor exception is
// logged).
uint32_t CreateManagedIDList(ControlIDList& list, MonoClass* klass);
// The native list a managed list works on (null once released).
ControlIDList* ManagedIDListNative(MonoObject* list);
// Clears the managed list's native pointer and frees the handle.
void ReleaseManagedIDList(uint32_t handle);

// The process-wide list of the in-game windows, made when the engine API
// has loaded (a previous one is released).
void CreateWindowsIDList();
void ReleaseWindowsIDList();

void InstallGUIScripting();
void UninstallGUIScripting();
