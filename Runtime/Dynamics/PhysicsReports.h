#pragma once
// The kit's report objects and the records they append during a step's
// FetchResults: contact pairs (the "Collision" record scripts receive, by
// pointer), trigger pairs and broken joints. The callbacks only record;
// PhysicsManager::FixedUpdate turns the records into "OnTrigger*",
// "OnCollision*" and "OnJointBreak" messages after the poses are written
// back, destroys broken joints, and empties the queues.
#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Vector3.h"

class Rigidbody;
class Collider;

// One contact point as scripts see it before mirroring.
struct ContactPointRecord {
  Collider* thisCollider = nullptr;   // the stream pair's first shape (null: deleted)
  Collider* otherCollider = nullptr;  // the second shape's
  Vector3f point;
  Vector3f normal;
  // The colliders' instance ids as the record was made (0: none).
  int thisColliderID = 0;
  int otherColliderID = 0;
};

// The message parameter of class 100004.
struct Collision {
  uint32_t events = 0;
  // 0 while the record goes to the first body, 1 while it goes to the second.
  uint8_t flipped = 0;
  Rigidbody* rigidbodies[2] = {nullptr, nullptr};
  Collider* colliders[2] = {nullptr, nullptr};
  Vector3f normalForce;
  Vector3f frictionForce;
  // Velocity of actor 0 minus that of actor 1 (static actors count as 0).
  Vector3f relativeVelocity;
  std::vector<ContactPointRecord> contacts;
  // The instance ids of the bodies and colliders above as the record was
  // made: delivery looks the objects up again by them (0: none).
  int rigidbodyIDs[2] = {0, 0};
  int colliderIDs[2] = {0, 0};
};

struct TriggerRecord {
  uint32_t status = 0;  // 1 enter, 2 leave, 4 stay
  Collider* trigger = nullptr;
  Collider* other = nullptr;
  // Their instance ids as the record was made.
  int triggerID = 0;
  int otherID = 0;
};

struct JointBreakRecord {
  float impulse = 0.0f;
  int joint = 0;  // the engine Joint's instance id
};

struct PhysicsReportQueues {
  std::vector<TriggerRecord> triggers;
  std::vector<Collision> contacts;
  std::vector<JointBreakRecord> breaks;
};

class ContactMessage : public physkit::ContactReport {
 public:
  explicit ContactMessage(std::vector<Collision>& records) : m_Records(records) {}
  void OnContactNotify(const physkit::ContactPair& pair, uint32_t events) override;

 private:
  std::vector<Collision>& m_Records;
};

class TriggerMessage : public physkit::TriggerReport {
 public:
  explicit TriggerMessage(std::vector<TriggerRecord>& records) : m_Records(records) {}
  void OnTrigger(physkit::Shape& triggerShape, physkit::Shape& otherShape, uint32_t status) override;

 private:
  std::vector<TriggerRecord>& m_Records;
};

class BrokenJointMessage : public physkit::UserNotify {
 public:
  explicit BrokenJointMessage(std::vector<JointBreakRecord>& records) : m_Records(records) {}
  bool OnJointBreak(float breakingImpulse, physkit::Joint& joint) override;

 private:
  std::vector<JointBreakRecord>& m_Records;
};

// Sends the queued records as messages, destroys broken joints and empties
// the queues (with immediate destruction refused while scripts run).
void ProcessPhysicsReports(PhysicsReportQueues& queues);
