/*
 * Turns the physics kit's contact, trigger and joint-break callbacks into queued records and later
 * delivers them as script messages. The callbacks store each involved object both as a pointer and
 * as an instance id, taken at the moment of the event. ProcessPhysicsReports, called after a fixed
 * step, swaps each queue out and delivers triggers, then contacts, then joint breaks, with
 * immediate destruction disabled, looking every object up again by id before each send. Records
 * whose objects are gone are skipped, and a broken joint's engine object is destroyed after its
 * message.
 */
#include "Runtime/Dynamics/PhysicsReports.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace {

// The first shape's collider stands for the whole actor; a null actor or one without shapes gives
// null.
Collider* FirstShapeCollider(physkit::Actor* actor) {
  if (actor == nullptr || actor->GetShapeCount() == 0) return nullptr;
  return static_cast<Collider*>(actor->GetShape(0)->GetUserData());
}

Collider* ShapeCollider(physkit::Shape* shape) { return shape ? static_cast<Collider*>(shape->GetUserData()) : nullptr; }

// Records name their objects by pointer and by the instance id taken when
// the record was made; a script may destroy any of them before or while the
// records are delivered, so each is looked up again by its id before use.
int IDOf(const Object* object) { return object ? object->GetInstanceID() : 0; }

struct Live {
  int id = 0;
  explicit Live(int instanceID) : id(instanceID) {}
  template <class T>
  T* Get() const {
    // Id 0 gives null without a lookup; the cast rejects an object of another type.
    return id ? dynamic_korvo_cast<T>(IDToPointer(id)) : nullptr;
  }
};

void Send(Korvo::GameObject* target, const MessageIdentifier& message, MessageData& data) {
  if (target) target->SendMessageAny(message, data);
}

Korvo::GameObject* GameObjectOf(Korvo::Component* component) { return component ? component->GetGameObjectPtr() : nullptr; }

}  // namespace

void ContactMessage::OnContactNotify(const physkit::ContactPair& pair, uint32_t events) {
  m_Records.emplace_back();
  Collision& record = m_Records.back();
  record.events = events;
  for (int i = 0; i < 2; ++i) {
    // The rigidbody comes from the actor's user data; a missing actor leaves both slots and ids at
    // null and 0.
    record.rigidbodies[i] = pair.actors[i] ? static_cast<Rigidbody*>(pair.actors[i]->GetUserData()) : nullptr;
    record.colliders[i] = FirstShapeCollider(pair.actors[i]);
    record.rigidbodyIDs[i] = IDOf(record.rigidbodies[i]);
    record.colliderIDs[i] = IDOf(record.colliders[i]);
  }
  record.normalForce = FromKit(pair.sumNormalForce);
  record.frictionForce = FromKit(pair.sumFrictionForce);
  // A static or missing actor counts as still; example: v0 (3, 0, 0) and v1 (1, 0, 0) give a
  // relative velocity of (2, 0, 0).
  const Vector3f v0 = pair.actors[0] && pair.actors[0]->IsDynamic() ? FromKit(pair.actors[0]->GetLinearVelocity()) : Vector3f();
  const Vector3f v1 = pair.actors[1] && pair.actors[1]->IsDynamic() ? FromKit(pair.actors[1]->GetLinearVelocity()) : Vector3f();
  record.relativeVelocity = v0 - v1;
  // Flattens every point of every patch of every shape pair into one list; each point carries its
  // patch's normal and its shape pair's colliders.
  for (const physkit::ContactStreamPair& streamPair : pair.stream)
    for (const physkit::ContactStreamPair::Patch& patch : streamPair.patches)
      for (const physkit::Vec3& point : patch.points) {
        ContactPointRecord contact;
        contact.thisCollider = ShapeCollider(streamPair.shapes[0]);
        contact.otherCollider = ShapeCollider(streamPair.shapes[1]);
        contact.thisColliderID = IDOf(contact.thisCollider);
        contact.otherColliderID = IDOf(contact.otherCollider);
        contact.point = FromKit(point);
        contact.normal = FromKit(patch.normal);
        record.contacts.push_back(contact);
      }
}

void TriggerMessage::OnTrigger(physkit::Shape& triggerShape, physkit::Shape& otherShape, uint32_t status) {
  TriggerRecord record;
  record.status = status;
  record.trigger = ShapeCollider(&triggerShape);
  record.other = ShapeCollider(&otherShape);
  record.triggerID = IDOf(record.trigger);
  record.otherID = IDOf(record.other);
  m_Records.push_back(record);
}

bool BrokenJointMessage::OnJointBreak(float breakingImpulse, physkit::Joint& joint) {
  // The break is queued by instance id only; without an engine joint the id stays 0 and delivery
  // skips it.
  Joint* engineJoint = static_cast<Joint*>(joint.GetUserData());
  int instanceID = 0;
  if (engineJoint) {
    // Called at callback time, before any script sees the break.
    engineJoint->ForgetKitJoint();
    instanceID = engineJoint->GetInstanceID();
  }
  m_Records.push_back({breakingImpulse, instanceID});
  return true;
}

