#pragma once
// GUIElement: the base of the screen-space elements (GUI text and
// textures). An element is registered with the GUI layers while it is
// enabled on an active game object; every camera with a GUILayer draws the
// registered elements of its culling mask, back to front by local z.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"

class GUIElement : public Behaviour {
  REGISTER_DERIVED_ABSTRACT_CLASS(GUIElement, Behaviour)
 public:
  GUIElement(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}

  // Draws the element inside the camera's pixel rectangle.
  virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
  // The element's rectangle in the camera's pixels (y upward), for hit tests.
  virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

  // Joining and leaving the managers queue the registration change; it
  // takes effect at the next GUI layer render.
  void AddToManager() override;
  void RemoveFromManager() override;
};
