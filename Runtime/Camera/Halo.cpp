/*
 * Keeps a Halo's record in the level's HaloManager: joining the managers takes a handle and sends
 * the current state, leaving or destruction deletes the record, and a load sends the state again.
 */
#include "Runtime/Camera/Halo.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(Halo)
IMPLEMENT_OBJECT_SERIALIZE(Halo)

Halo::~Halo() {
  if (m_Handle != 0)
    if (HaloManager* manager = GetHaloManager()) manager->DeleteHalo(m_Handle);
}

void Halo::Reset() {
  Behaviour::Reset();
  m_Color = ColorRGBA32(128, 128, 128, 255);
  m_Size = 5.0f;
}

void Halo::PostLoad(int mode) {
  Behaviour::PostLoad(mode);
  // Only when the lowest bit of mode is clear and a record exists.
  if ((mode & 1) == 0 && m_Handle != 0) UpdateHalo();
}

void Halo::AddToManager() {
  HaloManager* manager = GetHaloManager();
  // Without a manager the handle stays 0, and UpdateHalo then returns at once.
  m_Handle = manager ? manager->AddHalo() : 0;
  UpdateHalo();
}

void Halo::RemoveFromManager() {
  if (HaloManager* manager = GetHaloManager()) manager->DeleteHalo(m_Handle);
  m_Handle = 0;
}

void Halo::UpdateHalo() {
  HaloManager* manager = GetHaloManager();
  if (!manager || m_Handle == 0) return;
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  const Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
  const uint32_t layer = gameObject ? gameObject->GetLayer() : 0;
  // Layers from 32 up send bit 0, which matches no culling mask.
  manager->UpdateHalo(m_Handle, transform ? transform->GetPosition() : Vector3f(0, 0, 0), m_Color, m_Size,
                      layer < 32 ? 1u << layer : 0u);
}
