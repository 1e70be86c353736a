#pragma once
// The update lists through which the player loop calls the per-frame
// operations of behaviours: one each for the update, fixed-update and
// late-update passes, and a fourth update list. A list is keyed by execution
// order (smaller keys run first); within a key behaviours run in the order
// they joined. Behaviours own their list nodes, so joining and leaving cost
// a few pointer writes. Main thread only.
#include <map>
#include <memory>

#include "Runtime/BaseClasses/IntrusiveList.h"

class Behaviour;

typedef ListNode<Behaviour> BehaviourListNode;
typedef List<Behaviour> BehaviourList;

class BaseBehaviourManager {
 public:
  BaseBehaviourManager() = default;
  // Every node still listed is left unlinked (its owner keeps a valid node).
  virtual ~BaseBehaviourManager();
  BaseBehaviourManager(const BaseBehaviourManager&) = delete;
  BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

  // One pass over the listed behaviours.
  virtual void Update() = 0;

  // Queues the node under the key; it is first called by the next pass.
  void AddBehaviour(BehaviourListNode& node, int key);
  // Unlinks the node from whatever list holds it; nothing when unlinked.
  static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

 protected:
  // The pass: pending behaviours join their active lists, then every active
  // behaviour is called in key order. A behaviour removed during the pass
  // before its turn is skipped; one added during the pass waits for the next.
  // The operation may destroy any behaviour or game object.
  template <void (Behaviour::*Operation)()>
  void CommonUpdate();

 private:
  struct Lists {
    std::unique_ptr<BehaviourList> active;
    std::unique_ptr<BehaviourList> pending;
  };
  std::map<int, Lists> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager {
 public:
  void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager {
 public:
  void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager {
 public:
  void Update() override;
};

class UpdateManager : public BaseBehaviourManager {
 public:
  void Update() override;
};

// The process-wide managers; null before the Behaviour class hook has run.
BehaviourManager* GetBehaviourManager();
FixedBehaviourManager* GetFixedBehaviourManager();
LateBehaviourManager* GetLateBehaviourManager();
UpdateManager* GetUpdateManager();

// The Behaviour class hooks: create the four managers (update, fixed, late,
// update manager, in that order) and delete them in the same order.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
