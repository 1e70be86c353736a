#pragma once
// The physics tests' rig: the engine's classes over the null physics kit
// (the default kit), a physics manager and a time manager in their slots,
// and a recorder component that logs the physics messages its game object
// receives (and may act on them, to test what scripts may do inside).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/NullPhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Graphics/Transform.h"

class TimeManager;
class Collider;

// One physics message as received.
struct PhysicsMessage {
  std::string message;
  std::string receiver;  // the receiving game object's name
  int flipped = -1;      // collisions: the record's flipped byte at delivery
  Collider* other = nullptr;  // triggers: the parameter
  float impulse = 0.0f;  // joint breaks
};

enum PhysicsTestClassID : int { CLASS_PhysicsMessageRecorder = 190 };

class PhysicsMessageRecorder : public Korvo::Component {
  REGISTER_DERIVED_CLASS(PhysicsMessageRecorder, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(PhysicsMessageRecorder)
 public:
  PhysicsMessageRecorder(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  static void InitializeClass();
  static void CleanupClass() {}
  // Asks for the collision messages (the supported-messages mask).
  uint32_t GetSupportedMessages() override { return supported; }

  static std::vector<PhysicsMessage>& Log();
  uint32_t supported = Korvo::GameObject::kSupportsCollisionStay | Korvo::GameObject::kSupportsEnterExitCollision;
  // Runs on each message this recorder receives.
  std::function<void(const PhysicsMessage&)> onMessage;
};

template <class TransferFunction>
void PhysicsMessageRecorder::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}

class PhysicsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  physkit::NullSDK& Kit() const;
  physkit::NullScene& MainScene() const;
  // A game object with the named components (a Transform first), active.
  Korvo::GameObject& Make(const char* name, std::vector<const char*> components);
  template <class T>
  T& Get(Korvo::GameObject& gameObject) {
    return *gameObject.QueryComponent<T>();
  }
  Transform& TransformOf(Korvo::GameObject& gameObject) { return *gameObject.QueryComponent<Transform>(); }
  // The null kit's actor and shape of a collider.
  physkit::NullShape& ShapeOf(Collider& collider) const;
  int Calls(const std::string& prefix) const { return Kit().Count(prefix); }

  PhysicsManager* m_Physics = nullptr;
  TimeManager* m_Time = nullptr;
  std::vector<int> m_Objects;  // instance ids of what Make made
};
