/*
 * Provides the single function-local GUIState and ControlIDList's id lookup, which reuses the
 * recorded entry for a hint at or after the cursor, or else appends one with a new global id.
 */
#include "Runtime/GUI/GUIState.h"

GUIState& GetGUIState() {
  static GUIState state;
  return state;
}

int ControlIDList::CalculateNextFromHintList(int hint) {
  for (size_t i = static_cast<size_t>(m_Cursor); i < m_Entries.size(); ++i) {
    if (m_Entries[i].first != hint) continue;
    m_Cursor = static_cast<int>(i) + 1;
    // An entry whose id is 0 stops the search and gets a fresh entry appended.
    if (m_Entries[i].second != 0) return m_Entries[i].second;
    break;
  }
  GUIState& state = GetGUIState();
  const int id = state.nextControlID++;
  m_Entries.emplace_back(hint, id);
  m_Cursor = static_cast<int>(m_Entries.size());
  return id;
}

void ControlIDList::SkipToControlID(int id) {
  for (size_t i = static_cast<size_t>(m_Cursor); i < m_Entries.size(); ++i)
    if (m_Entries[i].second == id) {
      m_Cursor = static_cast<int>(i);
      return;
    }
}