void ProcessPhysicsReports(PhysicsReportQueues& queues) {
  // With nothing queued the destruction flag is never touched.
  if (queues.triggers.empty() && queues.contacts.empty() && queues.breaks.empty()) return;
  SetDisableImmediateDestruction(true);

  // Triggers: the trigger's side first, then the other collider's body (or
  // the collider itself).
  std::vector<TriggerRecord> triggers;
  // Swapping empties the queue before any message, so records raised during delivery wait for the
  // next call.
  triggers.swap(queues.triggers);
  for (const TriggerRecord& record : triggers) {
    // Status 1 means enter, 2 exit, and any other value stay.
    const MessageIdentifier& message =
        record.status == 1 ? kTriggerEnter : (record.status == 2 ? kTriggerExit : kTriggerStay);
    const Live trigger(record.triggerID), other(record.otherID);
    Collider* triggerCollider = trigger.Get<Collider>();
    Collider* otherCollider = other.Get<Collider>();
    if (triggerCollider == nullptr || otherCollider == nullptr) continue;
    MessageData toTrigger;
    toTrigger.SetData(otherCollider, ClassID(Collider));
    Send(triggerCollider->GetGameObjectPtr(), message, toTrigger);
    // Looked up again because the first message's script may have destroyed either collider.
    triggerCollider = trigger.Get<Collider>();
    otherCollider = other.Get<Collider>();
    if (triggerCollider == nullptr || otherCollider == nullptr) continue;
    Rigidbody* body = otherCollider->GetAttachedRigidbody();
    // The other side hears the message on its attached rigidbody's game object, or on its own when
    // it has no body.
    Korvo::GameObject* target = body ? body->GetGameObjectPtr() : otherCollider->GetGameObjectPtr();
    MessageData toOther;
    toOther.SetData(triggerCollider, ClassID(Collider));
    Send(target, message, toOther);
  }

  // Contacts: each event bit to both sides before the next bit.
  std::vector<Collision> contacts;
  contacts.swap(queues.contacts);
  const MessageIdentifier* messages[3] = {&kCollisionEnter, &kCollisionExit, &kCollisionStay};
  const uint32_t bits[3] = {physkit::kContactStartTouch, physkit::kContactEndTouch, physkit::kContactTouch};
  for (Collision& record : contacts) {
    // Ids are captured once; contactColliders holds two entries per contact point, index 2c for
    // this side and 2c+1 for the other.
    const Live bodies[2] = {Live(record.rigidbodyIDs[0]), Live(record.rigidbodyIDs[1])};
    const Live colliders[2] = {Live(record.colliderIDs[0]), Live(record.colliderIDs[1])};
    std::vector<Live> contactColliders;
    for (const ContactPointRecord& contact : record.contacts) {
      contactColliders.push_back(Live(contact.thisColliderID));
      contactColliders.push_back(Live(contact.otherColliderID));
    }
    // Enter goes to both sides, then exit, then stay, each only when its bit is set in the
    // record's events.
    for (int m = 0; m < 3; ++m) {
      if ((record.events & bits[m]) == 0) continue;
      for (int side = 0; side < 2; ++side) {
        // The record's pointers are brought up to date before each delivery:
        // a destroyed object reads as null.
        for (int i = 0; i < 2; ++i) {
          record.rigidbodies[i] = bodies[i].Get<Rigidbody>();
          record.colliders[i] = colliders[i].Get<Collider>();
        }
        for (size_t c = 0; c < record.contacts.size(); ++c) {
          record.contacts[c].thisCollider = contactColliders[c * 2].Get<Collider>();
          record.contacts[c].otherCollider = contactColliders[c * 2 + 1].Get<Collider>();
        }
        // Tells the receiver which side of the shared record is its own.
        record.flipped = static_cast<uint8_t>(side);
        Korvo::GameObject* target = record.rigidbodies[side] ? GameObjectOf(record.rigidbodies[side])
                                                             : GameObjectOf(record.colliders[side]);
        // A side is skipped when its object is gone now or had neither a body nor a collider when
        // recorded.
        if (target == nullptr || (bodies[side].id == 0 && colliders[side].id == 0)) continue;
        MessageData data;
        // The message points at the record itself, which stays alive in the local vector until the
        // loop ends.
        data.SetData(&record, kMessageParameterCollision);
        Send(target, *messages[m], data);
      }
    }
  }

  // Broken joints: the message to an active joint's game object, then the
  // joint goes.
  std::vector<JointBreakRecord> breaks;
  breaks.swap(queues.breaks);
  for (const JointBreakRecord& record : breaks) {
    Joint* joint = dynamic_korvo_cast<Joint>(PPtr<Object>(record.joint).Deref());
    // A joint already destroyed is skipped entirely; an inactive one gets no message but is still
    // destroyed below.
    if (joint == nullptr) continue;
    if (joint->IsActive()) {
      MessageData data;
      data.SetData(record.impulse);
      Send(joint->GetGameObjectPtr(), kJointBreak, data);
    }
    // Looked up again because the break message's script may have destroyed the joint.
    joint = dynamic_korvo_cast<Joint>(PPtr<Object>(record.joint).Deref());
    if (joint && joint->GetGameObjectPtr()) {
      // Immediate destruction is allowed just for this one destroy and then disabled again for the
      // remaining records.
      SetDisableImmediateDestruction(false);
      DestroyObjectImmediate(joint);
      SetDisableImmediateDestruction(true);
    }
  }
  // Restored once all three queues are delivered.
  SetDisableImmediateDestruction(false);
}
