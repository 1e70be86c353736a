#pragma once
// Scene-model test fixtures: the scene classes (Transform, Behaviour,
// TagManager) registered in the test process, stand-ins for the engine
// component classes whose own code comes later (registered under their
// engine class ids, so the requirement tables see them), and a recorder
// component. Every registration goes through EnsureTestClassesRegistered.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Core/BaseClassesTestEnvironment.h"

enum SceneTestClassID : int {
  CLASS_TransformRecorder = 191,
};

namespace scene_test {

// What the scene code called on the fixtures, in order.
std::vector<std::string>& Events();

// Records every "OnTransformChanged" mask it receives and its destruction steps.
class TransformRecorder : public Korvo::Component {
  REGISTER_DERIVED_CLASS(TransformRecorder, Korvo::Component)
 public:
  TransformRecorder(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  ~TransformRecorder() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void Deactivate(int operation) override;
  void WillDestroyComponent() override;
  void PostLoad(int mode) override;
  void SupportedMessagesDidChange(uint32_t mask) override;

  std::string label;
  std::vector<int> masks;
  // Run after each received mask.
  std::function<void()> onTransformChanged;
  // Run after the recorded step (each one records "<step> <label>").
  std::function<void()> onPostLoad;
  std::function<void()> onDeactivate;
  std::function<void()> onSupportedMessagesDidChange;
  std::function<void()> onDidAddComponent;

 private:
  void OnTransformChanged(int mask);
  void OnDidAddComponent(Korvo::Component* component);
};

// Component stand-ins: nothing but their place in the class table.
#define SCENE_TEST_COMPONENT(Name, Base)                                                     \
  class Name : public Base {                                                                \
    REGISTER_DERIVED_CLASS(Name, Base)                                                      \
   public:                                                                                  \
    Name(BaseAllocator* allocator, ObjectCreationMode mode) : Base(allocator, mode) {}      \
  };
#define SCENE_TEST_ABSTRACT_COMPONENT(Name, Base)                                            \
  class Name : public Base {                                                                \
    REGISTER_DERIVED_ABSTRACT_CLASS(Name, Base)                                             \
   public:                                                                                  \
    Name(BaseAllocator* allocator, ObjectCreationMode mode) : Base(allocator, mode) {}      \
  };

// A behaviour that joins no update list (cameras and audio keep their own).
class PassiveBehaviour : public Behaviour {
 public:
  PassiveBehaviour(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
  void AddToManager() override {}
  void RemoveFromManager() override {}
};

SCENE_TEST_ABSTRACT_COMPONENT(Renderer, Korvo::Component)
SCENE_TEST_COMPONENT(MeshRenderer, Renderer)
SCENE_TEST_COMPONENT(SkinnedMeshRenderer, Renderer)
SCENE_TEST_COMPONENT(MeshFilter, Korvo::Component)
SCENE_TEST_COMPONENT(Rigidbody, Korvo::Component)
SCENE_TEST_ABSTRACT_COMPONENT(Collider, Korvo::Component)
SCENE_TEST_COMPONENT(BoxCollider, Collider)
SCENE_TEST_COMPONENT(SphereCollider, Collider)
SCENE_TEST_ABSTRACT_COMPONENT(Joint, Korvo::Component)
SCENE_TEST_COMPONENT(HingeJoint, Joint)
SCENE_TEST_COMPONENT(Camera, PassiveBehaviour)
SCENE_TEST_COMPONENT(GUILayer, PassiveBehaviour)
SCENE_TEST_ABSTRACT_COMPONENT(AudioBehaviour, PassiveBehaviour)
SCENE_TEST_COMPONENT(AudioListener, AudioBehaviour)
SCENE_TEST_COMPONENT(AudioSource, AudioBehaviour)
SCENE_TEST_ABSTRACT_COMPONENT(AudioFilter, PassiveBehaviour)
SCENE_TEST_COMPONENT(AudioReverbFilter, AudioFilter)

// A script component: joins the update, fixed and late lists under its
// execution order when it "defines" the matching method, and runs onUpdate
// (when set) from Update.
class MonoBehaviour : public Behaviour {
  REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
 public:
  MonoBehaviour(BaseAllocator* allocator, ObjectCreationMode mode);
  void AddToManager() override;
  void RemoveFromManager() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  std::string label;
  int executionOrder = 0;
  bool definesUpdate = true;
  bool definesFixedUpdate = false;
  bool definesLateUpdate = false;
  int addCount = 0;
  int removeCount = 0;
  std::function<void(MonoBehaviour&)> onUpdate;

 private:
  BehaviourListNode m_UpdateNode;
  BehaviourListNode m_FixedUpdateNode;
  BehaviourListNode m_LateUpdateNode;
};

// Joins the fixed list before every script of order 0.
class ConstantForce : public Behaviour {
  REGISTER_DERIVED_CLASS(ConstantForce, Behaviour)
 public:
  ConstantForce(BaseAllocator* allocator, ObjectCreationMode mode);
  void AddToManager() override;
  void RemoveFromManager() override;
  void FixedUpdate() override;

 private:
  BehaviourListNode m_FixedUpdateNode;
};

// A registered, reset, active game object with a Transform.
Korvo::GameObject* NewActiveGameObject(const char* name);
// Makes child's transform a child of parent's, keeping the local values.
void Attach(Korvo::GameObject& child, Korvo::GameObject& parent);
Transform& TransformOf(Korvo::GameObject& gameObject);
// Adds a component of T without any checks.
template <class T>
T& AddTestComponent(Korvo::GameObject& gameObject) {
  T* component = static_cast<T*>(Object::CreateInstance(T::GetClassIDStatic()));
  component->Reset();
  gameObject.AddComponentInternal(component);
  return *component;
}

}  // namespace scene_test
