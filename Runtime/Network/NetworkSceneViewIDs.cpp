/*
 * Picks and checks scene view ids against the list of registered views; a view's own entry never
 * counts as a clash. A new id is one above the highest scene id in the list, so ids 3 and 7 give 8
 * and a list with no scene ids gives 1.
 */
#include "Runtime/Network/NetworkSceneViewIDs.h"

#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

NetworkViewID NewSceneViewID(const std::vector<RegisteredViewID>& views) {
  uint32_t highest = 0;
  for (const RegisteredViewID& entry : views)
    if (entry.id.m_Type == NetworkViewID::kSceneID && entry.id.m_ID > highest) highest = entry.id.m_ID;
  return NetworkViewID::SceneID(highest + 1);
}

bool IsValidSceneViewID(const void* view, const NetworkViewID& id, const std::vector<RegisteredViewID>& views) {
  if (id.m_Type != NetworkViewID::kSceneID || id.m_ID == 0) return false;
  for (const RegisteredViewID& entry : views)
    if (entry.view != view && entry.id == id) return false;
  return true;
}

bool RepairSceneViewID(const void* view, NetworkViewID& id, const std::vector<RegisteredViewID>& views) {
  if (IsValidSceneViewID(view, id, views)) return false;
  // A view that never had an id simply gets one; only a wrong one is reported.
  if (id == NetworkViewID::GetUnassigned()) {
    id = NewSceneViewID(views);
    return true;
  }
  char text[128];
  std::snprintf(text, sizeof text, "Fixing invalid scene view ID %s", NetworkViewID::ToString(id).c_str());
  LogString(text);
  id = NewSceneViewID(views);
  return true;
}
