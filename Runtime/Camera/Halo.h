#pragma once
// Halo: a behaviour that draws a soft glowing disc around its game object's
// position, facing the camera. While it is enabled on an active game object
// it holds a record in the level's halo manager. Its position is taken when
// it joins the managers and after a load; a moving Halo keeps its old
// position until then. Main thread only.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Halo : public Behaviour {
  REGISTER_DERIVED_CLASS(Halo, Behaviour)
  DECLARE_OBJECT_SERIALIZE(Halo)

 public:
  Halo(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
  ~Halo() override;

  void Reset() override;
  void PostLoad(int mode) override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // Passes the position, colour, size and layer to the halo manager.
  void UpdateHalo();

  const ColorRGBA32& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBA32& color) { m_Color = color; }
  float GetSize() const { return m_Size; }
  void SetSize(float size) { m_Size = size; }
  // The halo manager's record id, 0 while there is none.
  int GetHandle() const { return m_Handle; }

 private:
  ColorRGBA32 m_Color{128, 128, 128, 255};
  float m_Size = 5.0f;
  int m_Handle = 0;
};

template <class TransferFunction>
void Halo::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Color, "m_Color", kMetaSetting);
  transfer.Transfer(m_Size, "m_Size", kMetaSetting);
}
