#pragma once
// HaloLayer: a camera component kept for stored scenes. Halos are drawn for
// every camera whether or not it has one, so it does nothing.
#include "Runtime/BaseClasses/Behaviour.h"

class HaloLayer : public Behaviour {
  REGISTER_DERIVED_CLASS(HaloLayer, Behaviour)
  DECLARE_OBJECT_SERIALIZE(HaloLayer)

 public:
  HaloLayer(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
  ~HaloLayer() override = default;
  void AddToManager() override {}
  void RemoveFromManager() override {}
};

template <class TransferFunction>
void HaloLayer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
