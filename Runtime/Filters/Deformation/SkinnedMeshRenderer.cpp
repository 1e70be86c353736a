/*
 * Keeps a skinned mesh's vertex buffer and bounds in step with its bones. Each frame,
 * UpdateAllSkinnedMeshes walks the renderers on the update list and has each fill a job with
 * PrepareSkinJob. It runs the jobs through the job scheduler or inline, then lets each renderer
 * unmap its buffer and take in new bounds with ApplySkinJobResult before the job is released.
 * Render and GetLocalAABB instead skin on the spot through SkinImmediately. List membership
 * depends on activity, enablement, visibility, offscreen updating and dirty bounds. It is
 * rechecked on load, deactivation, scene-node updates, visibility messages and when bounds are
 * claimed.
 */
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include <string>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(SkinnedMeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

namespace {

// This is the box given to a renderer with nothing to skin: centre and extent are both zero.
const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

// The job records of the per-frame pass, reused from frame to frame.
std::vector<SkinMeshInfo>& JobArray() {
  // The array is cleared but not freed each frame, so the records' storage is reused; CleanupClass
  // releases it.
  static std::vector<SkinMeshInfo> jobs;
  return jobs;
}

// Adapts SkinVertices to the scheduler's function signature. The record passed in must stay in
// place until the group is waited on.
void* RunSkinJob(void* data) {
  SkinVertices(*static_cast<SkinMeshInfo*>(data));
  return nullptr;
}

// 0 means follow the quality settings; 1, 2 or 4 force that many bones per vertex.
bool ValidQuality(int quality) { return quality == 0 || quality == 1 || quality == 2 || quality == 4; }

}  // namespace

SkinnedMeshRenderer::UpdateList& SkinnedMeshRenderer::GetUpdateList() {
  static UpdateList list;
  return list;
}

void SkinnedMeshRenderer::InitializeClass() {
  REGISTER_MESSAGE(SkinnedMeshRenderer, kBecameVisible, OnBecameVisible);
  REGISTER_MESSAGE(SkinnedMeshRenderer, kBecameInvisible, OnBecameInvisible);
  REGISTER_MESSAGE(SkinnedMeshRenderer, kDidModifyMesh, OnDidModifyMesh);
  REGISTER_MESSAGE(SkinnedMeshRenderer, kDidModifyMeshDelete, OnDidModifyMeshDelete);
}

void SkinnedMeshRenderer::CleanupClass() {
  GetUpdateList().Clear();
  // Swapping with an empty vector gives back the capacity, which clear would keep.
  std::vector<SkinMeshInfo>().swap(JobArray());
}

SkinnedMeshRenderer::SkinnedMeshRenderer(BaseAllocator* allocator, ObjectCreationMode mode)
    : Renderer(allocator, mode, kRendererSkinnedMesh) {
  // Without a graphics device m_VBO stays null, and only the bounds-only path of PrepareSkinJob
  // can produce a job.
  if (IsGfxDevice()) {
    m_VBO = GetGfxDevice().CreateVBO();
    if (m_VBO) {
      m_VBO->SetUsage(kVBOUsageClientMemory);
      m_VBO->SetDynamic(true);
    }
  }
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() {
  if (m_VBO && IsGfxDevice()) GetGfxDevice().DeleteVBO(m_VBO);
  m_VBO = nullptr;
  // Unlinks from both lists so neither keeps pointing at a destroyed renderer.
  m_UpdateLink.RemoveFromList();
  m_MeshUserLink.RemoveFromList();
}

void SkinnedMeshRenderer::Reset() {
  Renderer::Reset();
  m_Quality = 0;
  m_UpdateWhenOffscreen = false;
  m_AABB = kZeroBox;
}

void SkinnedMeshRenderer::CheckConsistency() {
  Renderer::CheckConsistency();
  // An unsupported value is reported and reset to 0, which GetBonesPerVertex reads as "use the
  // quality settings".
  if (!ValidQuality(m_Quality)) {
    ReportLogMessageString(("SkinnedMeshRenderer quality " + std::to_string(m_Quality) +
                       " is not 0, 1, 2 or 4; the quality level's bones per vertex are used")
                          .c_str(), 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    m_Quality = 0;
  }
}

void SkinnedMeshRenderer::PostLoad(int mode) {
  Renderer::PostLoad(mode);
  UpdateCachedMesh();
  UpdateListMembership(GetGameObjectPtr() && GetGameObject().IsActive());
}

void SkinnedMeshRenderer::Deactivate(int operation) {
  Renderer::Deactivate(operation);
  UpdateListMembership(false);
}

void SkinnedMeshRenderer::UpdateSceneNode() {
  UpdateListMembership(m_Enabled);
  Renderer::UpdateSceneNode();
}

// ---- Mesh and bones

void SkinnedMeshRenderer::SetSharedMesh(PPtr<Mesh> mesh) {
  m_Mesh = mesh;
  UpdateCachedMesh();
}

Mesh* SkinnedMeshRenderer::GetSharedMesh() const { return m_Mesh.Deref(); }

void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }

// Does nothing while the mesh is unchanged. A new mesh marks the buffer for re-upload and moves
// this renderer from the old mesh's user list to the new one's.
void SkinnedMeshRenderer::UpdateCachedMesh() {
  Mesh* mesh = m_Mesh.Deref();
  if (mesh == m_CachedMesh) return;
  m_CachedMesh = mesh;
  m_MeshDirty = true;
  m_MeshUserLink.RemoveFromList();
  if (!mesh) return;
  mesh->GetUsers().PushBack(m_MeshUserLink);
  // A renderer made at run time gets its bounds at once.
  if (!IsPersistent()) {
    AABB ignored;
    // GetLocalAABB only skins now when m_DirtyAABB is set.
    GetLocalAABB(ignored);
  }
}

void SkinnedMeshRenderer::UpdateListMembership(bool active) {
  // Example: an active, enabled renderer that is off screen, has clean bounds and no offscreen
  // updating leaves the list. Dirty bounds bring it back at the next recheck.
  const bool wanted = active && m_Enabled && (m_UpdateWhenOffscreen || m_VisibleFlag || m_DirtyAABB);
  if (wanted && !m_UpdateLink.IsInList())
    GetUpdateList().PushBack(m_UpdateLink);
  else if (!wanted && m_UpdateLink.IsInList())
    m_UpdateLink.RemoveFromList();
}

int SkinnedMeshRenderer::GetBonesPerVertex() const {
  // A forced quality wins; otherwise the current quality level's blendWeights is used, or 2 when
  // there are no settings.
  if (m_Quality != 0) return m_Quality;
  const QualitySettings* settings = GetQualitySettings();
  return settings ? settings->GetCurrent().blendWeights : 2;
}

// ---- Messages

void SkinnedMeshRenderer::OnBecameVisible() {
  // With offscreen updating, visibility does not change membership. Otherwise the renderer rejoins
  // the list, and m_BecameVisible makes the next Render skin at once.
  m_VisibleFlag = true;
  if (!m_UpdateWhenOffscreen) {
    UpdateListMembership(GetGameObjectPtr() && GetGameObject().IsActive());
    m_BecameVisible = true;
  }
}

void SkinnedMeshRenderer::OnBecameInvisible() {
  m_VisibleFlag = false;
  if (!m_UpdateWhenOffscreen) UpdateListMembership(GetGameObjectPtr() && GetGameObject().IsActive());
}

// The next PrepareSkinJob re-uploads the mesh and rebuilds the skin source.
void SkinnedMeshRenderer::OnDidModifyMesh() { m_MeshDirty = true; }

// PrepareSkinJob and Render then do nothing until UpdateCachedMesh caches a mesh again.
void SkinnedMeshRenderer::OnDidModifyMeshDelete() { m_CachedMesh = nullptr; }

// ---- Skinning

void SkinnedMeshRenderer::SetZeroBounds() { m_AABB = kZeroBox; }

// Fills job or returns false with zero bounds, leaving nothing mapped or allocated. The order is:
// check the mesh, refresh the buffer and skin source, read the bones, check the bind poses, map
// the output, fetch the influences, then claim the bounds.
bool SkinnedMeshRenderer::PrepareSkinJob(uint32_t requested, SkinMeshInfo& job, int /*mode*/) {
  m_BecameVisible = false;
  Mesh* mesh = m_CachedMesh;
  // A skin that does not cover every vertex is no skin to work with.
  if (!mesh || mesh->GetSkin().empty() || int(mesh->GetSkin().size()) != mesh->GetVertexCount() ||
      mesh->GetVertexCount() == 0) {
    SetZeroBounds();
    return false;
  }

  // Channels only accumulate. The buffer is rebuilt when a new channel is requested, when the mesh
  // changed (and some channel is wanted), or when the device lost the data.
  const uint32_t all = requested | m_BufferChannels;
  if (m_VBO && ((all != 0 && m_MeshDirty) || all != m_BufferChannels || m_VBO->IsVertexDataLost())) {
    m_MeshDirty = false;
    m_BufferChannels = all;
    mesh->UploadToVBO(all, m_MissingChannels, *m_VBO);
    VertexBufferData data;
    mesh->FillVertexBufferData(all, data, m_MissingChannels);
    const size_t size = GetVertexDataSize(data);
    if (m_SkinSource.size() < size) m_SkinSource.resize(size);
    // The skin source is an interleaved copy of the same channels, and its stride is what the
    // job's layout must match below.
    m_SourceStride = size ? CopyVertexDataInterleaved(data, m_SkinSource.data()) : 0;
  }

  const int boneCount = int(m_Bones.size());
  Matrix4x4f* bones = boneCount ? new Matrix4x4f[size_t(boneCount)] : nullptr;
  int resolved = 0;
  // A bone whose transform is gone counts as identity; the job is dropped only when no bone
  // resolves.
  for (int i = 0; i < boneCount; ++i) {
    if (Transform* bone = m_Bones[size_t(i)].Deref()) {
      bones[i] = bone->GetLocalToWorldMatrix();
      ++resolved;
    } else {
      bones[i] = Matrix4x4f::identity;
    }
  }
  if (resolved == 0) {
    delete[] bones;
    SetZeroBounds();
    return false;
  }

  job = SkinMeshInfo();
  job.bonesPerVertex = GetBonesPerVertex();
  job.rootMatrix = GetRenderTransform().GetWorldToLocalMatrixNoScale();
  job.boneMatrices = bones;
  job.bindPoses = mesh->GetBindposes().empty() ? nullptr : mesh->GetBindposes().data();
  // The bind poses must pair one to one with the bones, and every influence index must name a
  // bone, so that palette reads stay inside the palette.
  if (boneCount != int(mesh->GetBindposes().size()) || mesh->GetMaxBoneIndex() >= boneCount) {
    ReportLogMessageString("Number of bind poses doesn't match number of bones in skinned mesh.", 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    SetZeroBounds();
    ReleaseSkinMeshInfo(job);
    return false;
  }

  const int vertexCount = mesh->GetVertexCount();
  // When no channel is both in the buffer and present in the mesh, only the mesh's positions are
  // skinned, into a heap block.
  const uint32_t skin = m_BufferChannels & ~m_MissingChannels;
  if (skin != 0) {
    VertexStreams streams;
    SetSkinLayout(skin, job);
    // The buffer must hold every vertex in the source's layout; a mesh
    // without indices leaves it empty.
    const bool fits = m_VBO && job.inStride == m_SourceStride &&
                      m_VBO->GetVertexDataSize() >= size_t(vertexCount) * size_t(m_SourceStride) &&
                      m_SkinSource.size() >= size_t(vertexCount) * size_t(m_SourceStride);
    // From here on, each failure must also release the job, because the job already owns the bone
    // matrices.
    if (!fits || !m_VBO->MapVertexStreams(streams, skin) || !streams.channel[kVertexChannelPosition]) {
      if (m_VBO && m_VBO->IsMapped()) m_VBO->UnmapVertexStreams();
      ReleaseSkinMeshInfo(job);
      SetZeroBounds();
      return false;
    }
    job.outputIsVBO = true;
    job.inVertices = m_SkinSource.data();
    job.outVertices = static_cast<uint8_t*>(streams.channel[kVertexChannelPosition]);
  } else {
    job.outputIsVBO = false;
    job.inVertices = reinterpret_cast<const uint8_t*>(mesh->GetVertices().data());
    // 12 bytes per position. ReleaseSkinMeshInfo frees this block because outputIsVBO is false.
    job.outVertices = new uint8_t[size_t(vertexCount) * 12];
    job.inStride = job.outStride = 12;
    job.skinnedPartSize = job.copySize = 0;
    job.skinNormals = job.skinTangents = false;
  }
  job.boneCount = boneCount;
  job.vertexCount = vertexCount;

  // A mesh that cannot supply influence records for this bones-per-vertex count drops the job.
  job.influences = mesh->GetBoneInfluences(job.bonesPerVertex);
  if (!job.influences) {
    if (job.outputIsVBO) m_VBO->UnmapVertexStreams();
    ReleaseSkinMeshInfo(job);
    SetZeroBounds();
    return false;
  }

  // Bounds are written only when stale or when updating offscreen. Clearing the flag may take the
  // renderer off the update list mid-iteration.
  if (m_DirtyAABB || m_UpdateWhenOffscreen) {
    job.outBounds = &m_AABB;
    m_DirtyAABB = false;
    UpdateListMembership(GetGameObjectPtr() && GetGameObject().IsActive());
  }
  job.renderer = this;
  return true;
}

void SkinnedMeshRenderer::ApplySkinJobResult(SkinMeshInfo& job) {
  // A bounds-only job has nothing mapped, so only VBO output is unmapped.
  if (job.outputIsVBO && m_VBO && m_VBO->IsMapped()) m_VBO->UnmapVertexStreams();
  if (job.outBounds) {
    // The bounds are in the space of the root matrix (world without scale):
    // take them into the renderer's local space.
    const Transform& transform = GetRenderTransform();
    // Worked example: LocalToWorldNoScale takes the positions to world space, and WorldToLocal
    // brings them into the scaled local space. A uniform scale of 2 therefore halves the box's
    // extent.
    Matrix4x4f toLocal = transform.GetWorldToLocalMatrix();
    toLocal *= transform.GetLocalToWorldMatrixNoScale();
    AABB local;
    TransformAABB(m_AABB, toLocal, local);
    m_AABB = local;
    BoundsChanged();
  }
}

// Prepares, runs and finishes one job on the calling thread, then releases it.
void SkinnedMeshRenderer::SkinImmediately(uint32_t requested, int mode) {
  SkinMeshInfo job;
  if (!PrepareSkinJob(requested, job, mode | 1)) return;
  SkinVertices(job);
  ApplySkinJobResult(job);
  ReleaseSkinMeshInfo(job);
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes() { UpdateAllSkinnedMeshes(GetJobScheduler()); }

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(JobScheduler* scheduler) {
  std::vector<SkinMeshInfo>& jobs = JobArray();
  // count tracks the records actually filled, so a slot whose prepare failed is reused by the next
  // renderer.
  jobs.clear();
  jobs.reserve(8);
  size_t count = 0;
  UpdateList& list = GetUpdateList();
  // Preparing a bounds-only job may take its renderer off the list: the
  // successor is read first.
  for (UpdateList::iterator it = list.begin(); it != list.end();) {
    UpdateList::iterator next = it;
    ++next;
    SkinnedMeshRenderer& renderer = *it;
    // Records are only appended here, before any job is submitted, so the pointers given to the
    // scheduler never move.
    if (jobs.size() <= count) jobs.push_back(SkinMeshInfo());
    if (renderer.PrepareSkinJob(renderer.m_BufferChannels, jobs[count], 0)) ++count;
    it = next;
  }
  jobs.resize(count);

  // The group is -1 when there is no scheduler or no job.
  const int group = scheduler && count ? scheduler->BeginGroup() : -1;
  for (size_t i = 0; i < count; ++i) {
    // Without a group (or a queue slot) the job runs here.
    if (group < 0 || !scheduler->SubmitJob(group, &RunSkinJob, &jobs[i], nullptr)) RunSkinJob(&jobs[i]);
  }
  // Every job must finish before any result is applied, because ApplySkinJobResult unmaps the
  // buffers the jobs write into.
  if (group >= 0) scheduler->WaitForGroup(group);

  for (SkinMeshInfo& job : jobs) {
    job.renderer->ApplySkinJobResult(job);
    ReleaseSkinMeshInfo(job);
  }
}

// ---- Renderer operations

void SkinnedMeshRenderer::GetLocalAABB(AABB& out) const {
  // Stale bounds are recomputed on demand even from a const query. It skins positions and first
  // texture coordinates where the mesh has them, added to the buffer's existing channels.
  if (m_DirtyAABB) {
    SkinnedMeshRenderer& self = const_cast<SkinnedMeshRenderer&>(*this);
    const uint32_t wanted = kVertexMaskPosition | kVertexMaskTexCoord0;
    self.SkinImmediately(m_CachedMesh ? (m_CachedMesh->GetAvailableChannels() & wanted) : wanted, 0);
  }
  out = m_AABB;
}

void SkinnedMeshRenderer::GetWorldAABB(AABB& out) const {
  AABB local;
  GetLocalAABB(local);
  TransformAABB(local, GetRenderTransform().GetLocalToWorldMatrix(), out);
}

void SkinnedMeshRenderer::FillSceneSlot(SceneSlot& slot, int flags) const {
  slot.wantsWillRenderObject = WantsWillRenderObject() ? 1 : 0;
  if (flags & kSceneSlotMatrixDirty) {
    // Only the odd-negative-scale bit of the unscaled world matrix's type is kept. The vertices
    // are in that unscaled space, so inverseScale is 1.
    const int type = GetRenderTransform().GetWorldMatrixNoScaleWithType(slot.worldMatrix);
    int kept = type & kOddNegativeScaleTransform;
    // Blended bones may scale the vertices: normals need renormalising.
    if (GetBonesPerVertex() != 1) kept |= kNonUniformScaleTransform;
    slot.transformType = static_cast<uint16_t>(kept);
    slot.inverseScale = 1.0f;
  }
  if (flags & kSceneSlotBoundsDirty) slot.bounds = m_AABB;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelBindingSet& channels) {
  Mesh* mesh = m_CachedMesh;
  if (!mesh) return;
  if (mesh->GetSkin().empty()) {
    ReportLogMessageString("SkinnedMeshRenderer requires a mesh with skinning information.", 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return;
  }
  // Skins now when the pass needs channels the buffer lacks, the object just became visible or the
  // mesh changed. Otherwise the per-frame pass's output is drawn as it stands.
  if ((channels.sourceMask & ~m_BufferChannels) || m_BecameVisible || m_MeshDirty)
    SkinImmediately(channels.sourceMask, 0);
  if (!m_VBO || mesh->GetSubMeshCount() == 0) return;
  // Draws only the channels that are both in the buffer and present in the mesh.
  DrawVBOSubset(*m_VBO, *mesh, channels, subsetIndex, m_BufferChannels & ~m_MissingChannels);
}
