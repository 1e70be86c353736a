#pragma once
// Small classes registered only in the test process (ids 182-199), with a
// shared event log that records what the object model calls on them.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"

enum TestClassID : int {
  CLASS_RecordingComponent = 182,
  CLASS_SiblingComponent = 183,
  CLASS_ScriptLikeComponent = 184,
  CLASS_WrongParameterComponent = 186,
  CLASS_TestLevelManager = 190,
  // Abstract and above every concrete class id, like the audio behaviour bases.
  CLASS_TestAbstractComponent = 195,
};

// What the object model called, in order ("PostLoad(8) a", "Layers a", ...).
std::vector<std::string>& TestEvents();

// Handles "OnLayersChanged"; its subclasses inherit that through it.
class TestAbstractComponent : public Korvo::Component {
  REGISTER_DERIVED_ABSTRACT_CLASS(TestAbstractComponent, Korvo::Component)
 public:
  TestAbstractComponent(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  static void InitializeClass();
  static void CleanupClass() {}
  virtual void PureMarker() = 0;

  std::string label;

 protected:
  void OnLayersChanged() { TestEvents().push_back("Layers " + label); }
};

class RecordingComponent : public TestAbstractComponent {
  REGISTER_DERIVED_CLASS(RecordingComponent, TestAbstractComponent)
 public:
  RecordingComponent(BaseAllocator* allocator, ObjectCreationMode mode) : TestAbstractComponent(allocator, mode) {}
  static void InitializeClass();
  static void CleanupClass() {}
  void PureMarker() override {}

  void PostLoad(int mode) override { TestEvents().push_back("PostLoad(" + std::to_string(mode) + ") " + label); }
  void Deactivate(int operation) override {
    TestEvents().push_back("Deactivate(" + std::to_string(operation) + ") " + label);
  }
  void WillDestroyComponent() override { TestEvents().push_back("WillDestroy " + label); }
  uint32_t GetSupportedMessages() override { return supported; }
  void SupportedMessagesDidChange(uint32_t mask) override {
    TestEvents().push_back("MaskChanged(" + std::to_string(mask) + ") " + label);
  }

  uint32_t supported = 0;
  int lastTransformMask = -1;

 private:
  void OnDidAddComponent(Korvo::Component* added);
  void OnTransformChanged(int mask) { lastTransformMask = mask; }
};

// Registers nothing of its own; a sibling of RecordingComponent.
class SiblingComponent : public TestAbstractComponent {
  REGISTER_DERIVED_CLASS(SiblingComponent, TestAbstractComponent)
 public:
  SiblingComponent(BaseAllocator* allocator, ObjectCreationMode mode) : TestAbstractComponent(allocator, mode) {}
  void PureMarker() override {}
};

// Handles every script message through one default handler, as script
// behaviours do; its can-handle check answers for the message ids in handles.
class ScriptLikeComponent : public Korvo::Component {
  REGISTER_DERIVED_CLASS(ScriptLikeComponent, Korvo::Component)
 public:
  ScriptLikeComponent(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  static void InitializeClass();
  static void CleanupClass() {}

  std::vector<int> handles;
  std::vector<int> received;
  int canHandleQuestions = 0;
};

// Declares "OnTransformChanged" with a bool although the message carries an int.
class WrongParameterComponent : public Korvo::Component {
  REGISTER_DERIVED_CLASS(WrongParameterComponent, Korvo::Component)
 public:
  WrongParameterComponent(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  static void InitializeClass();
  static void CleanupClass() {}
  int calls = 0;

 private:
  void OnTransformChanged(bool) { ++calls; }
};

class TestLevelManager : public LevelGameManager {
  REGISTER_DERIVED_CLASS(TestLevelManager, LevelGameManager)
 public:
  TestLevelManager(BaseAllocator* allocator, ObjectCreationMode mode) : LevelGameManager(allocator, mode) {}
};

// Creates an object of T through the registry (a new run-time id).
template <class T>
T* NewTestObject() {
  return static_cast<T*>(Object::CreateInstance(T::GetClassIDStatic()));
}

// A reset game object with the given name.
Korvo::GameObject* NewTestGameObject(const char* name);
// Destroys the components (detached first), then the game object.
void DestroyTestGameObject(Korvo::GameObject* gameObject);
