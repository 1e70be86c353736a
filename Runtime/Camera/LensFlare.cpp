/*
 * Registers the lens flare with the flare manager and keeps its record current. AddToManager takes
 * a handle and pushes the state at once, PostLoad pushes it again after a load, and
 * RemoveFromManager and the destructor give the handle back. UpdateFlare is the one place that
 * reads the transform and layer and forwards them with the stored settings.
 */
#include "Runtime/Camera/LensFlare.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(LensFlare)
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

LensFlare::LensFlare(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}

LensFlare::~LensFlare() {
  // Only a handle still held is deleted, so a flare already removed from the manager is not
  // deleted twice.
  if (m_Handle != -1) GetFlareManager().DeleteFlare(m_Handle);
}

void LensFlare::Reset() {
  Behaviour::Reset();
  m_Color = ColorRGBA(1, 1, 1, 0);
  m_Brightness = 1.0f;
  m_IgnoreLayers.m_Bits = 6;
  m_Directional = false;
}

void LensFlare::PostLoad(int mode) {
  Behaviour::PostLoad(mode);
  // Refreshes only when bit 0 of mode is clear and a handle is already held, since UpdateFlare
  // needs a live record.
  if ((mode & 1) == 0 && m_Handle != -1) UpdateFlare();
}

void LensFlare::AddToManager() {
  m_Handle = GetFlareManager().AddFlare();
  UpdateFlare();
}

void LensFlare::RemoveFromManager() {
  GetFlareManager().DeleteFlare(m_Handle);
  m_Handle = -1;
}

Flare* LensFlare::GetFlare() const {
  Object* object = m_Flare.Deref();
  // Null when the reference does not resolve or resolves to something that is not a Flare.
  return object && object->IsDerivedFrom(ClassID(Flare)) ? static_cast<Flare*>(object) : nullptr;
}

void LensFlare::SetFlare(Flare* flare) { m_Flare = FlareReference(flare ? flare->GetInstanceID() : 0); }

void LensFlare::UpdateFlare() {
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  const Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
  Vector3f position(0, 0, 0);
  // A directional flare sends its forward axis instead of a position; without a transform the zero
  // vector is sent.
  if (transform) position = m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
  const uint32_t layer = gameObject ? gameObject->GetLayer() : 0;
  // Layers of 32 or more give no bit, which avoids an out-of-range shift; layer 5 gives 0x20.
  const uint32_t layerBit = layer < 32 ? 1u << layer : 0u;
  GetFlareManager().UpdateFlare(m_Handle, GetFlare(), position, m_Directional, m_Brightness, m_Color, layerBit,
                                m_IgnoreLayers.m_Bits);
}
