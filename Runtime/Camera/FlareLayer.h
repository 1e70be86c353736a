#pragma once
// FlareLayer: the camera component that makes its camera draw lens flares.
// While it is enabled on an active game object its camera has a fade array
// in the flare manager; the camera draws the flares after its scene when
// the layer is enabled. No stored fields of its own. Main thread only.
#include "Runtime/BaseClasses/Behaviour.h"

class FlareLayer : public Behaviour {
  REGISTER_DERIVED_CLASS(FlareLayer, Behaviour)
  DECLARE_OBJECT_SERIALIZE(FlareLayer)

 public:
  FlareLayer(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
  ~FlareLayer() override = default;

  // Give the game object's camera a fresh fade array, or drop it; nothing
  // without a camera.
  void AddToManager() override;
  void RemoveFromManager() override;

 private:
  int m_CameraID = 0;  // the camera given a fade array, 0 for none
};

template <class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
