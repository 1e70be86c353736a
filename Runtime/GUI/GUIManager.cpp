/*
 * Owns the single GUIManager and the installed managed host, and delivers GUI events to script
 * participants. Scripts sit in a join-ordered list, with a map from instance id to list iterator
 * for lookup and removal. Queued input events are drained one at a time through DispatchEvent.
 * There, scripts without layout get the raw event, then a layout pass records each layout script's
 * depth. The sorted depth order then drives input delivery front to back, or repaint back to
 * front, with the windows pass slotted in.
 */
#include "Runtime/GUI/GUIManager.h"

#include <algorithm>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<GUIManagedHost> gManagedHost;
GUIManager* gManager = nullptr;

// Zero when no time manager exists.
float RealTimeSinceStartup() {
  const TimeManager* time = GetTimeManager();
  return time ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}

}  // namespace

GUIManagedHost& GetGUIManagedHost() { return gManagedHost.Get(); }
void SetGUIManagedHost(GUIManagedHost* host) { gManagedHost.Set(host); }

GUIManager* GetGUIManager() { return gManager; }

void CreateGUIManager() {
  DestroyGUIManager();
  gManager = new GUIManager;
  SetGUIEventHost(gManager);
}

void DestroyGUIManager() {
  if (!gManager) return;
  // Only unregisters when this manager is still the installed host, leaving any other host in
  // place.
  if (&GetGUIEventHost() == gManager) SetGUIEventHost(nullptr);
  delete gManager;
  gManager = nullptr;
}

GUIManager::GUIManager() = default;

GUIManager::~GUIManager() {
  if (&GetGUIEventHost() == this) SetGUIEventHost(nullptr);
}

void GUIManager::AddGUIScript(GUIScriptParticipant& script) {
  const int id = script.GetGUIInstanceID();
  // A duplicate id is ignored; the first participant registered under it stays.
  if (m_ScriptsByID.count(id)) return;
  // List iterators survive other inserts and erases, so the map can hold them.
  m_ScriptsByID[id] = m_GUIScripts.insert(m_GUIScripts.end(), &script);
}

void GUIManager::RemoveGUIScript(GUIScriptParticipant& script) {
  auto found = m_ScriptsByID.find(script.GetGUIInstanceID());
  // Another object that shares the id is left alone.
  if (found == m_ScriptsByID.end() || *found->second != &script) return;
  m_GUIScripts.erase(found->second);
  m_ScriptsByID.erase(found);
  // Keeps CurrentScriptHasKeyboardFocus from reading a removed participant.
  if (m_CurrentScript == &script) m_CurrentScript = nullptr;
}

GUIScriptParticipant* GUIManager::Find(int instanceID) const {
  auto found = m_ScriptsByID.find(instanceID);
  return found == m_ScriptsByID.end() ? nullptr : *found->second;
}

void GUIManager::QueueEvent(const GUIInputEvent& event) {
  // Mouse moves are not delivered; they only refresh the last event, which Repaint copies.
  if (event.type == GUIInputEvent::kMouseMove) {
    m_LastEvent = event;
    return;
  }
  if (event.type == GUIInputEvent::kIgnore) return;
  if (event.type == GUIInputEvent::kMouseDown || event.type == GUIInputEvent::kMouseUp ||
      event.type == GUIInputEvent::kKeyDown)
    m_LastInputTime = RealTimeSinceStartup();
  m_LastEvent = event;
  m_EventQueue.push_back(event);
}

void GUIManager::ProcessQueuedEvents() {
  // An event queued during a delivery waits for its own turn in this drain.
  while (!m_EventQueue.empty()) {
    // Copied before popping because DispatchEvent rewrites the event's type.
    GUIInputEvent event = m_EventQueue.front();
    m_EventQueue.pop_front();
    DispatchEvent(event, true);
  }
}

void GUIManager::Repaint() {
  if (InputManager* input = GetInputManager()) input->SetTextFieldInput(false);
  GUIInputEvent event = m_LastEvent;
  event.type = GUIInputEvent::kRepaint;
  DispatchEvent(event, false);
}

bool GUIManager::RunWindowsGUI(const GUIInputEvent& event) {
  // Cleared before every windows pass; the managed side may set it during the pass.
  m_WindowsAteLastEvent = false;
  return GetGUIManagedHost().RunWindowsGUI(event);
}

bool GUIManager::RunScriptGUI(GUIScriptParticipant& script, const GUIInputEvent& event, int drawWindows) {
  m_CurrentScript = &script;
  const bool used = script.DoGUI(event, 1, 1, drawWindows, 0);
  m_CurrentScript = nullptr;
  return used;
}

