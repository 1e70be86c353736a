#pragma once
// Scene: the level manager (slot 17) that keeps the renderers of the level
// for culling. It stores the level's encoded precomputed visibility and the
// renderers that data covers.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/ClassIDPPtr.h"

class Scene : public LevelGameManager {
  REGISTER_DERIVED_CLASS(Scene, LevelGameManager)
  DECLARE_OBJECT_SERIALIZE(Scene)

 public:
  typedef ClassIDPPtr<ClassID(Renderer)> RendererReference;

  Scene(BaseAllocator* allocator, ObjectCreationMode mode) : LevelGameManager(allocator, mode) {}
  ~Scene() override = default;

  const std::vector<uint8_t>& GetPVSData() const { return m_PVSData; }
  const std::vector<RendererReference>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }

 private:
  std::vector<RendererReference> m_PVSObjectsArray;
  std::vector<uint8_t> m_PVSData;
};

// The manager of slot 17; null while no level is loaded.
Scene* GetScene();

template <class TransferFunction>
void Scene::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_PVSData, "m_PVSData");
  transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
}
