#pragma once
// Component: the base of everything that sits in a game object's component
// list (Transform, behaviours, renderers, colliders, scripts). A component
// belongs to at most one game object; its reference to it is an
// ImmediatePtr, so the hot paths cost one load after the first use.
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class MessageIdentifier;

namespace Korvo {

class GameObject;

class Component : public EditorExtension {
  REGISTER_DERIVED_CLASS(Component, EditorExtension)
  DECLARE_OBJECT_SERIALIZE(Component)
 public:
  // Why a component is deactivated (the argument of Deactivate).
  enum DeactivateOperation {
    kNormalDeactivate = 0,            // scripts made the game object inactive
    kLevelLoadDeactivate = 1,         // the level-loading code deactivates it
    kWillDestroySingleComponent = 2,  // this component alone is removed from its active game object
    kWillDestroyGameObject = 3,       // the game object is being destroyed
  };

  Component(BaseAllocator* allocator, ObjectCreationMode mode);
  // Posts "OnDestroyedComponent" for this component to its observers.
  ~Component() override;

  // The mask of GameObject supported-message bits this component asks for.
  virtual uint32_t GetSupportedMessages();
  // Called on every component when its game object's mask changes.
  virtual void SupportedMessagesDidChange(uint32_t mask);
  // Called on every component when its game object starts being destroyed.
  virtual void WillDestroyComponent();
  // Called when the game object becomes inactive, or when this component is
  // removed from its active game object.
  virtual void Deactivate(int operation);

  // The game object's name; the class name without a game object.
  const char* GetName() const override;
  void SetName(const char* name) override;
  void ClearState() override;
  void PostLoad(int mode) override;
  // After loading: a game-object reference that names another kind of object
  // reads as null, with a report.
  void CheckConsistency() override;

  // The game object, or null when the component belongs to none. Defined out
  // of line: resolving needs the complete GameObject, whose header includes
  // this one.
  GameObject* GetGameObjectPtr() const;
  // Only for components known to belong to a game object.
  GameObject& GetGameObject() const;
  int GetGameObjectInstanceID() const;
  // Has a game object and it is active.
  bool IsActive() const;
  // GameObject::SendMessageAny on the game object; nothing without one.
  void SendMessage(const MessageIdentifier& message, MessageData& data);

 private:
  friend class GameObject;
  ImmediatePtr<GameObject> m_GameObject;
};

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  // Hidden in the inspector, a strong reference (0x40), not editable.
  transfer.Transfer(m_GameObject, "m_GameObject", kMetaHierarchyReference);
}

}  // namespace Korvo
