/*
 * Implements the renderer base: material slots, static-batch subsets, scene membership, transform
 * lookup and bounds helpers. SetEnabled, SetVisible, PostLoad and Deactivate all end in
 * IsVisibleInScene. A removal runs BaseRenderer::RemoveFromScene at once, while an insertion only
 * queues the renderer on the global pending list. UpdateDirtyRenderers later drains that list
 * through UpdateSceneNode. Bounds and layer changes made while out of the scene are kept as dirty
 * flags, and these are resolved on that later update.
 */
#include "Runtime/Filters/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"

IMPLEMENT_CLASS_HAS_INIT(Renderer)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

namespace {

// Flag values, passed as hide flags and tested as a bit of the supported-message mask.
enum { kHideAndDontSave = 13, kSupportsWillRenderObject = 16 };

// Kept by instance id: a sweep that deletes every object (the end of a test
// or of a fuzz input) must not leave a dangling pointer behind.
int gIdentityTransformID = 0;

void SendToGameObject(Korvo::GameObject& gameObject, const MessageIdentifier& message) {
  MessageData data;
  gameObject.SendMessageAny(message, data);
}

}  // namespace

// A function-local static, built on first use and shared by every renderer.
Renderer::PendingList& Renderer::GetPendingList() {
  static PendingList list;
  return list;
}

void Renderer::InitializeClass() {
  // Transform and layer messages reach the renderer through these handlers, whichever subclass it
  // is.
  REGISTER_MESSAGE(Renderer, kTransformChanged, OnTransformChanged);
  REGISTER_MESSAGE(Renderer, kLayersChanged, OnLayersChanged);
}

Renderer::Renderer(BaseAllocator* allocator, ObjectCreationMode mode, uint8_t kind)
    : Korvo::Component(allocator, mode), BaseRenderer(kind) {
  // Links the scene node back to this renderer, so the scene can reach it from the node.
  GetSceneNode().renderer = this;
}

Renderer::~Renderer() {
  // Leaves the pending list first, so a later UpdateDirtyRenderers pass never meets a destroyed
  // renderer.
  m_PendingLink.RemoveFromList();
  if (m_CullingOwner) m_CullingOwner->RendererDestroyed(*this);
  // BaseRenderer's destructor unlinks the scene node without messages.
}

void Renderer::ContextualReset() {
  Korvo::Component::ContextualReset();
  SetMaterialCount(1);
}

void Renderer::PostLoad(int mode) {
  Korvo::Component::PostLoad(mode);
  // A renderer that was just read cannot be in the scene yet; one changed
  // in place may have to leave it now.
  if ((mode & kPostLoadFromFile) == 0) SetVisible(m_Visible);
  // Queued even when disabled or invisible; UpdateSceneNode then keeps it out of the scene.
  SetPendingSceneUpdate(GetGameObjectPtr() && GetGameObject().IsActive());
}

void Renderer::CheckConsistency() {
  Korvo::Component::CheckConsistency();
  // Only a statically batched renderer keeps a subset list in step with its materials.
  if (m_SubsetIndices.empty()) return;
  const size_t count = m_Materials.size();
  const size_t old = m_SubsetIndices.size();
  // Growing keeps the old entries and maps each new slot to itself, and shrinking cuts the tail.
  // Example: subsets [5, 7] with four materials become [5, 7, 2, 3].
  m_SubsetIndices.resize(count);
  for (size_t i = old; i < count; ++i) m_SubsetIndices[i] = static_cast<uint32_t>(i);
}

void Renderer::Deactivate(int operation) {
  Korvo::Component::Deactivate(operation);
  BaseRenderer::RemoveFromScene();
  // Also dequeued, so a pending pass cannot put it back while the object is inactive.
  SetPendingSceneUpdate(false);
}

void Renderer::SupportedMessagesDidChange(uint32_t mask) {
  Korvo::Component::SupportedMessagesDidChange(mask);
  // Only a renderer already in the scene has a slot to update; an inserted one gets the flag from
  // FillSceneSlot.
  if (SceneSlot* slot = GetSceneNode().slot) slot->wantsWillRenderObject = (mask & kSupportsWillRenderObject) ? 1 : 0;
}

