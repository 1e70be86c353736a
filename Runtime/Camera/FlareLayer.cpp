/*
 * Registers the owning game object's camera with the flare manager by instance ID and keeps that
 * ID. Removal then drops the same fade array without looking the camera up again.
 */
#include "Runtime/Camera/FlareLayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(FlareLayer)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

namespace {

const Camera* CameraOf(const FlareLayer& layer) {
  Korvo::GameObject* gameObject = layer.GetGameObjectPtr();
  return gameObject ? gameObject->QueryComponent<Camera>() : nullptr;
}

}  // namespace

void FlareLayer::AddToManager() {
  const Camera* camera = CameraOf(*this);
  m_CameraID = camera ? camera->GetInstanceID() : 0;
  // An ID of 0 means no camera was found, so nothing is registered.
  if (m_CameraID) GetFlareManager().AddCamera(m_CameraID);
}

void FlareLayer::RemoveFromManager() {
  if (m_CameraID) GetFlareManager().RemoveCamera(m_CameraID);
  m_CameraID = 0;
}
