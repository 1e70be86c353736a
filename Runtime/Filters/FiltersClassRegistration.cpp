#include "Runtime/Filters/FiltersClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(Mesh)
DECLARE_REGISTER_CLASS(Renderer)
DECLARE_REGISTER_CLASS(MeshFilter)
DECLARE_REGISTER_CLASS(MeshRenderer)

void RegisterFiltersClasses() {
  RegisterClass_Mesh();
  RegisterClass_Renderer();
  RegisterClass_MeshFilter();
  RegisterClass_MeshRenderer();
}
