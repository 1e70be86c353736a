#pragma once
// The native end of the immediate-mode GUI: the script objects that take GUI
// events, the queue of input events the touch input produces, and the
// delivery of each event (after a layout pass that learns every script's
// depth) front to back until a script uses it, and of one repaint event a
// frame back to front. The in-game windows take part as one more
// participant. Script objects and the managed GUI calls are reached through
// the two interfaces below, which the scripting host implements. Main
// thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <unordered_map>
#include <vector>

#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"

// A script object with a GUI method, as the manager sees it.
class GUIScriptParticipant {
 public:
  virtual ~GUIScriptParticipant() = default;
  virtual int GetGUIInstanceID() const = 0;
  virtual bool GetUseGUILayout() const = 0;
  // Runs the script's GUI with a fresh copy of the event; true when the
  // event ended used. False for a script without a GUI method.
  virtual bool DoGUI(const GUIInputEvent& event, int useLayout, int layoutMode, int drawWindows, int skinMode) = 0;
};

// The managed GUI methods the manager invokes; the neutral host has none.
class GUIManagedHost {
 public:
  virtual ~GUIManagedHost() = default;
  // The windows pass (BeginGUI and BeginWindows over the windows' id list);
  // true when the event ended used.
  virtual bool RunWindowsGUI(const GUIInputEvent& event) {
    (void)event;
    return false;
  }
  virtual void BeginTabControlSearch() {}
  virtual void EndTabControlSearch(int direction) { (void)direction; }
  virtual void SetKeyboardControl(int id) { (void)id; }
};
GUIManagedHost& GetGUIManagedHost();
void SetGUIManagedHost(GUIManagedHost* host);

class GUIManager : public GUIEventHost {
 public:
  struct DepthEntry {
    int depth;
    int instanceID;
    bool hadKeyboardControl;
  };

  GUIManager();
  ~GUIManager() override;

  // Joining keeps the join order; a script that leaves during a delivery is
  // skipped from then on.
  void AddGUIScript(GUIScriptParticipant& script);
  void RemoveGUIScript(GUIScriptParticipant& script);

  void QueueEvent(const GUIInputEvent& event) override;
  void ProcessQueuedEvents();
  void Repaint();
  void DispatchEvent(GUIInputEvent& event, bool isInputPass);

  // The state the managed GUI reads and writes through internal calls.
  int m_Depth = 1;
  bool m_MouseUsed = false;
  bool m_WindowsAteLastEvent = false;
  bool m_RepaintInProgress = false;
  bool m_HasKeyboardControl = false;
  int m_KeyboardDirection = 0;
  float m_LastInputTime = 0.0f;
  int m_KeyboardScriptInstanceID = 0;
  // Real time at which the text cursor's blink starts over.
  float m_CursorFlashOffset = 0.0f;
  GUIScriptParticipant* m_CurrentScript = nullptr;

  void SetMouseUsed(bool used) {
    if (m_RepaintInProgress) m_MouseUsed = used;
  }
  bool CurrentScriptHasKeyboardFocus() const {
    return m_CurrentScript && m_CurrentScript->GetGUIInstanceID() == m_KeyboardScriptInstanceID;
  }
  const GUIInputEvent& GetLastEvent() const { return m_LastEvent; }
  const std::vector<DepthEntry>& GetDepthOrder() const { return m_DepthOrder; }
  size_t GetQueuedEventCount() const { return m_EventQueue.size(); }

 private:
  GUIScriptParticipant* Find(int instanceID) const;
  bool RunWindowsGUI(const GUIInputEvent& event);
  bool RunScriptGUI(GUIScriptParticipant& script, const GUIInputEvent& event, int drawWindows);

  std::list<GUIScriptParticipant*> m_GUIScripts;
  std::unordered_map<int, std::list<GUIScriptParticipant*>::iterator> m_ScriptsByID;
  std::deque<GUIInputEvent> m_EventQueue;
  std::vector<DepthEntry> m_DepthOrder;
  GUIInputEvent m_LastEvent;
};

// The manager made by engine start-up (null before and after); it installs
// its queue as the GUI event host while it lives.
GUIManager* GetGUIManager();
void CreateGUIManager();
void DestroyGUIManager();
