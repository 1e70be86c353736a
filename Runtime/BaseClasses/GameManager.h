#pragma once
// The bases of the engine's singletons. Managers are ordinary objects of their
// own classes, serialized like any other; they are reached through the fixed
// slots of the manager context (ManagerContext.h). Global managers live as
// long as the program, level managers belong to the loaded level.
#include "Runtime/BaseClasses/BaseObject.h"

struct Ray;

class GameManager : public Object {
  REGISTER_DERIVED_ABSTRACT_CLASS(GameManager, Object)
 public:
  GameManager(BaseAllocator* allocator, ObjectCreationMode mode) : Object(allocator, mode) {}
  // Clears every slot that holds this manager.
  ~GameManager() override;

  // The class's registered name.
  const char* GetName() const override;

  // Hooks the player loop calls on the managers of fixed slots; every call
  // site skips an empty slot. All do nothing here.
  virtual void FrameUpdate() {}
  virtual void BeginFixedSteps() {}
  virtual void BeforeSkinning() {}
  virtual void FixedStep() {}
  virtual void AfterFixedSteps() {}
  virtual void AfterSceneUnload() {}
  virtual bool RaycastTest(const Ray& ray, float maxDistance, int layerMask);
  virtual void PausedUpdate() {}
  virtual void Shutdown() {}
  virtual void NetworkUpdate() {}
};

class GlobalGameManager : public GameManager {
  REGISTER_DERIVED_ABSTRACT_CLASS(GlobalGameManager, GameManager)
 public:
  GlobalGameManager(BaseAllocator* allocator, ObjectCreationMode mode) : GameManager(allocator, mode) {}
};

class LevelGameManager : public GameManager {
  REGISTER_DERIVED_ABSTRACT_CLASS(LevelGameManager, GameManager)
 public:
  LevelGameManager(BaseAllocator* allocator, ObjectCreationMode mode) : GameManager(allocator, mode) {}
};
