/*
 * Declares the registration function of each physics class and calls them all in one order, with
 * Collider and Joint placed before the classes derived from them.
 */
#include "Runtime/Dynamics/DynamicsClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(PhysicsManager)
DECLARE_REGISTER_CLASS(Rigidbody)
DECLARE_REGISTER_CLASS(Collider)
DECLARE_REGISTER_CLASS(BoxCollider)
DECLARE_REGISTER_CLASS(SphereCollider)
DECLARE_REGISTER_CLASS(CapsuleCollider)
DECLARE_REGISTER_CLASS(CharacterController)
DECLARE_REGISTER_CLASS(MeshCollider)
DECLARE_REGISTER_CLASS(ConstantForce)
DECLARE_REGISTER_CLASS(Joint)
DECLARE_REGISTER_CLASS(HingeJoint)

void RegisterDynamicsClasses() {
  // A class added to this module needs both a DECLARE_REGISTER_CLASS line above and a call here.
  RegisterClass_PhysicsManager();
  RegisterClass_Rigidbody();
  RegisterClass_Collider();
  RegisterClass_BoxCollider();
  RegisterClass_SphereCollider();
  RegisterClass_CapsuleCollider();
  RegisterClass_CharacterController();
  RegisterClass_MeshCollider();
  RegisterClass_ConstantForce();
  RegisterClass_Joint();
  RegisterClass_HingeJoint();
}