void GUIManager::DispatchEvent(GUIInputEvent& event, bool isInputPass) {
  // With no scripts nothing runs and the mouse counts as unused.
  if (m_GUIScripts.empty()) {
    m_MouseUsed = false;
    return;
  }
  GUIManagedHost& managed = GetGUIManagedHost();
  const int type = event.type;
  int tabDirection = 0;
  // Characters 9 or 25 start a tab-control search; modifier bit 1 reverses the direction.
  if (type == GUIInputEvent::kKeyDown && (event.character == 9 || event.character == 25)) {
    tabDirection = (event.modifiers & 1) ? -1 : 1;
    managed.BeginTabControlSearch();
  }

  // The scripts as they stand now; one that leaves during the walk is
  // skipped, one that joins waits for the next event.
  std::vector<int> joined;
  joined.reserve(m_GUIScripts.size());
  for (GUIScriptParticipant* script : m_GUIScripts) joined.push_back(script->GetGUIInstanceID());
  std::vector<int> layoutIDs;
  layoutIDs.reserve(joined.size());
  for (int id : joined) {
    GUIScriptParticipant* script = Find(id);
    if (!script) continue;
    if (script->GetUseGUILayout()) {
      layoutIDs.push_back(id);
      continue;
    }
    // Each non-layout script gets the event once, with depth and keyboard flag reset, and its
    // result is ignored.
    m_Depth = 1;
    m_HasKeyboardControl = false;
    script->DoGUI(event, 0, 0, 0, 0);
  }

  bool used = false;
  if (!layoutIDs.empty()) {
    event.type = GUIInputEvent::kLayout;
    RunWindowsGUI(event);
    m_DepthOrder.clear();
    size_t i = 1;
    for (int id : layoutIDs) {
      GUIScriptParticipant* script = Find(id);
      if (!script) continue;
      m_Depth = 1;
      m_HasKeyboardControl = false;
      // m_Depth and m_HasKeyboardControl are reset before the call, so afterwards they hold what
      // this script set; only the last layout script is told to draw windows.
      script->DoGUI(event, 1, 1, i == layoutIDs.size() ? 1 : 0, 0);
      m_DepthOrder.push_back(DepthEntry{m_Depth, id, m_HasKeyboardControl});
      ++i;
    }
    // Lower depth sorts to the front, and ties keep join order. Example: depths 2, 0, 1 for A, B,
    // C give B, C, A.
    std::stable_sort(m_DepthOrder.begin(), m_DepthOrder.end(),
                     [](const DepthEntry& a, const DepthEntry& b) { return a.depth < b.depth; });
    const bool ownerStays =
        std::any_of(m_DepthOrder.begin(), m_DepthOrder.end(),
                    [&](const DepthEntry& e) { return e.instanceID == m_KeyboardScriptInstanceID; });
    // If the keyboard owner did not run, the front-most script takes over, or 0 when none ran.
    if (!ownerStays) m_KeyboardScriptInstanceID = m_DepthOrder.empty() ? 0 : m_DepthOrder.front().instanceID;
    event.type = type;

    // A script that leaves during a pass is skipped; the counters keep
    // counting the entries of the layout pass.
    const std::vector<DepthEntry> order = m_DepthOrder;
    const size_t count = order.size();
    if (isInputPass) {
      bool windowsDone = false;
      for (size_t k = 0; k < count; ++k) {
        int drawWindows = 0;
        // The windows run just before the first script of depth above 0, or before the last
        // script. Example: depths -1, 0, 3 put them before the third. If the windows use the
        // event, no later script sees it.
        if (!windowsDone && (k + 1 == count || order[k].depth > 0)) {
          if (RunWindowsGUI(event)) {
            used = true;
            break;
          }
          windowsDone = true;
          drawWindows = 1;
        }
        GUIScriptParticipant* script = Find(order[k].instanceID);
        if (script && RunScriptGUI(*script, event, drawWindows)) {
          used = true;
          break;
        }
      }
      // A mouse down that nobody used clears keyboard control.
      if (type == GUIInputEvent::kMouseDown && !used) managed.SetKeyboardControl(0);
      // Accumulates over downs and ups until the next repaint resets it.
      if (type == GUIInputEvent::kMouseDown || type == GUIInputEvent::kMouseUp) m_MouseUsed = m_MouseUsed || used;
    } else {
      // While set, SetMouseUsed may change m_MouseUsed.
      m_RepaintInProgress = true;
      m_MouseUsed = false;
      RunWindowsGUI(event);
      bool windowsGiven = false;
      // The windows are drawn at the end of the first script visited (back
      // to front) that is the front-most or lies just behind a script of
      // depth 0 or less.
      for (size_t k = count; k-- > 0;) {
        int drawWindows = 0;
        if (!windowsGiven && (k == 0 || order[k - 1].depth <= 0)) {
          drawWindows = 1;
          windowsGiven = true;
        }
        if (GUIScriptParticipant* script = Find(order[k].instanceID)) RunScriptGUI(*script, event, drawWindows);
      }
      m_RepaintInProgress = false;
      // A repaint never counts as used, so a pending tab search still ends.
      used = false;
    }
  }
  // Only an unused tab key ends the search; a used one leaves it open.
  if (tabDirection != 0 && !used) managed.EndTabControlSearch(tabDirection);
}
