#pragma once
// GUILayer: the camera component that draws the registered GUI elements
// over the camera's image, after its scene and image filters. The set of
// registered elements is one for the whole program (made by the class
// initialisation, freed by its clean-up); each layer draws the elements of
// its camera's culling mask. Registration changes are queued and applied at
// the start of the next render of any layer. Main thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector2.h"

class GUIElement;

class GUILayer : public Behaviour {
  REGISTER_DERIVED_CLASS(GUILayer, Behaviour)
  DECLARE_OBJECT_SERIALIZE(GUILayer)
 public:
  GUILayer(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
  static void InitializeClass();
  static void CleanupClass();

  // The layer is drawn by its camera only: it joins no update list.
  void AddToManager() override {}
  void RemoveFromManager() override {}

  // Draws the registered elements whose layer is in the camera's mask, in
  // ascending local z, inside the camera's pixel rectangle. Nothing without
  // a camera on the game object.
  void Render();

  // The topmost registered element of the camera's mask whose screen
  // rectangle holds the point (camera pixels, y upward); null for none.
  GUIElement* HitTest(const Vector2f& screenPosition);

  // Queue a registration change (GUIElement's manager operations).
  static void AddElement(int instanceID);
  static void RemoveElement(int instanceID);
  // Registered ids after the pending changes (tests).
  static std::vector<int> GetRegisteredElementsForTests();
};

template <class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
