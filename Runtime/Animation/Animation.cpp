/*
 * Implements the Animation component. States are made lazily, one per listed clip, by
 * BuildAnimationStates. Play requests go through CrossFade, or through cloned states held in
 * m_Queue. UpdateAnimation advances every state, deletes auto-cleanup clones, starts queued
 * entries whose fade now covers the remaining time, and samples. Culling either ties the component
 * to the renderers below it (SetVisible) or to a scene record using clip or user bounds, and
 * AddToManager decides from visibility, activity and state count whether the manager updates it.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

// Falls back to 0 when no time manager exists.
double AnimationCurrentTime() {
  const TimeManager* time = GetTimeManager();
  return time ? time->GetCurTime() : 0.0;
}

// Orders states by higher layer first, then by name in descending strcmp order; e.g. "walk" sorts
// before "run" on the same layer.
bool StateSortsBefore(const AnimationState* a, const AnimationState* b) {
  if (a->GetLayer() != b->GetLayer()) return a->GetLayer() > b->GetLayer();
  return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
}

// Room for a few hundred states on the stack, the rest on the heap.
template <class T, size_t kStack = 2000 / sizeof(T)>
class ScratchArray {
 public:
  // The default stack capacity is 2000 bytes' worth of elements, 250 eight-byte pointers. Larger
  // counts use the heap, and m_Data points at whichever buffer is used.
  explicit ScratchArray(size_t count) : m_Data(m_Stack) {
    if (count > kStack) {
      m_Heap.reset(new T[count]);
      m_Data = m_Heap.get();
    }
  }
  T& operator[](size_t i) { return m_Data[i]; }

 private:
  T m_Stack[kStack];
  std::unique_ptr<T[]> m_Heap;
  T* m_Data;
};

// The format takes the missing name twice.
#define KORVO_ANIMATION_NOT_FOUND                                                                              \
  "The animation state %s could not be played because it couldn't be found!\nPlease attach an animation clip " \
  "with the name '%s' or call this function only for existing animations."

}  // namespace

IMPLEMENT_CLASS_HAS_INIT(Animation)

Animation::Animation(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}

// Installs AnimationState's clip-changed hook on AnimationClip for the whole class.
void Animation::InitializeClass() { AnimationClip::SetClipChangedHook(&AnimationState::OnClipChanged); }

Animation::~Animation() {
  // Renderers are released from culling ownership before the states are deleted, and the manager
  // link goes last.
  ClearCullingRenderers();
  DeleteAllStates();
  ClearBoundCurves();
  UnlinkCullingRecord();
  m_ManagerLink.RemoveFromList();
}

void Animation::DeleteAllStates() {
  // The queue and the active-state table both point into these states, so they are emptied
  // together with them.
  for (AnimationState* state : m_AnimationStates) delete state;
  m_AnimationStates.clear();
  m_Queue.clear();
  m_ActiveStateCount = 0;
}

void Animation::SetClips(const Clips& clips) {
  // Old states and bindings go at once; BuildAnimationStates makes new ones on the next request.
  DeleteAllStates();
  ClearBoundCurves();
  m_Animations = clips;
}

void Animation::SetAnimatePhysics(bool animatePhysics) {
  m_AnimatePhysics = animatePhysics;
  // Re-adding only when already listed lets the manager file the component under the new physics
  // setting without registering an unlisted one.
  if (m_ManagerLink.IsInList()) AddToManager();
}

// ---- States

void Animation::BuildAnimationStates() {
  // Builds only when there are no states and some clips, so repeated calls are cheap. Null clip
  // references are skipped, so the state count can be lower than the clip count.
  if (!m_AnimationStates.empty() || m_Animations.empty()) return;
  DeleteAllStates();
  m_AnimationStates.reserve(m_Animations.size());
  const double now = AnimationCurrentTime();
  for (const PPtr<AnimationClip>& reference : m_Animations) {
    AnimationClip* clip = reference.Deref();
    if (!clip) continue;
    AnimationState* state = new AnimationState;
    m_AnimationStates.push_back(state);
    // A clip's own non-zero wrap mode wins; otherwise the component's is used, e.g. clip 0 with
    // m_WrapMode 2 gives a looping state.
    state->Init(clip->GetName(), clip, now, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false);
  }
  // Renderer culling needs states to exist, so it is set up here as well as in PostLoad.
  if (m_CullingType == kCullingBasedOnRenderers) SetupRendererCulling();
  m_DirtyMask |= AnimationState::kDirtyBindCurves;
  AddToManager();
}

int Animation::GetStateCount() {
  BuildAnimationStates();
  return static_cast<int>(m_AnimationStates.size());
}

AnimationState* Animation::GetStateAtIndex(int index) {
  BuildAnimationStates();
  if (index < 0 || index >= static_cast<int>(m_AnimationStates.size())) return nullptr;
  return m_AnimationStates[static_cast<size_t>(index)];
}

AnimationState* Animation::GetState(const std::string& name) {
  BuildAnimationStates();
  // The first state with the name wins; clones carry a suffixed name and never match a plain clip
  // name.
  for (AnimationState* state : m_AnimationStates)
    if (state->GetName() == name) return state;
  return nullptr;
}

bool Animation::Contains(const AnimationState* state) const {
  return std::find(m_AnimationStates.begin(), m_AnimationStates.end(), state) != m_AnimationStates.end();
}

void Animation::SortStates() {
  std::sort(m_AnimationStates.begin(), m_AnimationStates.end(), &StateSortsBefore);
}

// ---- Manager registration

void Animation::AddToManager() {
  // Always unlinks first, so a refused add leaves the component out and a repeated add never links
  // it twice. While the world plays, it needs to be enabled, visible (or always-animate), active
  // and to have states; otherwise only activity is checked.
  m_ManagerLink.RemoveFromList();
  if (IsWorldPlaying()) {
    if (!GetEnabled() || (!m_Visible && m_CullingType != kCullingAlwaysAnimate) || !IsActive() ||
        m_AnimationStates.empty())
      return;
  } else if (!IsActive()) {
    return;
  }
  if (AnimationManager* manager = GetAnimationManager()) manager->AddAnimation(*this, m_AnimatePhysics);
}

void Animation::RemoveFromManager() { m_ManagerLink.RemoveFromList(); }

void Animation::PostLoad(int mode) {
  Behaviour::PostLoad(mode);
  // Culling is rebuilt from scratch: bounds kinds link a scene culling record, while the renderers
  // kind is set up only if states already exist.
  ClearCullingRenderers();
  UnlinkCullingRecord();
  if (m_CullingType == kCullingBasedOnClipBounds || m_CullingType == kCullingBasedOnUserBounds) {
    if (m_CullingType == kCullingBasedOnClipBounds) CalculateClipBounds();
    if (!IsCullingRecordLinked())
      if (Scene* scene = GetScene()) scene->AddAnimation(*this);
  } else if (m_CullingType == kCullingBasedOnRenderers && !m_AnimationStates.empty()) {
    SetupRendererCulling();
  }
  // Auto-play starts the default clip on all layers only for load modes with bits 1, 4 or 8 set,
  // and only while active in a playing world.
  if (m_PlayAutomatically && (mode & (1 | 4 | 8)) && IsActive() && IsWorldPlaying()) PlayDefault(kStopAll);
}

void Animation::Deactivate(int operation) {
  Behaviour::Deactivate(operation);
  // Level-load deactivation keeps the playback state; any other deactivation stops every state and
  // drops the queue and bindings.
  if (operation == kLevelLoadDeactivate) return;
  for (AnimationState* state : m_AnimationStates) state->Stop();
  m_Queue.clear();
  ClearBoundCurves();
}

// ---- Play requests

void Animation::CrossFade(AnimationState& target, float fadeLength, int mode, bool clearQueue) {
  // kStopAll affects every layer; otherwise only states on the target's layer are touched. A fade
  // of 0.001 s or less is treated as immediate, so the other states are stopped at weight 0
  // instead of fading out.
  const bool allLayers = (mode & kStopAll) != 0;
  bool found = false;
  for (AnimationState* state : m_AnimationStates) {
    if (!allLayers && state->GetLayer() != target.GetLayer()) continue;
    if (state == &target) {
      found = true;
      state->SetEnabled(true);
      if (fadeLength > 0.001f)
        state->FadeTo(1.0f, fadeLength, false);
      else
        state->SetWeightImmediate(1.0f);
      state->SetEndFadeLength(fadeLength);
    } else if (fadeLength > 0.001f) {
      state->FadeTo(0.0f, fadeLength, true);
    } else {
      state->Stop();
      state->SetWeight(0.0f);
    }
  }
  if (clearQueue) {
    // Queued clones on the affected layers are stopped and forced to clean up; the index advances
    // only when nothing was erased.
    for (size_t i = 0; i < m_Queue.size();) {
      AnimationState* clone = m_Queue[i].state;
      if (allLayers || clone->GetLayer() == target.GetLayer()) {
        clone->Stop();
        clone->ForceAutoCleanup();
        m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  // The other states have already been faded or stopped when the target turns out not to belong to
  // this component; the error only reports it.
  if (!found && !Contains(&target)) {
    const std::string message =
        Format("The animation state %s could not be played because it is not attached to the animation "
               "component!\nYou have to provide an animation state that is attached to the same animation component.",
               target.GetName().c_str());
    ReportLogMessage(message.c_str(), 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
  }
}

AnimationState* Animation::CloneState(AnimationState& source) {
  AnimationState* clone = new AnimationState;
  // The clone is named after its source, e.g. "run" gives "run - Queued Clone". The parent name
  // lets IsPlaying("run") see clones too, and appending it marks the order for re-sorting.
  clone->Init(source.GetName() + " - Queued Clone", source.GetClip(), AnimationCurrentTime(), source.GetWrapMode(),
              true);
  clone->SetParentName(source.GetName());
  clone->SetLayer(source.GetLayer());
  clone->CloneFrom(source);
  clone->ClearDirtyMask();
  m_AnimationStates.push_back(clone);
  m_DirtyMask |= AnimationState::kDirtySort;
  return clone;
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, bool startNow, int mode) {
  BuildAnimationStates();
  if (!Contains(&state)) {
    const std::string message =
        Format("The animation state %s could not be played because it is not attached to the animation "
               "component!\nYou have to provide an animation state that is attached to the same animation component.",
               state.GetName().c_str());
    ReportLogMessage(message.c_str(), 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return nullptr;
  }
  AnimationState* clone = CloneState(state);
  // Queued clones are marked for auto cleanup, so UpdateAnimation deletes them once they have
  // played out.
  clone->SetAutoCleanup();
  if (startNow) {
    CrossFade(*clone, fadeLength, mode, true);
  } else {
    QueuedAnimation entry;
    entry.mode = mode;
    entry.fadeTime = fadeLength;
    entry.state = clone;
    m_Queue.push_back(entry);
  }
  return clone;
}

bool Animation::Play(const std::string& name, int mode) {
  AnimationState* state = GetState(name);
  if (!state) {
    const std::string message = Format(KORVO_ANIMATION_NOT_FOUND, name.c_str(), name.c_str());
    ReportLogMessage(message.c_str(), 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    // A missing name is logged, yet the call still returns true.
    return true;
  }
  // Queue mode queues a clone with no fade on the state's own layer; any other mode switches at
  // once.
  if (mode == kQueueMode)
    QueueCrossFade(*state, 0.0f, false, kStopSameLayer);
  else
    CrossFade(*state, 0.0f, mode, true);
  return true;
}

bool Animation::PlayDefault(int mode) {
  AnimationClip* clip = m_Animation.Deref();
  if (!clip) return false;
  BuildAnimationStates();
  AnimationState* found = nullptr;
  // Uses the first state built from the default clip.
  for (AnimationState* state : m_AnimationStates)
    if (state->GetClip() == clip) {
      found = state;
      break;
    }
  if (!found) {
    ReportLogMessage("Default clip could not be found in attached animations list.", 0, KORVO_FILE, __LINE__, kLog,
                     GetInstanceID());
    return false;
  }
  if (mode == kQueueMode)
    QueueCrossFade(*found, 0.0f, false, kStopSameLayer);
  else
    CrossFade(*found, 0.0f, mode, true);
  return true;
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength) {
  AnimationState* state = GetState(name);
  if (!state) {
    const std::string message = Format(KORVO_ANIMATION_NOT_FOUND, name.c_str(), name.c_str());
    ReportLogMessage(message.c_str(), 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return;
  }
  // Only the named state fades toward targetWeight; other states keep their weights.
  state->SetEnabled(true);
  state->FadeTo(targetWeight, fadeLength, false);
  state->SetEndFadeLength(fadeLength);
}

bool Animation::IsPlaying(const std::string& name) {
  // True for the enabled named state, or for any enabled clone made from it.
  if (AnimationState* state = GetState(name))
    if (state->GetEnabled()) return true;
  for (AnimationState* state : m_AnimationStates)
    if (state->IsClone() && state->GetParentName() == name && state->GetEnabled()) return true;
  return false;
}

void Animation::Rewind() {
  BuildAnimationStates();
  // Clones are rewound along with the clip states.
  for (AnimationState* state : m_AnimationStates) state->SetTime(0.0);
}

bool Animation::ProcessQueue() {
  float remainingLayer = -1.0f;
  float remainingAll = -1.0f;
  int computedLayer = 0;
  bool haveLayer = false;
  bool started = false;
  for (size_t i = 0; i < m_Queue.size();) {
    const QueuedAnimation entry = m_Queue[i];
    const int layer = entry.state->GetLayer();
    const bool all = (entry.mode & kStopAll) != 0;
    // The remaining time is computed lazily, and again whenever the entry's layer differs from the
    // cached one or after an entry has started (marked by -1).
    if ((all && remainingAll < 0.0f) || (!all && (!haveLayer || computedLayer != layer || remainingLayer < 0.0f))) {
      remainingLayer = 0.0f;
      remainingAll = 0.0f;
      for (AnimationState* state : m_AnimationStates) {
        if (!state->GetEnabled()) continue;
        // Wrap modes above kWrapOnce never end and count as infinite; once and default modes count
        // range end minus time.
        const float remaining = state->GetWrapMode() > kWrapOnce
                                    ? std::numeric_limits<float>::infinity()
                                    : static_cast<float>(state->GetRange().second - state->GetTime());
        remainingAll = std::max(remainingAll, remaining);
        if (state->GetLayer() == layer) remainingLayer = std::max(remainingLayer, remaining);
      }
      computedLayer = layer;
      haveLayer = true;
    }
    const float remaining = all ? remainingAll : remainingLayer;
    // An entry starts when its fade covers what remains, e.g. a state at 1.7 of a 2.0 s range
    // leaves 0.3, so a 0.3 s fade starts now; a layer with no enabled states leaves 0, so the
    // entry starts at once.
    if (entry.fadeTime >= remaining) {
      CrossFade(*entry.state, entry.fadeTime, entry.mode, false);
      m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
      started = true;
      remainingLayer = -1.0f;
      remainingAll = -1.0f;
    } else {
      ++i;
    }
  }
  return started;
}

// ---- Update

void Animation::UpdateAnimation(double time) {
  // An event handler that reaches this component's update again (through
  // culling) waits for the next one.
  if (m_UpdateDepth > 0) return;
  // The ID is kept so the component's survival can be checked after event handlers have run.
  const int selfID = GetInstanceID();
  ++m_UpdateDepth;
  // Sized to the state count, so every state stopping in this update fits.
  ScratchArray<AnimationState*> stopped(m_AnimationStates.size());
  size_t stoppedCount = 0;
  bool needsSampling = false;
  for (size_t i = 0; i < m_AnimationStates.size();) {
    AnimationState& state = *m_AnimationStates[i];
    if (state.GetEnabled()) {
      const bool hadEvents = state.HasEvents();
      const bool stoppedNow = state.UpdateAnimationState(time, *this);
      // A handler may have destroyed this component (and every state).
      if (hadEvents && !StillExists(selfID, this)) return;
      // States that stopped this update but stay alive are remembered so the final Sample still
      // applies their last pose.
      if (stoppedNow && !state.ShouldAutoCleanupNow() && stoppedCount < m_AnimationStates.size())
        stopped[stoppedCount++] = &state;
    }
    if (state.GetClip() && state.GetEnabled() && state.GetWeight() > 0.0001f) needsSampling = true;
    // Each state's dirty bits are folded into the component's mask, which the sampling step reads.
    m_DirtyMask |= state.GetDirtyMask();
    state.ClearDirtyMask();
    // A state due for cleanup is first removed from the stopped list (swapped with the last
    // entry), then deleted. The active table is reset because it may point at that state, and the
    // index stays put after the erase.
    if (state.ShouldAutoCleanupNow()) {
      for (size_t s = 0; s < stoppedCount; ++s)
        if (stopped[s] == &state) stopped[s] = stopped[--stoppedCount];
      delete &state;
      m_AnimationStates.erase(m_AnimationStates.begin() + static_cast<std::ptrdiff_t>(i));
      m_DirtyMask |= AnimationState::kDirtySort;
      m_ActiveStateCount = 0;
    } else {
      ++i;
    }
  }
  // A queued entry that started this update needs a sample even if nothing else changed.
  if (ProcessQueue()) needsSampling = true;
  if (stoppedCount > 0) {
    // Stopped states are sampled once more between setup and cleanup of their stopped pose, so
    // their end frame is applied.
    for (size_t s = 0; s < stoppedCount; ++s) stopped[s]->SetupUnstoppedState();
    Sample();
    for (size_t s = 0; s < stoppedCount; ++s) stopped[s]->CleanupUnstoppedState();
  } else if (needsSampling) {
    Sample();
  }
  --m_UpdateDepth;
}

// ---- Culling

void Animation::SetVisible(bool visible) {
  m_Visible = visible;
  // Outside play mode visibility is only recorded.
  if (!IsWorldPlaying()) return;
  const bool wasLinked = m_ManagerLink.IsInList();
  AddToManager();
  // A component brought back into the manager by becoming visible is updated at once instead of
  // showing a stale pose until the next frame.
  if (m_ManagerLink.IsInList() && !wasLinked) UpdateAnimation(AnimationCurrentTime());
}

void Animation::UpdateRendererVisibility() {
  // Visible while any collected renderer holds a scene slot.
  for (Renderer* renderer : m_CullingRenderers)
    if (renderer->HasSceneSlot()) {
      SetVisible(true);
      return;
    }
  SetVisible(false);
}

void Animation::RemoveContainedRenderer(Renderer* renderer) {
  for (size_t i = 0; i < m_CullingRenderers.size(); ++i)
    if (m_CullingRenderers[i] == renderer) {
      // Swap-with-last removal; the renderer order is not kept.
      m_CullingRenderers[i] = m_CullingRenderers.back();
      m_CullingRenderers.pop_back();
      return;
    }
}

void Animation::ClearCullingRenderers() {
  for (Renderer* renderer : m_CullingRenderers) renderer->SetCullingOwner(nullptr);
  m_CullingRenderers.clear();
}

void Animation::CollectCullingRenderers(Transform& transform) {
  Korvo::GameObject* gameObject = transform.GetGameObjectPtr();
  if (gameObject) {
    if (Renderer* renderer = gameObject->QueryComponent<Renderer>()) {
      // A renderer already owned by another Animation switches this component to always-animate
      // and stops collecting this branch; SetupRendererCulling then releases everything collected.
      if (renderer->GetCullingOwner() && renderer->GetCullingOwner() != this) {
        m_CullingType = kCullingAlwaysAnimate;
        return;
      }
      renderer->SetCullingOwner(this);
      m_CullingRenderers.push_back(renderer);
    }
  }
  for (int i = 0; i < transform.GetChildrenCount(); ++i)
    if (Transform* child = transform.GetChild(i)) CollectCullingRenderers(*child);
}

void Animation::SetupRendererCulling() {
  ClearCullingRenderers();
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  Transform* root = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
  if (root) CollectCullingRenderers(*root);
  // Only if collection kept the renderers culling type is visibility taken from the renderers;
  // otherwise all are released, the change is logged and the component is re-registered as
  // always-animate.
  if (m_CullingType == kCullingBasedOnRenderers) {
    UpdateRendererVisibility();
    return;
  }
  ClearCullingRenderers();
  const std::string message = Format(
      "Multiple visibility culling animations in the same hierarchy, animation culling for animation component in "
      "%s will be turned off.",
      GetName());
  ReportLogMessage(message.c_str(), 0, KORVO_FILE, __LINE__, kLog, GetInstanceID());
  AddToManager();
}

void Animation::CalculateClipBounds() {
  MinMaxAABB box;
  bool grew = false;
  for (const PPtr<AnimationClip>& reference : m_Animations) {
    AnimationClip* clip = reference.Deref();
    if (!clip) continue;
    const AABB& bounds = clip->GetBounds();
    // Unions the min and max corners of every clip's bounds; with no clips the result is a default
    // AABB.
    box.Encapsulate(bounds.GetCenter() - bounds.GetExtent());
    box.Encapsulate(bounds.GetCenter() + bounds.GetExtent());
    grew = true;
  }
  m_ClipBounds = grew ? AABB(box) : AABB();
}

AABB Animation::GetCullingWorldAABB() {
  AABB local;
  // The always-animate and renderers types use a default AABB here; the box is in world space only
  // when a Transform exists.
  if (m_CullingType == kCullingBasedOnClipBounds)
    local = m_ClipBounds;
  else if (m_CullingType == kCullingBasedOnUserBounds)
    local = m_UserAABB;
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
  if (!transform) return local;
  AABB world;
  TransformAABB(local, transform->GetLocalToWorldMatrix(), world);
  return world;
}

int Animation::GetCullingLayer() {
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  // Layer 0 without a game object.
  return gameObject ? static_cast<int>(gameObject->GetLayer()) : 0;
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)
