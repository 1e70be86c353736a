/*
 * Implements the renderer base shared by drawable components: leaving the scene, world matrix and
 * bounds queries, refreshing a scene slot, and the one-byte lightmap index. Scene membership lives
 * in m_SceneNode, whose scene pointer names the owning scene. Leaving goes through RemoveRenderer
 * while GetScene() answers non-null, and only unlinks the node otherwise.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include <cmath>

#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(uint8_t kind) : m_RendererKind(kind) {}

BaseRenderer::~BaseRenderer() {
  // The scene must not keep a slot or a link of a renderer that is gone.
  if (Scene* owner = m_SceneNode.scene) {
    // With a current scene, the owner removes the renderer fully; without one, only the node's
    // link is cut.
    if (GetScene())
      owner->RemoveRenderer(m_SceneNode);
    else
      owner->UnlinkNode(m_SceneNode);
  }
}

bool BaseRenderer::ApplyCustomProperties(int) { return false; }

void BaseRenderer::GetWorldMatrixAndInverse(Matrix4x4f& world, Matrix4x4f& inverse) const {
  GetWorldMatrix(world);
  inverse = GetTransformWorldToLocalNoScale();
}

void BaseRenderer::GetWorldMatrix(Matrix4x4f& world) const {
  // While a slot is held, its stored matrix wins. That matrix is only as current as the last
  // FillSceneSlot call made with kSceneSlotMatrixDirty.
  world = m_SceneNode.slot ? m_SceneNode.slot->worldMatrix : GetTransformWorldMatrix();
}

void BaseRenderer::GetWorldAABB(AABB& out) const {
  AABB local;
  GetLocalAABB(local);
  const Matrix4x4f world = GetTransformWorldMatrix();
  out.m_Center = world.MultiplyPoint3(local.m_Center);
  const Vector3f& e = local.m_Extent;
  // Each world extent sums the absolute entries of one matrix row times the local extents, which
  // gives the axis-aligned box around the moved local box. Example: a 90-degree turn about Z turns
  // extents (1,2,3) into (2,1,3).
  for (int row = 0; row < 3; ++row) {
    const float extent = std::fabs(world.Get(row, 0)) * e.x + std::fabs(world.Get(row, 1)) * e.y +
                         std::fabs(world.Get(row, 2)) * e.z;
    if (row == 0) out.m_Extent.x = extent;
    if (row == 1) out.m_Extent.y = extent;
    if (row == 2) out.m_Extent.z = extent;
  }
}

void BaseRenderer::FillSceneSlot(SceneSlot& slot, int flags) const {
  slot.wantsWillRenderObject = WantsWillRenderObject() ? 1 : 0;
  if (flags & kSceneSlotMatrixDirty) {
    slot.worldMatrix = GetTransformWorldMatrix();
    // The length of the matrix's first three stored elements is used as the scale. Scale 2 stores
    // 0.5, and a zero scale stores 1 instead of dividing by zero.
    const float scale = Magnitude(Vector3f(slot.worldMatrix[0], slot.worldMatrix[1], slot.worldMatrix[2]));
    slot.inverseScale = scale > 0 ? 1.0f / scale : 1.0f;
  }
  if (flags & kSceneSlotBoundsDirty) GetLocalAABB(slot.bounds);
}

void BaseRenderer::SetLightmapIndexInt(int index) {
  if (index == -1) {
    // 255 is the stored form of -1, which means no lightmap. An out-of-range value such as 300
    // also stores 255, so GetLightmapIndexInt then answers -1.
    m_LightmapIndex = 255;
  } else if (index >= 0 && index <= 255) {
    m_LightmapIndex = static_cast<uint8_t>(index);
  } else {
    m_LightmapIndex = 255;
    ErrorString("Lightmap index must be less than 256");
  }
}

void BaseRenderer::RemoveFromScene() {
  if (!IsInScene()) return;
  // Whether a slot was held is read before removal, so BecameInvisible runs only for a renderer
  // that had one.
  const bool visible = HasSceneSlot();
  Scene* owner = m_SceneNode.scene;
  if (GetScene())
    owner->RemoveRenderer(m_SceneNode);
  else
    owner->UnlinkNode(m_SceneNode);
  if (visible) BecameInvisible();
}
