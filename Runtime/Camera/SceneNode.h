#pragma once
// The scene's record of one drawable renderer (held inside the renderer)
// and the per-frame slot a visible renderer gets from the scene's pool.
#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class BaseRenderer;
class Scene;
struct SceneSlot;

struct SceneNode {
  AABB bounds;
  SceneSlot* slot = nullptr;  // non-null exactly while the renderer is visible
  BaseRenderer* renderer = nullptr;
  int layer = 0;
  // The scene that lists the node, and where: its position in the scene's
  // dynamic or static array (the array keeps a copy of bounds and layer).
  Scene* scene = nullptr;
  int index = -1;
  bool isStatic = false;
  int staticIndex = -1;
};

enum SceneSlotFlags : uint16_t {
  kSceneSlotRemoved = 2,        // released without the became-invisible call
  kSceneSlotMatrixDirty = 4,    // world matrix data stale
  kSceneSlotBoundsDirty = 8,    // bounds stale
};

struct SceneSlot {
  Matrix4x4f worldMatrix = Matrix4x4f::identity;
  float inverseScale = 1.0f;
  AABB bounds;
  SceneNode* node = nullptr;
  uint16_t flags = 0;
  int16_t frameStamp = 0;
  uint16_t wantsWillRenderObject = 0;
  uint16_t transformType = 0;
};
