/*
 * Declares a registration function for each of the twelve mesh, renderer, text and particle
 * classes, and RegisterFiltersClasses calls each of them once, in the listed order.
 */
#include "Runtime/Filters/FiltersClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

// A class added here also needs its RegisterClass_ call in RegisterFiltersClasses; otherwise it is
// declared but never registered.
DECLARE_REGISTER_CLASS(Mesh)
DECLARE_REGISTER_CLASS(Renderer)
DECLARE_REGISTER_CLASS(MeshFilter)
DECLARE_REGISTER_CLASS(MeshRenderer)
DECLARE_REGISTER_CLASS(Font)
DECLARE_REGISTER_CLASS(GUIText)
DECLARE_REGISTER_CLASS(GUITexture)
DECLARE_REGISTER_CLASS(SkinnedMeshRenderer)
DECLARE_REGISTER_CLASS(ParticleEmitter)
DECLARE_REGISTER_CLASS(EllipsoidParticleEmitter)
DECLARE_REGISTER_CLASS(ParticleAnimator)
DECLARE_REGISTER_CLASS(ParticleRenderer)

void RegisterFiltersClasses() {
  // Renderer is registered ahead of SkinnedMeshRenderer, which derives from it.
  RegisterClass_Mesh();
  RegisterClass_Renderer();
  RegisterClass_MeshFilter();
  RegisterClass_MeshRenderer();
  RegisterClass_Font();
  RegisterClass_GUIText();
  RegisterClass_GUITexture();
  RegisterClass_SkinnedMeshRenderer();
  RegisterClass_ParticleEmitter();
  RegisterClass_EllipsoidParticleEmitter();
  RegisterClass_ParticleAnimator();
  RegisterClass_ParticleRenderer();
}