// ---- Materials

void Renderer::SetMaterialCount(int count) {
  // A negative count clears the list; an unchanged size skips the consistency pass.
  if (count < 0) count = 0;
  if (size_t(count) == m_Materials.size()) return;
  m_Materials.resize(size_t(count));
  CheckConsistency();
}

void Renderer::SetMaterial(PPtr<Material> material, int index) { m_Materials[size_t(index)] = material; }

Material* Renderer::GetInstantiatedMaterial(int index, bool quiet) {
  const int count = GetMaterialCount();
  // An out-of-range index passes null, so the copy is made from what GetInstantiated picks for an
  // empty slot.
  Material* material = index >= 0 && index < count ? m_Materials[size_t(index)].Deref() : nullptr;
  Material* result = Material::GetInstantiated(material, this, quiet);
  if (result && result != material) {
    // The list grows to hold the copy. Example: one slot and index 3 give four slots, with the
    // copy in slot 3.
    SetMaterialCount(std::max(count, index + 1));
    SetMaterial(PPtr<Material>(result), index);
  }
  return result;
}

int Renderer::GetSubmeshIndex(int materialIndex) const {
  // Without a batch, material i draws submesh i.
  if (m_SubsetIndices.empty()) return materialIndex;
  return static_cast<int>(m_SubsetIndices[size_t(materialIndex)]);
}

void Renderer::SetSubsetIndices(const std::vector<uint32_t>& indices) {
  m_SubsetIndices = indices;
  CheckConsistency();
}

// ---- Scene membership

// A renderer of an asset file's game object (a prefab) stays out of the scene:
// only its instances are drawn.
bool Renderer::IsVisibleInScene() const {
  return m_Enabled && m_Visible && !IsPersistent() && GetGameObjectPtr() && GetGameObject().IsActive();
}

void Renderer::SetEnabled(bool enabled) {
  m_Enabled = enabled;
  // Re-evaluates membership with the current visible flag, so enabling and showing share one path.
  SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible) {
  m_Visible = visible;
  const bool should = IsVisibleInScene();
  // No change in membership means no scene work at all; otherwise an insertion is deferred while a
  // removal is done at once.
  if (should == IsInScene()) return;
  if (should) {
    SetPendingSceneUpdate(true);
  } else {
    BaseRenderer::RemoveFromScene();
    SetPendingSceneUpdate(false);
  }
}

void Renderer::SetPendingSceneUpdate(bool pending) {
  // Calling it twice has no further effect; a renderer is queued at the end of the list and never
  // twice.
  if (pending && !m_PendingLink.IsInList())
    GetPendingList().PushBack(m_PendingLink);
  else if (!pending && m_PendingLink.IsInList())
    m_PendingLink.RemoveFromList();
}

void Renderer::UpdateSceneNode() {
  // Three cases: out of the scene when it should not be drawn, refreshed when already in, and
  // inserted when missing and a scene exists.
  if (!IsVisibleInScene()) {
    BaseRenderer::RemoveFromScene();
  } else if (IsInScene()) {
    if (Scene* scene = GetScene()) {
      if (m_BoundsDirty) scene->UpdateRendererBounds(GetSceneNode());
      if (m_LayerDirty) scene->UpdateRendererLayer(GetSceneNode());
    }
  } else if (Scene* scene = GetScene()) {
    scene->AddRenderer(*this);
  }
  // Both marks are cleared in every branch.
  m_BoundsDirty = false;
  m_LayerDirty = false;
}

void Renderer::BoundsChanged() {
  // In the scene the change is applied now; outside it, it is kept until the renderer is inserted
  // or refreshed.
  if (IsInScene()) {
    if (Scene* scene = GetScene()) scene->UpdateRendererBounds(GetSceneNode());
    m_BoundsDirty = false;
  } else {
    m_BoundsDirty = true;
  }
}

void Renderer::LayerChanged() {
  if (IsInScene()) {
    if (Scene* scene = GetScene()) scene->UpdateRendererLayer(GetSceneNode());
    m_LayerDirty = false;
  } else {
    m_LayerDirty = true;
  }
}

