#include "Runtime/Filters/FiltersClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(Mesh)

void RegisterFiltersClasses() { RegisterClass_Mesh(); }
