/*
 * Implements the game object: an ordered list of class-id/component pairs, plus layer, tag, active
 * flag and membership in the process-wide active lists. List changes, activation, deactivation and
 * message delivery run loops that read the list size again on each step and stop once StillExists
 * shows a callback destroyed the game object. The supported-messages mask is the OR of the
 * components' requests while the object is live, and all ones otherwise. RefreshSupportedMessages
 * recomputes the mask after list or activity changes and tells components when it moves.
 * CheckConsistency repairs a loaded list in three passes and ends with a refresh.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS_IN_NAMESPACE(Korvo, GameObject)

namespace {

// Process-wide; each call to SetCreateAndAddComponentFunction replaces the previous function.
CreateAndAddComponentFunction gCreateAndAddComponent = nullptr;

// A layer out of range, from SetLayer or from a file, gets SetLayer's report.
constexpr const char* kLayerRangeMessage =
    "A game object can only be in one layer. The layer needs to be in the range [0...31]";
constexpr int kLayerRangeLine = 412;

// Hide flags of a component found on a game object that does not own it.
constexpr int kHideFlagsOfStrayComponent = 13;

}  // namespace

void SetCreateAndAddComponentFunction(CreateAndAddComponentFunction function) { gCreateAndAddComponent = function; }
CreateAndAddComponentFunction GetCreateAndAddComponentFunction() { return gCreateAndAddComponent; }

GameObjectList& GetActiveGameObjects() {
  // Allocated once and never deleted, so unlinking from the list stays valid however late a game
  // object's destructor runs.
  static GameObjectList* list = new GameObjectList;
  return *list;
}

GameObjectList& GetActiveTaggedGameObjects() {
  static GameObjectList* list = new GameObjectList;
  return *list;
}

namespace Korvo {

// The component vector uses the object's own allocator. The node is bound to this object so it can
// be linked into an active list.
GameObject::GameObject(BaseAllocator* allocator, ObjectCreationMode mode)
    : EditorExtension(allocator, mode), m_Component(LabelAllocator<ComponentPair>(allocator)), m_ActiveGONode(this) {}

// The active lists hold intrusive nodes, so the node must leave its list before the memory goes.
GameObject::~GameObject() { m_ActiveGONode.RemoveFromList(); }

// Both steps depend on IsActive: a persistent object keeps the all-ones mask and joins no list.
void GameObject::PostLoad(int) {
  RefreshSupportedMessages();
  UpdateActiveList();
}

void GameObject::Reset() {
  Super::Reset();
  m_Layer = 0;
  m_Tag = 0;
}

// A null name becomes an empty string, since assigning a null char pointer to std::string is
// undefined.
void GameObject::SetName(const char* name) { m_Name = name ? name : ""; }

void GameObject::ClearState() {
  Super::ClearState();
  m_Component.clear();
}

void GameObject::SetHideFlags(int flags) {
  Super::SetHideFlags(flags);
  // Entries that do not resolve are skipped.
  for (const ComponentPair& entry : m_Component)
    if (Component* component = entry.second.Resolve()) component->SetHideFlags(flags);
}

void GameObject::CheckConsistency() {
  Super::CheckConsistency();
  // m_Layer is unsigned, so any loaded value outside 0..31 lands here and is reset to 0. Without
  // the reset, GetLayerMask would shift by 32 or more, which is undefined for a 32-bit value.
  if (m_Layer >= 32) {
    ReportLogMessage(kLayerRangeMessage, 0, KORVO_FILE, kLayerRangeLine, kError, GetInstanceID());
    m_Layer = 0;
  }

  // First pass: drops entries whose id names no available object. i advances only when the entry
  // stays, because erase shifts the next entry into slot i.
  for (size_t i = 0; i < m_Component.size();) {
    if (IsObjectAvailable(m_Component[i].second.GetInstanceID())) {
      ++i;
      continue;
    }
    ReportLogMessageString(std::string("Component ") + Object::ClassIDToString(m_Component[i].first) +
                               " could not be loaded when loading game object. Cleaning up!",
                           0, KORVO_FILE, 343, kError, GetInstanceID());
    m_Component.erase(m_Component.begin() + i);
  }

  // A loaded entry may name any object: one that is not a component of the
  // stored class reads as null (and is reported below) before anything uses
  // it through the list.
  for (ComponentPair& entry : m_Component) {
    // Entries that are already resolved are kept as they are.
    if (entry.second.IsResolved()) continue;
    const Object* object = InstanceIDToObject(entry.second.GetInstanceID());
    // The class must match exactly. An entry stored with one class id that names a component of
    // another class becomes null, and the third pass removes it.
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Component)) || object->GetClassID() != entry.first)
      entry.second = nullptr;
    else
      entry.second.Resolve();
  }

  // Third pass: drops duplicates and components whose own back reference names another object.
  // Each entry is compared only with earlier kept entries, so the first listing survives. A null
  // entry never counts as a duplicate, but it fails the ownership test and is removed.
  for (size_t i = 0; i < m_Component.size();) {
    Component* component = m_Component[i].second.Resolve();
    bool duplicate = false;
    for (size_t j = 0; j < i && !duplicate; ++j)
      duplicate = component != nullptr && m_Component[j].second.Resolve() == component;
    if (duplicate) {
      // Listed twice, it would be destroyed twice with the game object.
      ReportLogMessageString("Component " + component->GetClassName() +
                                 " is listed twice on the game object. Removing the second entry!",
                             0, KORVO_FILE, __LINE__, kError, GetInstanceID());
      m_Component.erase(m_Component.begin() + i);
      continue;
    }
    // Compared by id: the component's reference may name any object.
    if (component != nullptr && component->GetGameObjectInstanceID() == GetInstanceID()) {
      ++i;
      continue;
    }
    const std::string& className =
        component ? component->GetClassName() : Object::ClassIDToString(m_Component[i].first);
    ReportLogMessageString("Failed to load component (" + className + ")! Removing it!", 0, KORVO_FILE,
                           component ? 374 : 379, kError, GetInstanceID());
    m_Component.erase(m_Component.begin() + i);
    // The component has already left this list. Only its hide flags change; its own game-object
    // reference is left alone.
    if (component != nullptr) component->SetHideFlags(kHideFlagsOfStrayComponent);
  }

  bool hasTransform = false;
  // Tested by exact class id, not by derivation.
  for (const ComponentPair& entry : m_Component) hasTransform = hasTransform || entry.first == ClassID(Transform);
  if (!hasTransform) {
    ReportLogMessage("Transform component could not be found on game object. Adding one!", 0, KORVO_FILE, 396,
                     kError, GetInstanceID());
    // An add through the installed function reaches AddComponentInternal, which refreshes the mask
    // itself. The refresh below covers the case where no add happens.
    if (gCreateAndAddComponent) gCreateAndAddComponent(*this, ClassID(Transform));
  }
  RefreshSupportedMessages();
}

// Compares stored class ids through the class hierarchy without resolving any component, so
// entries not yet resolved still count.
int GameObject::CountDerivedComponents(int classID) const {
  int count = 0;
  for (const ComponentPair& entry : m_Component)
    if (Object::IsDerivedFromClassID(entry.first, classID)) ++count;
  return count;
}

int GameObject::GetComponentIndex(const Component* component) const {
  for (size_t i = 0; i < m_Component.size(); ++i)
    if (m_Component[i].second.Resolve() == component) return static_cast<int>(i);
  return -1;
}

void GameObject::AddComponentInternal(Component* component) {
  const int instanceID = GetInstanceID();
  // The class id comes from the component itself, so a component added in code is stored under its
  // exact class.
  m_Component.push_back(ComponentPair(component->GetClassID(), component));
  component->SetHideFlags(GetHideFlags());
  // Set before PostLoad so the component's PostLoad can reach its game object.
  component->m_GameObject = this;
  component->PostLoad(IsActive() ? kPostLoadActivated : kPostLoadDefault);
  // The new component's PostLoad may destroy this game object.
  if (!StillExists(instanceID, this)) return;
  MessageData data;
  data.SetData(component, ClassID(Component));
  // Every component whose class handles the message gets it, the new one included. The data
  // carries the new component, typed as Component.
  SendMessageAny(kDidAddComponent, data);
  if (!StillExists(instanceID, this)) return;
  RefreshSupportedMessages();
}

void GameObject::RemoveComponentAtIndex(int index) {
  // Resolved before the erase, because the entry itself goes away.
  Component* component = m_Component[index].second.Resolve();
  m_Component.erase(m_Component.begin() + index);
  // An entry that no longer resolves is still erased; only a live component has its back reference
  // cleared.
  if (component != nullptr) component->m_GameObject = nullptr;
  RefreshSupportedMessages();
}

void GameObject::SetLayer(uint32_t layer) {
  if (layer >= 32) {
    // A refused value leaves the current layer in place. Unlike CheckConsistency's report, this
    // one carries no instance id.
    ReportLogMessage(kLayerRangeMessage, 0, KORVO_FILE, kLayerRangeLine, kError);
    return;
  }
  m_Layer = layer;
  MessageData data;
  SendMessageAny(kLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag) {
  m_Tag = tag;
  // A tag change can move the object between lists, because tag 0 selects the untagged list.
  UpdateActiveList();
  MessageData data;
  // Tag changes send the same layers-changed message as SetLayer, with empty data.
  SendMessageAny(kLayersChanged, data);
}

int GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data) {
  const MessageHandler& handler = GetMessageHandler();
  const int messageID = message.messageID;
  const int instanceID = GetInstanceID();
  // A receiver may change the list (read the count again before each step)
  // or destroy this game object (then the delivery ends).
  for (size_t i = 0; i < m_Component.size(); ++i) {
    const int classID = m_Component[i].first;
    // The class-level bit test skips an entry before its component is resolved.
    if (!handler.HasMessageCallback(classID, messageID)) continue;
    if (Component* component = m_Component[i].second.Resolve()) {
      handler.HandleMessage(component, classID, messageID, data);
      // Returns 0 instead of the entry count when delivery stopped because the game object was
      // destroyed.
      if (!StillExists(instanceID, this)) return 0;
    }
  }
  // Counts entries after delivery, not receivers. Example: three entries, of which one handles the
  // message, return 3.
  return static_cast<int>(m_Component.size());
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message) {
  const MessageHandler& handler = GetMessageHandler();
  for (const ComponentPair& entry : m_Component) {
    if (!handler.HasMessageCallback(entry.first, message.messageID)) continue;
    Component* component = entry.second.Resolve();
    // The class-level bit is not enough; the component itself must also confirm it can handle the
    // message.
    if (component && handler.CanHandleMessage(component, entry.first, message.messageID)) return true;
  }
  return false;
}

void GameObject::Activate() {
  // A flag that is already set returns before any component is touched.
  if (m_IsActive) return;
  m_IsActive = 1;
  // For a persistent object only the flag is stored: no PostLoad runs and no list is joined.
  if (!IsActive()) return;  // an asset's flag only
  const int instanceID = GetInstanceID();
  for (size_t i = 0; i < m_Component.size(); ++i) {
    Component* component = m_Component[i].second.Resolve();
    if (component == nullptr) continue;
    // The back reference is written again before each PostLoad.
    component->m_GameObject = this;
    component->PostLoad(kPostLoadActivated);
    // If a PostLoad destroyed this game object, the remaining components and the list join are
    // skipped.
    if (!StillExists(instanceID, this)) return;
  }
  // The list is joined only after every component has had its activated PostLoad.
  UpdateActiveList();
}

void GameObject::Deactivate(int operation) {
  if (!m_IsActive) return;
  // IsActive is read before the flag is cleared, because afterwards it would read false.
  const bool wasLive = IsActive();
  m_IsActive = 0;
  if (!wasLive) return;  // an asset's components were never activated
  const int instanceID = GetInstanceID();
  for (size_t i = 0; i < m_Component.size(); ++i) {
    Component* component = m_Component[i].second.Resolve();
    if (component == nullptr) continue;
    component->Deactivate(operation);
    // If a callback destroyed the game object, the loop ends here and the destructor unlinks the
    // node.
    if (!StillExists(instanceID, this)) return;
  }
  m_ActiveGONode.RemoveFromList();
}

void GameObject::WillDestroyGameObject() {
  // Marked first, so any RefreshSupportedMessages that the callbacks below trigger sets all ones
  // and notifies no component.
  m_IsDestroying = true;
  // Only a live object's components get Deactivate with the destroy-game-object reason.
  // WillDestroyComponent then reaches every resolved component, live or not.
  Deactivate(Component::kWillDestroyGameObject);
  for (size_t i = 0; i < m_Component.size(); ++i)
    if (Component* component = m_Component[i].second.Resolve()) component->WillDestroyComponent();
}

void GameObject::UpdateActiveList() {
  // Unlinking first keeps the node out of both lists at once. Example: a tag change from 0 to 5
  // moves the node from the untagged list to the tagged one.
  m_ActiveGONode.RemoveFromList();
  if (!IsActive()) return;
  (m_Tag != 0 ? GetActiveTaggedGameObjects() : GetActiveGameObjects()).PushBack(m_ActiveGONode);
}

uint32_t GameObject::UpdateSupportedMessages() {
  uint32_t mask = 0;
  for (const ComponentPair& entry : m_Component)
    if (Component* component = entry.second.Resolve()) mask |= component->GetSupportedMessages();
  // Caches the mask without telling anyone; RefreshSupportedMessages adds the notifications.
  m_SupportedMessages = mask;
  return mask;
}

void GameObject::RefreshSupportedMessages() {
  // old is read before the mask is overwritten with all ones, so the comparison below uses the
  // previous stored value.
  const uint32_t old = m_SupportedMessages;
  // While inactive or being destroyed, every bit reads as supported.
  m_SupportedMessages = kSupportsAll;
  if (m_IsDestroying || !IsActive()) return;
  const uint32_t mask = UpdateSupportedMessages();
  // Components hear only of a change. Example: old is 0x1 and the components ask for 0x1 and 0x8;
  // the new mask 0x9 differs, so each component gets SupportedMessagesDidChange(0x9). After a time
  // inactive, old is all ones, so the first live refresh notifies unless the components ask for
  // every bit.
  if (mask == old) return;
  const int instanceID = GetInstanceID();
  for (size_t i = 0; i < m_Component.size(); ++i) {
    Component* component = m_Component[i].second.Resolve();
    if (component == nullptr) continue;
    component->SupportedMessagesDidChange(mask);
    if (!StillExists(instanceID, this)) return;
  }
}

}  // namespace Korvo

using Korvo::Component;
using Korvo::GameObject;

void SendMessageToComponent(Object& object, const MessageIdentifier& message, MessageData& data) {
  // Unlike SendMessageAny, this targets one object by its exact class id. An object whose class
  // has no callback for the message gets nothing.
  const MessageHandler& handler = GetMessageHandler();
  const int classID = object.GetClassID();
  if (handler.HasMessageCallback(classID, message.messageID))
    handler.HandleMessage(&object, classID, message.messageID, data);
}

IMPLEMENT_OBJECT_SERIALIZE(Korvo::GameObject)
