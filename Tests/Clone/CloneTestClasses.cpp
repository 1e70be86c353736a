/*
 * Defines the cloning tests' three classes: their registration and serialization, a factory for
 * the fragile component that yields null while refuseProduction is set, and the probe's post-load
 * step, which records what it sees. The test classes register through the start-up hook.
 * EnsureCloneTestClassesRegistered hands the base and input class registration to RunTestStartUp.
 */
#include "Tests/Clone/CloneTestClasses.h"

#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Tests/Support/TestStartUp.h"

IMPLEMENT_CLASS(CloneTestAsset)
IMPLEMENT_CLASS(CloneTestComponent)
IMPLEMENT_CLASS(CloneTestFragile)
IMPLEMENT_OBJECT_SERIALIZE(CloneTestAsset)
IMPLEMENT_OBJECT_SERIALIZE(CloneTestComponent)
IMPLEMENT_OBJECT_SERIALIZE(CloneTestFragile)

bool CloneTestFragile::refuseProduction = false;

CloneTestFragile* CloneTestFragile::Produce(BaseAllocator* allocator, ObjectCreationMode mode) {
  // Returns null before allocating, so a refused production takes no memory.
  if (refuseProduction) return nullptr;
  void* memory = allocator->Allocate(sizeof(CloneTestFragile));
  // Constructs in place on the allocator's memory, and yields null when the allocation fails.
  return memory ? new (memory) CloneTestFragile(allocator, mode) : nullptr;
}

void CloneTestComponent::PostLoad(int mode) {
  // The base step runs first, then the mode, hide flags and position are recorded.
  Component::PostLoad(mode);
  postLoadModes.push_back(mode);
  hideFlagsAtPostLoad = GetHideFlags();
  // The position is recorded only when the probe sits on a game object that has a Transform.
  if (Korvo::GameObject* gameObject = GetGameObjectPtr())
    if (Transform* transform = gameObject->QueryComponent<Transform>()) positionAtPostLoad = transform->GetPosition();
}

namespace {

void RegisterBaseAndInputClasses() {
  RegisterBaseClasses();
  RegisterInputClasses();
}

void RegisterCloneTestClasses() {
  RegisterClass_CloneTestAsset();
  RegisterClass_CloneTestComponent();
  RegisterClass_CloneTestFragile();
}
KORVO_TEST_CLASS_REGISTRATION(RegisterCloneTestClasses);

}  // namespace

// Called from each cloning test's SetUp.
void EnsureCloneTestClassesRegistered() { RunTestStartUp(&RegisterBaseAndInputClasses); }
