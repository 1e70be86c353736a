#pragma once
// Skybox: the behaviour through which a camera's game object chooses its
// own skybox material; and DrawSkybox, which draws a skybox material as an
// endless box around a camera. The component has no manager: the camera
// reads it when it looks for its skybox. Main thread only.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Camera;
class Material;

class Skybox : public Behaviour {
  REGISTER_DERIVED_CLASS(Skybox, Behaviour)
  DECLARE_OBJECT_SERIALIZE(Skybox)

 public:
  Skybox(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
  ~Skybox() override = default;

  void AddToManager() override {}
  void RemoveFromManager() override {}

  // The custom material, or null.
  Material* GetMaterial() const;
  void SetMaterial(Material* material);

 private:
  ClassIDPPtr<ClassID(Material)> m_CustomSkybox;
};

template <class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kMetaSetting);
}

// Draws the material around the camera: a six-pass shader as six faces
// (pass i on face i) of a box centred on the camera, any other shader as
// one quad in eye space with pass 0. The device's world, view and
// projection matrices are restored afterwards. Nothing for a null material.
void DrawSkybox(Material* material, Camera& camera);
