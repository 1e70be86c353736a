#include "Runtime/Filters/FiltersClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(Mesh)
DECLARE_REGISTER_CLASS(Renderer)
DECLARE_REGISTER_CLASS(MeshFilter)
DECLARE_REGISTER_CLASS(MeshRenderer)
DECLARE_REGISTER_CLASS(SkinnedMeshRenderer)
DECLARE_REGISTER_CLASS(ParticleEmitter)
DECLARE_REGISTER_CLASS(EllipsoidParticleEmitter)
DECLARE_REGISTER_CLASS(ParticleAnimator)
DECLARE_REGISTER_CLASS(ParticleRenderer)

void RegisterFiltersClasses() {
  RegisterClass_Mesh();
  RegisterClass_Renderer();
  RegisterClass_MeshFilter();
  RegisterClass_MeshRenderer();
  RegisterClass_SkinnedMeshRenderer();
  RegisterClass_ParticleEmitter();
  RegisterClass_EllipsoidParticleEmitter();
  RegisterClass_ParticleAnimator();
  RegisterClass_ParticleRenderer();
}