void Renderer::OnTransformChanged(int) {
  // A hidden renderer only marks itself, so no scene work is done for it.
  if (IsVisibleInScene())
    BoundsChanged();
  else
    m_BoundsDirty = true;
}

void Renderer::OnLayersChanged() {
  if (IsVisibleInScene())
    LayerChanged();
  else
    m_LayerDirty = true;
}

void UpdateDirtyRenderers() {
  Renderer::PendingList& list = Renderer::GetPendingList();
  for (Renderer::PendingList::iterator it = list.begin(); it != list.end();) {
    // The next node is taken before this one is unlinked. Unlinking first lets UpdateSceneNode
    // queue the renderer again, and then it lands behind the walk.
    Renderer::PendingList::iterator next = it;
    ++next;
    Renderer& renderer = *it;
    it.GetNode()->RemoveFromList();
    renderer.UpdateSceneNode();
    it = next;
  }
}

// ---- Transform

Transform& GetIdentityTransform() {
  // The id is looked up and its class is checked, so an id that no longer names a Transform is not
  // used.
  Object* existing = gIdentityTransformID ? IDToPointer(gIdentityTransformID) : nullptr;
  if (existing && existing->GetClassID() == ClassID(Transform)) return *static_cast<Transform*>(existing);
  Transform* transform = static_cast<Transform*>(Object::CreateInstance(ClassID(Transform)));
  // Hidden and not saved, and reset to the identity before its id is remembered.
  transform->SetHideFlags(kHideAndDontSave);
  transform->Reset();
  gIdentityTransformID = transform->GetInstanceID();
  return *transform;
}

void ReleaseIdentityTransform() {
  // Destroys the transform only if its id still resolves, and forgets the id in every case.
  if (Object* existing = gIdentityTransformID ? IDToPointer(gIdentityTransformID) : nullptr) DestroySingleObject(existing);
  gIdentityTransformID = 0;
}

