#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace {

BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

template <class T>
void DeleteManager(T*& manager) {
  delete manager;
  manager = nullptr;
}

}  // namespace

BaseBehaviourManager::~BaseBehaviourManager() {
  for (auto& entry : m_Lists) {
    entry.second.active->Clear();
    entry.second.pending->Clear();
  }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int key) {
  Lists& lists = m_Lists[key];
  if (!lists.active) {
    lists.active.reset(new BehaviourList);
    lists.pending.reset(new BehaviourList);
  }
  lists.pending->PushBack(node);
}

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::CommonUpdate() {
  for (auto& entry : m_Lists) entry.second.active->Append(*entry.second.pending);

  // Map entries are never removed and insertions keep iterators valid, so a
  // behaviour that joins a new key during the pass cannot disturb the walk.
  for (auto& entry : m_Lists) {
    BehaviourList& active = *entry.second.active;
    BehaviourList remaining;
    remaining.Swap(active);
    // Every visited node is back in the active list before its operation
    // runs; the ones still to come are reached only through remaining, so a
    // behaviour that leaves (or is destroyed) before its turn drops out.
    while (!remaining.empty()) {
      BehaviourListNode& node = remaining.front();
      active.PushBack(node);
      (node.GetData()->*Operation)();
    }
  }
}

void BehaviourManager::Update() { CommonUpdate<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { CommonUpdate<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { CommonUpdate<&Behaviour::LateUpdate>(); }
void UpdateManager::Update() { CommonUpdate<&Behaviour::Update>(); }

BehaviourManager* GetBehaviourManager() { return gBehaviourManager; }
FixedBehaviourManager* GetFixedBehaviourManager() { return gFixedBehaviourManager; }
LateBehaviourManager* GetLateBehaviourManager() { return gLateBehaviourManager; }
UpdateManager* GetUpdateManager() { return gUpdateManager; }

void CreateBehaviourManagers() {
  gBehaviourManager = new BehaviourManager;
  gFixedBehaviourManager = new FixedBehaviourManager;
  gLateBehaviourManager = new LateBehaviourManager;
  gUpdateManager = new UpdateManager;
}

void DestroyBehaviourManagers() {
  DeleteManager(gBehaviourManager);
  DeleteManager(gFixedBehaviourManager);
  DeleteManager(gLateBehaviourManager);
  DeleteManager(gUpdateManager);
}
