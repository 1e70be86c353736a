#pragma once
// HaloManager: the level manager (slot 19) that draws the halos of the
// scene: one record per halo source (Halo components, lights with their
// halo on), all drawn for the current camera in one triangle strip by the
// render loop at queue 3000, among the transparent objects. Its records are
// made at run time; it stores no fields of its own. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Material;

class HaloManager : public LevelGameManager, public Renderable {
  REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)
  DECLARE_OBJECT_SERIALIZE(HaloManager)

 public:
  struct Record {
    Vector3f position{0, 0, 0};
    ColorRGBA32 color{0, 0, 0, 255};
    float size = 1.0f;  // radius in world units
    int id = 0;         // from 1
    uint32_t layerBit = 1;
  };
  // The halos a frame considers; 21 vertices each stay within 16-bit counts.
  static constexpr int kMaxHalos = 3120;

  HaloManager(BaseAllocator* allocator, ObjectCreationMode mode) : LevelGameManager(allocator, mode) {}
  // Leaves the render manager's renderables when it still exists.
  ~HaloManager() override;

  // Joins the render manager's renderables at queue 3000 (once, however
  // often it runs) and makes the shared halo material from the built-in
  // "Internal-Halo.shader" when it does not exist yet.
  void PostLoad(int mode) override;

  // A new record's id: 1 for the first, otherwise the last record's id + 1.
  int AddHalo();
  // Nothing happens for an id no record has.
  void UpdateHalo(int id, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerBit);
  // Erases the record, keeping the order of the others.
  void DeleteHalo(int id);

  // Draws the first kMaxHalos records for the render manager's current
  // camera; nothing without the halo material or a chunk of the dynamic
  // vertex buffer.
  void Render() override;

  const std::vector<Record>& GetRecords() const { return m_Records; }
  // The shared halo material, null while the built-in shader is missing.
  static Material* GetHaloMaterial();

 private:
  std::vector<Record> m_Records;
};

// The manager of slot 19; null while no level is loaded.
HaloManager* GetHaloManager();

template <class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
