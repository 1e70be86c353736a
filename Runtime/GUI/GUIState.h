#pragma once
// The GUI's global control-id state: the next id to hand out (only ever
// incremented, never reset) and the control-id list of the in-game windows.
// A ControlIDList is the native data of a managed IDList: a script's
// controls ask it for their ids by hint in the same order every event, so
// the same control gets the same id. Main thread only.
#include <cstdint>
#include <utility>
#include <vector>

class ControlIDList {
 public:
  // The id of the next control with this hint: the next entry of that hint
  // from the cursor on, or a new entry with a new id.
  int CalculateNextFromHintList(int hint);
  // Moves the cursor to the entry of id (the entry itself); nothing when absent.
  void SkipToControlID(int id);
  void ResetIdx() { m_Cursor = 0; }

  int GetCursor() const { return m_Cursor; }
  const std::vector<std::pair<int, int>>& GetEntries() const { return m_Entries; }  // (hint, id)
  // Garbage-collector handle of the managed list that wraps it (0: none).
  uint32_t managedHandle = 0;

 private:
  int m_Cursor = 0;
  std::vector<std::pair<int, int>> m_Entries;
};

struct GUIState {
  int nextControlID = 1;
  ControlIDList windowIDs;
};

GUIState& GetGUIState();
