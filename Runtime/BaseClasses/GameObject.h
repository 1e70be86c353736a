#pragma once
// GameObject: an ordered list of components and the properties they share
// (name, layer, tag, active). The list keeps each component's class id beside
// it, so typed lookups and message delivery test class ids in the
// derived-from and message bit matrices before touching a component.
// Activation, messages, list changes and the active lists belong to the main
// thread.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/LabelAllocator.h"

class MessageIdentifier;

namespace Korvo {

class GameObject : public EditorExtension {
  REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
  DECLARE_OBJECT_SERIALIZE(GameObject)
 public:
  typedef std::pair<int, ImmediatePtr<Component>> ComponentPair;
  typedef std::vector<ComponentPair, LabelAllocator<ComponentPair>> Container;

  // Supported-messages mask bits (the OR of the components' requests).
  enum SupportedMessages : uint32_t {
    kSupportsCollisionStay = 0x1,
    kSupportsEnterExitCollision = 0x2,
    kSupportsTransformChanged = 0x8,
    kSupportsOnWillRenderObject = 0x10,
    kSupportsAll = 0xFFFFFFFFu,  // while inactive or being destroyed
  };

  GameObject(BaseAllocator* allocator, ObjectCreationMode mode);
  // Leaves the active lists. The components are destroyed beforehand by the
  // destruction operations; this does not touch them.
  ~GameObject() override;

  void PostLoad(int mode) override;
  // After loading: drops entries whose component cannot be loaded or belongs
  // elsewhere, adds a missing Transform, reporting each repair.
  void CheckConsistency() override;
  void Reset() override;
  const char* GetName() const override { return m_Name.c_str(); }
  void SetName(const char* name) override;
  // Hide flags cleared; the component list emptied without touching the components.
  void ClearState() override;
  // Also passes the flags on to every component.
  void SetHideFlags(int flags) override;

  // Component list.
  int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
  Component* GetComponentAtIndex(int index) const { return m_Component[index].second.Resolve(); }
  int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
  // The entry itself, unresolved (for loaders and destruction code).
  const ImmediatePtr<Component>& GetComponentPtrAtIndex(int index) const { return m_Component[index].second; }
  // Number of entries whose class derives from classID.
  int CountDerivedComponents(int classID) const;
  // Index of the entry that resolves to component; -1 when none.
  int GetComponentIndex(const Component* component) const;
  // The first component whose class derives from T, or null.
  template <class T>
  T* QueryComponent() const;

  // Appends the component (called by the add-component operation, which checks
  // requirements first): gives it this game object's hide flags and itself,
  // runs its PostLoad (kPostLoadActivated when active, else kPostLoadDefault),
  // sends "OnDidAddComponent" and refreshes the supported messages.
  void AddComponentInternal(Component* component);
  // Removes the entry (order kept), clears the component's game object and
  // refreshes the supported messages.
  void RemoveComponentAtIndex(int index);

  // Layers 32 and above are reported and refused.
  void SetLayer(uint32_t layer);
  uint32_t GetLayer() const { return m_Layer; }
  uint32_t GetLayerMask() const { return 1u << m_Layer; }
  void SetTag(uint16_t tag);
  uint16_t GetTag() const { return m_Tag; }
  // Active in the world: the stored flag, and the object is no asset. A game
  // object of a prefab kept in an asset file is never active there (its
  // components get no messages, no updates and are not found), whatever its
  // flag says; only a copy made from it comes alive.
  bool IsActive() const { return m_IsActive != 0 && !IsPersistent(); }
  // The stored flag alone, what scripts read as `active`.
  bool GetActiveFlag() const { return m_IsActive != 0; }
  // The stored flag alone, nothing activated or deactivated (a fresh copy).
  void SetActiveFlagWithoutActivating(bool active) { m_IsActive = active ? 1 : 0; }
  bool IsDestroying() const { return m_IsDestroying; }

  // Delivers the message to every component whose class handles it, in list
  // order; returns the number of entries.
  int SendMessageAny(const MessageIdentifier& message, MessageData& data);
  // Whether some component's class supports the message and will handle it.
  bool WillHandleMessage(const MessageIdentifier& message);

  // Activation: components get PostLoad (kPostLoadActivated) in list order,
  // then the game object joins its active list.
  void Activate();
  // Each component's Deactivate (operation), then the game object leaves the
  // active lists. Nothing when already inactive.
  void Deactivate(int operation = Component::kNormalDeactivate);
  // Start of destruction: marked, deactivated (3), WillDestroyComponent on
  // every component.
  void WillDestroyGameObject();

  // Moves the game object into the tagged or untagged active list, or out of
  // both when inactive.
  void UpdateActiveList();
  // Recomputes the mask from the components and returns it.
  uint32_t UpdateSupportedMessages();
  // Sets the mask (all ones while inactive or being destroyed) and tells
  // every component when it changed.
  void RefreshSupportedMessages();
  uint32_t GetSupportedMessages() const { return m_SupportedMessages; }

 private:
  Container m_Component;
  uint32_t m_Layer = 0;
  uint16_t m_Tag = 0;
  uint8_t m_IsActive = 0;  // stored as a byte ("m_IsActive", UInt8)
  bool m_IsDestroying = false;
  uint32_t m_SupportedMessages = 0;
  std::string m_Name;
  ListNode<GameObject> m_ActiveGONode;
};

}  // namespace Korvo

typedef List<Korvo::GameObject> GameObjectList;
// The process-wide active lists: every active game object is in exactly one.
GameObjectList& GetActiveGameObjects();        // tag 0
GameObjectList& GetActiveTaggedGameObjects();  // tag != 0

// The first component, in list order, whose stored class id derives from
// classID, resolved; null when there is none.
inline Korvo::Component* QueryComponentByClassID(const Korvo::GameObject& gameObject, int classID) {
  const int count = gameObject.GetComponentCount();
  for (int i = 0; i < count; ++i)
    if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), classID))
      return gameObject.GetComponentAtIndex(i);
  return nullptr;
}

template <class T>
T* Korvo::GameObject::QueryComponent() const {
  return static_cast<T*>(QueryComponentByClassID(*this, T::GetClassIDStatic()));
}

// The message to one object, when its class handles it.
void SendMessageToComponent(Object& object, const MessageIdentifier& message, MessageData& data);

// The player is always in play mode.
inline bool IsWorldPlaying() { return true; }

// Adds a component of a class through the engine's add-component operation;
// installed by the scene utilities. CheckConsistency uses it to add a
// missing Transform; while none is installed it only reports.
typedef Korvo::Component* (*CreateAndAddComponentFunction)(Korvo::GameObject& gameObject, int classID);
void SetCreateAndAddComponentFunction(CreateAndAddComponentFunction function);
// The installed function, or null.
CreateAndAddComponentFunction GetCreateAndAddComponentFunction();

template <class TransferFunction>
void Korvo::GameObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 3);
  // Hidden in the inspector, strong references (0x40), not editable.
  transfer.Transfer(m_Component, "m_Component", kMetaHierarchyReference);
  transfer.Transfer(m_Layer, "m_Layer");
  transfer.Transfer(m_Name, "m_Name");
  transfer.Transfer(m_Tag, "m_Tag");
  transfer.Transfer(m_IsActive, "m_IsActive", kHideInEditorMask);
}
