#include "Runtime/Dynamics/DynamicsClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(PhysicsManager)

void RegisterDynamicsClasses() { RegisterClass_PhysicsManager(); }
