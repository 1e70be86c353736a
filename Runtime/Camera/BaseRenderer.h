#pragma once
// BaseRenderer: what culling and the render loops see of every object that
// can be drawn: its scene node, lightmap index and tiling, shadow flags and
// kind. Renderer components take it as their second base and supply the
// transform, bounds, layer and materials.
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct ChannelBindingSet;
class Material;

enum RendererKind : uint8_t { kRendererMesh = 1, kRendererSkinnedMesh = 2, kRendererParticle = 4 };

class BaseRenderer {
 public:
  explicit BaseRenderer(uint8_t kind);
  // Leaves the scene's list (no messages).
  virtual ~BaseRenderer();
  BaseRenderer(const BaseRenderer&) = delete;
  BaseRenderer& operator=(const BaseRenderer&) = delete;

  // Draws one submesh with the channel bindings the pass set-up returned;
  // the world matrix and normalization are already set.
  virtual void Render(int subsetIndex, const ChannelBindingSet& channels) = 0;
  // Writes a property block into the material at the index; false when none.
  virtual bool ApplyCustomProperties(int materialIndex);
  virtual void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const = 0;
  // The world matrix as held in the scene slot (only while one is held) and
  // the inverse of the transform without scale.
  virtual void GetWorldMatrixAndInverse(Matrix4x4f& world, Matrix4x4f& inverse) const;
  virtual void GetWorldMatrix(Matrix4x4f& world) const;
  // Local bounds moved by the transform's world matrix.
  virtual void GetWorldAABB(AABB& out) const;
  virtual void GetLocalAABB(AABB& out) const = 0;
  // Refreshes the slot: always whether it wants "OnWillRenderObject"; the
  // matrix data with kSceneSlotMatrixDirty, the bounds with kSceneSlotBoundsDirty.
  virtual void FillSceneSlot(SceneSlot& slot, int flags) const;
  virtual void BecameVisible() {}
  virtual void BecameInvisible() {}
  virtual int GetLayer() const = 0;
  virtual int GetMaterialCount() const = 0;
  virtual PPtr<Material> GetMaterial(int index) const = 0;
  virtual int GetSubmeshIndex(int materialIndex) const { return materialIndex; }
  virtual int GetStaticBatchKey() const { return 0; }
  // "OnWillRenderObject" to the renderer's game object.
  virtual void SendWillRenderObject() {}
  // The transform's world matrix with scale, its no-scale inverse, and
  // whether the game object handles "OnWillRenderObject".
  virtual Matrix4x4f GetTransformWorldMatrix() const = 0;
  virtual Matrix4x4f GetTransformWorldToLocalNoScale() const = 0;
  virtual bool WantsWillRenderObject() const { return false; }

  bool HasSceneSlot() const { return m_SceneNode.slot != nullptr; }
  bool IsInScene() const { return m_SceneNode.scene != nullptr; }
  SceneNode& GetSceneNode() { return m_SceneNode; }
  const SceneNode& GetSceneNode() const { return m_SceneNode; }

  int GetLightmapIndexInt() const { return m_LightmapIndex == 255 ? -1 : m_LightmapIndex; }
  bool HasValidLightmapIndex() const { return m_LightmapIndex != 254 && m_LightmapIndex != 255; }
  // -1 and 0..255 are stored (-1 as 255); anything else stores 255 and is reported.
  void SetLightmapIndexInt(int index);
  uint8_t GetLightmapIndexRaw() const { return m_LightmapIndex; }
  // Takes the renderer out of the scene; one became-invisible call when it
  // was visible. Nothing when it is not in the scene.
  void RemoveFromScene();

  Vector4f m_LightmapTilingOffset{1, 1, 0, 0};
  const uint8_t m_RendererKind;
  bool m_CastShadows = true;
  bool m_ReceiveShadows = true;

 private:
  SceneNode m_SceneNode;
  uint8_t m_LightmapIndex = 255;
};
