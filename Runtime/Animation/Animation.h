#pragma once
// Animation: the component that plays the clips it lists on the transform
// hierarchy below its game object and on the components there. It keeps one
// AnimationState per clip plus queued clones; the AnimationManager calls its
// update once per frame (or per fixed step when it animates physics), which
// advances the states, serves the queue and samples the bound curves.
// Culling by renderers or bounds can keep it out of the manager while it is
// not seen. Main thread only; event handlers may destroy the component, its
// game object or a clip inside any update: every walk ends quietly then.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/AnimationCullingRecord.h"
#include "Runtime/Filters/RendererCullingOwner.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/SerializeTraits.h"

class AnimationClip;
class Renderer;
class Transform;

class Animation : public Behaviour, public RendererCullingOwner, public AnimationCullingRecord {
  REGISTER_DERIVED_CLASS(Animation, Behaviour)
  DECLARE_OBJECT_SERIALIZE(Animation)

 public:
  // Play modes.
  enum { kStopSameLayer = 0, kQueueMode = 1, kStopAll = 4 };
  // Culling types.
  enum { kCullingAlwaysAnimate = 0, kCullingBasedOnRenderers = 1, kCullingBasedOnClipBounds = 2,
         kCullingBasedOnUserBounds = 3 };
  // Bound-curve kinds (low 4 bits of the kind word).
  enum { kBindFloat = 1, kBindRotation = 2, kBindPosition = 3, kBindScale = 4, kBindBool = 5,
         kBindMaterialFloat = 6, kBindMaterialColor = 7, kBindMaterialTextureRotation = 8,
         kBindMaterialScaleOffset = 9 };
  enum { kMaxActiveStates = 32 };

  struct BoundCurve {
    void* target = nullptr;  // address, or the bound-materials row for material kinds
    uint32_t kind = 0;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
    // Material kinds: the whole property id (the kind word keeps only 20
    // bits of it, too few for the built-in names' ids).
    int32_t propertyID = -1;
  };
  struct BoundMaterial {
    int materialIndex = 0;
    Renderer* renderer = nullptr;
  };
  struct QueuedAnimation {
    int mode = 0;
    float fadeTime = 0.0f;
    AnimationState* state = nullptr;
  };
  typedef std::vector<AnimationState*> States;
  typedef std::vector<PPtr<AnimationClip>> Clips;

  Animation(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Animation() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void PostLoad(int mode) override;
  void Deactivate(int operation) override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // ---- States
  void BuildAnimationStates();
  int GetStateCount();
  // Null for an index outside the states.
  AnimationState* GetStateAtIndex(int index);
  AnimationState* GetState(const std::string& name);
  const States& GetStates() const { return m_AnimationStates; }

  // ---- Play requests (returns as the operations document)
  bool Play(const std::string& name, int mode);
  bool PlayDefault(int mode);
  void Blend(const std::string& name, float targetWeight, float fadeLength);
  bool IsPlaying(const std::string& name);
  void Rewind();
  void CrossFade(AnimationState& state, float fadeLength, int mode, bool clearQueue);
  AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, bool startNow, int mode);
  bool ProcessQueue();
  size_t GetQueueSize() const { return m_Queue.size(); }

  // ---- Update and sampling
  void UpdateAnimation(double time);
  void Sample();
  void RebuildBoundCurves();
  void ClearBoundCurves();
  const std::vector<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
  const std::vector<BoundMaterial>& GetBoundMaterials() const { return m_BoundMaterials; }
  const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
  int GetTransformChangeMask() const { return m_TransformChangeMask; }
  int GetActiveStateCount() const { return m_ActiveStateCount; }

  // ---- Culling
  void SetVisible(bool visible);
  void SetBoundsVisible(bool visible) override { SetVisible(visible); }
  bool IsVisible() const { return m_Visible; }
  void UpdateRendererVisibility();
  void RemoveContainedRenderer(Renderer* renderer);
  void SetupRendererCulling();
  void ClearCullingRenderers();
  void CalculateClipBounds();
  AABB GetCullingWorldAABB() override;
  int GetCullingLayer() override;
  const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }
  void RendererBecameVisible() override { SetVisible(true); }
  void RendererBecameInvisible() override { UpdateRendererVisibility(); }
  void RendererDestroyed(Renderer& renderer) override { RemoveContainedRenderer(&renderer); }

  // ---- Fields
  int GetWrapMode() const { return m_WrapMode; }
  void SetWrapMode(int mode) { m_WrapMode = mode; }
  bool GetPlayAutomatically() const { return m_PlayAutomatically; }
  void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
  bool GetAnimatePhysics() const { return m_AnimatePhysics; }
  void SetAnimatePhysics(bool animatePhysics);
  int GetCullingType() const { return m_CullingType; }
  void SetCullingType(int type) { m_CullingType = type; }
  const AABB& GetUserAABB() const { return m_UserAABB; }
  void SetUserAABB(const AABB& box) { m_UserAABB = box; }
  const AABB& GetClipBounds() const { return m_ClipBounds; }
  PPtr<AnimationClip> GetClip() const { return m_Animation; }
  void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
  const Clips& GetClips() const { return m_Animations; }
  // Replaces the list; the states are made again on the next request.
  void SetClips(const Clips& clips);
  bool IsInManagerList() const { return m_ManagerLink.IsInList(); }
  ListNode<Animation>& GetManagerLink() { return m_ManagerLink; }

 private:
  friend class AnimationBinder;
  bool BuildActiveStates();
  void BlendBoundCurves();
  void BlendBoundCurvesAllStates();
  void BlendAdditive();
  void SendTransformChanged();
  void SortStates();
  void DeleteAllStates();
  AnimationState* CloneState(AnimationState& source);
  void CollectCullingRenderers(Transform& transform);
  bool Contains(const AnimationState* state) const;
  void ApplyMaterial(const BoundCurve& row, float value);
  static void OnBoundComponentDestroyed(Object* target, void* userData);

  int m_WrapMode = 0;
  bool m_PlayAutomatically = true;
  bool m_AnimatePhysics = false;
  bool m_Visible = false;
  int m_CullingType = kCullingAlwaysAnimate;
  std::vector<Transform*> m_AffectedTransforms;
  int m_TransformChangeMask = 0;
  std::vector<Renderer*> m_CullingRenderers;
  std::vector<BoundCurve> m_BoundCurves;
  std::vector<BoundMaterial> m_BoundMaterials;
  States m_AnimationStates;
  AnimationState* m_ActiveStates[kMaxActiveStates] = {};
  int m_ActiveStateCount = 0;
  int m_DirtyMask = 0;
  bool m_ObservingComponents = false;
  int m_UpdateDepth = 0;
  ListNode<Animation> m_ManagerLink{this};
  PPtr<AnimationClip> m_Animation;
  Clips m_Animations;
  std::vector<QueuedAnimation> m_Queue;
  AABB m_ClipBounds;
  AABB m_UserAABB;
};

// The managed wrap modes.
enum { kWrapDefault = 0, kWrapOnce = 1, kWrapLoop = 2, kWrapPingPong = 4, kWrapClampForever = 8 };

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 3);
  transfer.Transfer(m_Animation, "m_Animation", kMetaSetting);
  transfer.Transfer(m_Animations, "m_Animations", kMetaSetting);
  transfer.Transfer(m_WrapMode, "m_WrapMode");
  transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kMetaSetting);
  transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
  transfer.Align();
  transfer.Transfer(m_CullingType, "m_CullingType");
  transfer.Transfer(m_UserAABB, "m_UserAABB", kHideInEditorMask);
}
