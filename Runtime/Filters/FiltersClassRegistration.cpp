#include "Runtime/Filters/FiltersClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(Mesh)
DECLARE_REGISTER_CLASS(Renderer)
DECLARE_REGISTER_CLASS(MeshFilter)
DECLARE_REGISTER_CLASS(MeshRenderer)
DECLARE_REGISTER_CLASS(Font)
DECLARE_REGISTER_CLASS(GUIText)
DECLARE_REGISTER_CLASS(GUITexture)

void RegisterFiltersClasses() {
  RegisterClass_Mesh();
  RegisterClass_Renderer();
  RegisterClass_MeshFilter();
  RegisterClass_MeshRenderer();
  RegisterClass_Font();
  RegisterClass_GUIText();
  RegisterClass_GUITexture();
}
