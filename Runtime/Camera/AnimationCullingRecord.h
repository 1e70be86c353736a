#pragma once
// The scene's entry for an animation component culled by bounds: the scene
// tests the record's world box in every camera's culling pass and tells the
// record whether any camera saw it in the frame. The animation component
// (a higher layer) implements it. Main thread.
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Math/AABB.h"

class AnimationCullingRecord {
 public:
  virtual ~AnimationCullingRecord() { m_CullingLink.RemoveFromList(); }
  virtual AABB GetCullingWorldAABB() = 0;
  // The layer of the animated game object (0 to 31).
  virtual int GetCullingLayer() = 0;
  virtual void SetBoundsVisible(bool visible) = 0;

  bool IsCullingRecordLinked() const { return m_CullingLink.IsInList(); }
  void UnlinkCullingRecord() { m_CullingLink.RemoveFromList(); }

 private:
  friend class Scene;
  ListNode<AnimationCullingRecord> m_CullingLink{this};
  bool m_VisibleThisFrame = false;
};