Transform& Renderer::GetRenderTransform() const {
  // With no batch, the game object's own transform is used; a renderer without a game object or
  // transform draws with the identity.
  if (m_SubsetIndices.empty()) {
    if (GetGameObjectPtr())
      if (Transform* transform = GetGameObject().QueryComponent<Transform>()) return *transform;
    return GetIdentityTransform();
  }
  if (Transform* root = m_StaticBatchRoot.Deref()) return *root;
  return GetIdentityTransform();
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const { return GetRenderTransform().GetLocalToWorldMatrix(); }

void Renderer::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const {
  GetRenderTransform().GetPositionAndRotation(position, rotation);
}

Matrix4x4f Renderer::GetTransformWorldMatrix() const { return GetLocalToWorldMatrix(); }

Matrix4x4f Renderer::GetTransformWorldToLocalNoScale() const {
  return GetRenderTransform().GetWorldToLocalMatrixNoScale();
}

bool Renderer::WantsWillRenderObject() const {
  return GetGameObjectPtr() && (GetGameObject().GetSupportedMessages() & kSupportsWillRenderObject) != 0;
}

void Renderer::FillSceneSlot(SceneSlot& slot, int flags) const {
  slot.wantsWillRenderObject = WantsWillRenderObject() ? 1 : 0;
  const Transform& transform = GetRenderTransform();
  if (flags & kSceneSlotMatrixDirty) {
    float scale = 1.0f;
    const int type = transform.GetWorldMatrixAndUniformScale(slot.worldMatrix, scale);
    slot.transformType = static_cast<uint16_t>(type);
    // Without uniform scale, and at zero scale, the inverse scale is 1. Example: a uniform scale
    // of 2 stores 0.5.
    slot.inverseScale = (type & kNonUniformScaleTransform) || scale == 0.0f ? 1.0f : 1.0f / scale;
  }
  if (flags & kSceneSlotBoundsDirty) {
    AABB local;
    GetLocalAABB(local);
    Matrix4x4f scaleMatrix;
    // Only a non-uniform world scale is baked into the slot bounds; the other transforms leave the
    // local box as it is.
    if (transform.GetWorldScaleMatrix(scaleMatrix) & kNonUniformScaleTransform) {
      AABB scaled;
      scaled.m_Center = scaleMatrix.MultiplyPoint3(local.m_Center);
      const Vector3f& e = local.m_Extent;
      float out[3];
      // Each new extent is the row of absolute matrix entries applied to the old extents. Example:
      // scale (2, 1, 1) turns extents (1, 1, 1) into (2, 1, 1).
      for (int row = 0; row < 3; ++row)
        out[row] = std::fabs(scaleMatrix.Get(row, 0)) * e.x + std::fabs(scaleMatrix.Get(row, 1)) * e.y +
                   std::fabs(scaleMatrix.Get(row, 2)) * e.z;
      scaled.m_Extent = Vector3f(out[0], out[1], out[2]);
      local = scaled;
    }
    slot.bounds = local;
  }
}

void Renderer::SendWillRenderObject() {
  if (GetGameObjectPtr()) SendToGameObject(GetGameObject(), kWillRenderObject);
}

void Renderer::BecameVisible() {
  // The id is taken before the message so that StillExists can tell whether a script destroyed the
  // renderer.
  const int id = GetInstanceID();
  if (GetGameObjectPtr()) SendToGameObject(GetGameObject(), kBecameVisible);
  // The script message may have destroyed this renderer.
  if (StillExists(id, this) && m_CullingOwner) m_CullingOwner->RendererBecameVisible();
}

void Renderer::BecameInvisible() {
  const int id = GetInstanceID();
  if (GetGameObjectPtr()) SendToGameObject(GetGameObject(), kBecameInvisible);
  // The script message may have destroyed this renderer.
  if (StillExists(id, this) && m_CullingOwner) m_CullingOwner->RendererBecameInvisible();
}

// A renderer without a game object reports layer 0.
int Renderer::GetLayer() const { return GetGameObjectPtr() ? static_cast<int>(GetGameObject().GetLayer()) : 0; }

// ---- Bounds helpers

namespace {

Renderer* FirstRenderer(Korvo::GameObject& gameObject) {
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    Korvo::Component* component = gameObject.GetComponentAtIndex(i);
    if (component && component->IsDerivedFrom(ClassID(Renderer))) return static_cast<Renderer*>(component);
  }
  return nullptr;
}

Mesh* FilterMesh(Korvo::GameObject& gameObject) {
  MeshFilter* filter = gameObject.QueryComponent<MeshFilter>();
  return filter ? filter->GetSharedMesh().Deref() : nullptr;
}

}  // namespace

bool CalculateLocalAABB(Korvo::GameObject& gameObject, AABB& out) {
  Renderer* renderer = FirstRenderer(gameObject);
  // Only the first renderer is considered; if it is hidden or inactive, the mesh of the filter is
  // used instead.
  if (renderer && gameObject.IsActive() && renderer->GetVisible()) {
    renderer->GetLocalAABB(out);
    return true;
  }
  if (Mesh* mesh = FilterMesh(gameObject)) {
    out = mesh->GetBounds();
    return true;
  }
  out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  return false;
}

bool CalculateWorldAABB(Korvo::GameObject& gameObject, AABB& out) {
  Renderer* renderer = FirstRenderer(gameObject);
  if (renderer && gameObject.IsActive() && renderer->GetVisible()) {
    renderer->GetWorldAABB(out);
    return true;
  }
  Mesh* mesh = FilterMesh(gameObject);
  Transform* transform = gameObject.QueryComponent<Transform>();
  if (mesh && transform) {
    const AABB& local = mesh->GetBounds();
    const Matrix4x4f world = transform->GetLocalToWorldMatrix();
    // The centre moves by the full matrix, and the extents take the absolute-row rule. Example: a
    // 90 degree turn about z swaps the x and y extents.
    out.m_Center = world.MultiplyPoint3(local.m_Center);
    float e[3];
    for (int row = 0; row < 3; ++row)
      e[row] = std::fabs(world.Get(row, 0)) * local.m_Extent.x + std::fabs(world.Get(row, 1)) * local.m_Extent.y +
               std::fabs(world.Get(row, 2)) * local.m_Extent.z;
    out.m_Extent = Vector3f(e[0], e[1], e[2]);
    return true;
  }
  out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  return false;
}
