#pragma once
// LensFlare: a behaviour that is a source of a lens flare at its game
// object's position (or, when directional, from its forward direction).
// While it is enabled on an active game object it holds a record in the
// flare manager. Its position is taken when it joins the managers and after
// a load; a moving LensFlare keeps its old position until then. Main thread
// only.
#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Flare;

class LensFlare : public Behaviour {
  REGISTER_DERIVED_CLASS(LensFlare, Behaviour)
  DECLARE_OBJECT_SERIALIZE(LensFlare)

 public:
  typedef ClassIDPPtr<ClassID(Flare)> FlareReference;

  LensFlare(BaseAllocator* allocator, ObjectCreationMode mode);
  ~LensFlare() override;

  void Reset() override;
  void PostLoad(int mode) override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // Passes the flare, position, colour and layers to the flare manager.
  void UpdateFlare();

  Flare* GetFlare() const;
  void SetFlare(Flare* flare);
  const ColorRGBA& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBA& color) { m_Color = color; }
  float GetBrightness() const { return m_Brightness; }
  void SetBrightness(float brightness) { m_Brightness = brightness; }
  uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
  void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; }
  bool GetDirectional() const { return m_Directional; }
  void SetDirectional(bool directional) { m_Directional = directional; }
  // The flare manager's record, -1 while there is none.
  int GetHandle() const { return m_Handle; }

 private:
  FlareReference m_Flare;
  ColorRGBA m_Color{1, 1, 1, 0};
  float m_Brightness = 1.0f;
  BitField m_IgnoreLayers{6};
  bool m_Directional = false;
  int m_Handle = -1;
};

template <class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Flare, "m_Flare", kMetaSetting);
  transfer.Transfer(m_Color, "m_Color", kMetaSetting);
  transfer.Transfer(m_Brightness, "m_Brightness");
  transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
  transfer.Transfer(m_Directional, "m_Directional");
  transfer.Align();
}
