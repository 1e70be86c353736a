/*
 * Implements the base component, which holds a reference to its owning game object and routes
 * name, activity and messages through it. Its virtual hooks do nothing by default, and
 * GetSupportedMessages returns 0, so a plain component adds no bits to its game object's
 * supported-message mask. The destructor tells observers that the component is gone.
 * CheckConsistency runs after loading and clears a game-object reference that names an object of
 * another class.
 */
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_IN_NAMESPACE(Korvo, Component)

namespace Korvo {

Component::Component(BaseAllocator* allocator, ObjectCreationMode mode) : EditorExtension(allocator, mode) {}

Component::~Component() {
  // The post happens only when a notification manager exists; a null manager skips it.
  if (NotificationManager* notifications = GetNotificationManager())
    notifications->PostNotification(kDestroyedComponent, this);
}

// Zero means that a component which overrides nothing contributes no bits when
// GameObject::UpdateSupportedMessages ORs the masks together.
uint32_t Component::GetSupportedMessages() { return 0; }
void Component::SupportedMessagesDidChange(uint32_t) {}
void Component::WillDestroyComponent() {}
void Component::Deactivate(int) {}
void Component::PostLoad(int) {}

void Component::CheckConsistency() {
  Super::CheckConsistency();
  // A reference that is already resolved needs no check. Only unresolved ones, as loading leaves
  // them, are tested.
  if (m_GameObject.IsResolved()) return;
  // Tested by id: resolving would take the object for a game object.
  const Object* object = InstanceIDToObject(m_GameObject.GetInstanceID());
  // A dangling id with no object behind it is left as it is. Only an object of another class is
  // cleared.
  if (object == nullptr || object->IsDerivedFrom(ClassID(GameObject))) return;
  ReportLogMessageString("The game object of component (" + GetClassName() + ") is not a game object. Removing it!",
                         0, KORVO_FILE, __LINE__, kError, GetInstanceID());
  // Cleared after the report, so GetGameObjectPtr reads null and IsActive, GetName and SendMessage
  // act as for a component without a game object.
  m_GameObject = nullptr;
}

const char* Component::GetName() const {
  if (const GameObject* gameObject = GetGameObjectPtr()) return gameObject->GetName();
  return GetClassName().c_str();
}

void Component::SetName(const char* name) {
  if (GameObject* gameObject = GetGameObjectPtr()) gameObject->SetName(name);
}

GameObject* Component::GetGameObjectPtr() const { return m_GameObject.Resolve(); }
GameObject& Component::GetGameObject() const { return *m_GameObject.Resolve(); }
int Component::GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }

void Component::ClearState() {
  Super::ClearState();
  m_GameObject = nullptr;
}

bool Component::IsActive() const {
  const GameObject* gameObject = GetGameObjectPtr();
  return gameObject != nullptr && gameObject->IsActive();
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data) {
  if (GameObject* gameObject = GetGameObjectPtr()) gameObject->SendMessageAny(message, data);
}

}  // namespace Korvo

IMPLEMENT_OBJECT_SERIALIZE(Korvo::Component)
