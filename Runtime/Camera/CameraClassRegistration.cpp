#include "Runtime/Camera/CameraClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(Scene)
DECLARE_REGISTER_CLASS(RenderManager)
DECLARE_REGISTER_CLASS(RenderSettings)
DECLARE_REGISTER_CLASS(HaloManager)
DECLARE_REGISTER_CLASS(Camera)
DECLARE_REGISTER_CLASS(Light)
DECLARE_REGISTER_CLASS(Skybox)

void RegisterCameraClasses() {
  RegisterClass_Scene();
  RegisterClass_RenderManager();
  RegisterClass_RenderSettings();
  RegisterClass_HaloManager();
  RegisterClass_Camera();
  RegisterClass_Light();
  RegisterClass_Skybox();
}
