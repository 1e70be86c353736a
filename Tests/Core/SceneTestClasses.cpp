#include "Tests/Core/SceneTestClasses.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"

DECLARE_REGISTER_CLASS(Transform)
DECLARE_REGISTER_CLASS(Behaviour)
DECLARE_REGISTER_CLASS(TagManager)

namespace scene_test {

namespace {

// The stand-ins are registered without a RegisterClass_<Name> function of
// their own, so they never collide with the engine's real classes.
template <class T>
void RegisterStandIn() {
  ClassRegistry(T::GetClassIDStatic(), &T::RegisterClass, nullptr, nullptr);
}

void RegisterSceneTestClasses() {
  RegisterClass_Transform();
  RegisterClass_Behaviour();
  RegisterClass_TagManager();
  ClassRegistry(CLASS_TransformRecorder, &TransformRecorder::RegisterClass, &TransformRecorder::InitializeClass,
                &TransformRecorder::CleanupClass);
  RegisterStandIn<MeshRenderer>();
  RegisterStandIn<SkinnedMeshRenderer>();
  RegisterStandIn<MeshFilter>();
  RegisterStandIn<Rigidbody>();
  RegisterStandIn<BoxCollider>();
  RegisterStandIn<SphereCollider>();
  RegisterStandIn<HingeJoint>();
  RegisterStandIn<Camera>();
  RegisterStandIn<GUILayer>();
  RegisterStandIn<AudioListener>();
  RegisterStandIn<AudioSource>();
  RegisterStandIn<AudioReverbFilter>();
  RegisterStandIn<MonoBehaviour>();
  RegisterStandIn<ConstantForce>();
}
KORVO_TEST_CLASS_REGISTRATION(RegisterSceneTestClasses);

}  // namespace

std::vector<std::string>& Events() {
  // Built on first call and shared by every fixture; nothing here clears it.
  static std::vector<std::string> events;
  return events;
}

// Recorded in the destructor, so tests can see destruction come after "WillDestroy".
TransformRecorder::~TransformRecorder() { Events().push_back("Destroy " + label); }

void TransformRecorder::InitializeClass() {
  REGISTER_MESSAGE(TransformRecorder, kTransformChanged, OnTransformChanged);
  REGISTER_MESSAGE(TransformRecorder, kDidAddComponent, OnDidAddComponent);
}

void TransformRecorder::OnDidAddComponent(Korvo::Component*) {
  if (onDidAddComponent) onDidAddComponent();
}

void TransformRecorder::PostLoad(int mode) {
  // The base step runs first. The event is recorded only when a callback is set, unlike
  // Deactivate, which always records.
  Component::PostLoad(mode);
  if (onPostLoad) {
    Events().push_back("PostLoad " + label);
    onPostLoad();
  }
}

void TransformRecorder::SupportedMessagesDidChange(uint32_t mask) {
  Component::SupportedMessagesDidChange(mask);
  if (onSupportedMessagesDidChange) {
    Events().push_back("SupportedMessagesDidChange " + label);
    onSupportedMessagesDidChange();
  }
}

void TransformRecorder::OnTransformChanged(int mask) {
  // The mask is stored before the callback runs, so the callback already sees it in masks.
  masks.push_back(mask);
  if (onTransformChanged) onTransformChanged();
}

void TransformRecorder::Deactivate(int operation) {
  Events().push_back("Deactivate(" + std::to_string(operation) + ") " + label);
  if (onDeactivate) onDeactivate();
}

void TransformRecorder::WillDestroyComponent() { Events().push_back("WillDestroy " + label); }

MonoBehaviour::MonoBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this) {}

void MonoBehaviour::AddToManager() {
  // addCount rises on every call, even when no defines flag is set and no list is joined.
  ++addCount;
  // executionOrder is passed with each join and places the node within its list.
  if (definesUpdate) GetBehaviourManager()->AddBehaviour(m_UpdateNode, executionOrder);
  if (definesFixedUpdate) GetFixedBehaviourManager()->AddBehaviour(m_FixedUpdateNode, executionOrder);
  if (definesLateUpdate) GetLateBehaviourManager()->AddBehaviour(m_LateUpdateNode, executionOrder);
}

void MonoBehaviour::RemoveFromManager() {
  ++removeCount;
  // All three nodes are removed regardless of the defines flags.
  BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
  BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
  BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

void MonoBehaviour::Update() {
  // The event is recorded before the callback, which may destroy this behaviour.
  Events().push_back("Update " + label);
  // A copy: the call may destroy this behaviour, and with it onUpdate.
  if (std::function<void(MonoBehaviour&)> call = onUpdate) call(*this);
}

void MonoBehaviour::FixedUpdate() { Events().push_back("FixedUpdate " + label); }

void MonoBehaviour::LateUpdate() { Events().push_back("LateUpdate " + label); }

ConstantForce::ConstantForce(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode), m_FixedUpdateNode(this) {}

// The order -1 is what places it ahead of order-0 scripts.
void ConstantForce::AddToManager() { GetFixedBehaviourManager()->AddBehaviour(m_FixedUpdateNode, -1); }

void ConstantForce::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

void ConstantForce::FixedUpdate() { Events().push_back("FixedUpdate force"); }

Korvo::GameObject* NewActiveGameObject(const char* name) {
  // Registration must happen before CreateInstance can build a GameObject.
  EnsureTestClassesRegistered();
  Korvo::GameObject* gameObject = static_cast<Korvo::GameObject*>(Object::CreateInstance(ClassID(GameObject)));
  InitializeNewGameObject(*gameObject, name);
  // The Transform is added after initialisation, giving TransformOf and Attach something to find.
  CreateAndAddComponent(*gameObject, ClassID(Transform));
  return gameObject;
}

void Attach(Korvo::GameObject& child, Korvo::GameObject& parent) {
  TransformOf(child).SetParent(&TransformOf(parent), 0);
}

// The component is dereferenced unchecked; objects from NewActiveGameObject always have a
// Transform.
Transform& TransformOf(Korvo::GameObject& gameObject) { return *gameObject.QueryComponent<Transform>(); }

}  // namespace scene_test
