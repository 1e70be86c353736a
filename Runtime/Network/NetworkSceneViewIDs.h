#pragma once
// Repairs the scene view ids of network views activated outside play mode:
// a scene id must be of the scene type, not 0, and carried by no other
// registered view; an invalid one is replaced by the highest scene id in use
// plus one, with level prefix 0.
#include <vector>

#include "Runtime/Network/NetworkViewID.h"

struct RegisteredViewID {
  const void* view;  // which view carries the id
  NetworkViewID id;
};

NetworkViewID NewSceneViewID(const std::vector<RegisteredViewID>& views);
bool IsValidSceneViewID(const void* view, const NetworkViewID& id, const std::vector<RegisteredViewID>& views);
// Replaces an invalid id, after logging "Fixing invalid scene view ID %s"
// unless it is the unassigned id; true when it was replaced.
bool RepairSceneViewID(const void* view, NetworkViewID& id, const std::vector<RegisteredViewID>& views);
