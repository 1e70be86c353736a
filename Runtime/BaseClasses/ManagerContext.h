#pragma once
// The manager context: 21 fixed slots for the engine's singletons and the
// class each slot must hold. Code asks for the manager in a slot and gets it
// or null; every caller tests for null. Main thread only.
class Object;

struct ManagerContext {
  enum Slot {
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kMonoManager = 5,
    kRenderManager = 6,
    kTimeManager = 7,
    kAnimationManager = 8,
    kDelayedCallManager = 9,
    kPhysicsManager = 10,
    kBuildSettings = 11,
    kNotificationManager = 12,
    kQualitySettings = 13,
    kResourceManager = 14,
    kNetworkManager = 15,
    kMasterServerInterface = 16,
    kGlobalManagerCount = 17,  // slots 0-16 hold global managers
    kScene = 17,
    kRenderSettings = 18,
    kHaloManager = 19,
    kLightmapSettings = 20,
    kManagerCount = 21,
  };

  Object* m_Managers[kManagerCount] = {};
  // The class id each slot must hold; -1 until ManagerContextInitializeClasses.
  int m_ManagerClassIDs[kManagerCount];

  ManagerContext();
};

// The manager in the slot, or null (also for slots outside the table).
Object* GetManagerFromContext(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
ManagerContext& GetManagerContext();
// Resolves the slots' class names through the class registry; a class this
// program does not register leaves -1.
void ManagerContextInitializeClasses(ManagerContext& context);
