/*
 * Holds an animation clip's curves, events and settings, serialises them, and reports reloads and
 * destruction to one global hook. Transfer stores rotation curves compressed only on binary writes
 * of a clip marked compressed whose rotation curves can all be compressed. On reading, it expands
 * compressed curves after every other field is read. PostLoad calls ClipWasModified, which resets
 * the cached range and binding hashes and then calls the hook with the clip and its users.
 * GetRange computes the span lazily and caches it until the next reset.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <limits>

#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// One hook shared by every clip; null means no one is told.
AnimationClip::ClipChangedHook gClipChangedHook = nullptr;
// The pair (infinity, -infinity) marks the range as not computed and is also the starting point of
// the min/max fold.
constexpr float kClipInfinity = std::numeric_limits<float>::infinity();

// Widens start and end by the first and last key time of each non-empty curve.
template <class Curves>
void GrowRange(const Curves& curves, float& start, float& end) {
  for (const auto& record : curves) {
    if (record.curve.GetKeyCount() == 0) continue;
    const std::pair<float, float> range = record.curve.GetRange();
    start = std::min(start, range.first);
    end = std::max(end, range.second);
  }
}

}  // namespace

IMPLEMENT_CLASS_HAS_INIT(AnimationClip)

AnimationClip::AnimationClip(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {}

AnimationClip::~AnimationClip() {
  // The hook gets null as the clip so listeners can let go of the users before the list is
  // cleared.
  if (gClipChangedHook) gClipChangedHook(nullptr, m_Users);
  m_Users.Clear();
}

void AnimationClip::SetClipChangedHook(ClipChangedHook hook) { gClipChangedHook = hook; }

void AnimationClip::PostLoad(int mode) {
  NamedObject::PostLoad(mode);
  // Runs after the base PostLoad, so the hook sees the loaded data.
  ClipWasModified();
}

void AnimationClip::ClipWasModified() {
  m_CachedRange = {kClipInfinity, -kClipInfinity};
  // A zero hash means not yet computed, so bindings are rebuilt against the reloaded curves.
  for (QuaternionCurve& c : m_RotationCurves) c.hash = 0;
  for (Vector3Curve& c : m_PositionCurves) c.hash = 0;
  for (Vector3Curve& c : m_ScaleCurves) c.hash = 0;
  for (FloatCurve& c : m_FloatCurves) c.hash = 0;
  if (gClipChangedHook) gClipChangedHook(this, m_Users);
}

std::pair<float, float> AnimationClip::GetRange() {
  // Only the marker pair triggers a recompute.
  if (m_CachedRange.first != kClipInfinity || m_CachedRange.second != -kClipInfinity) return m_CachedRange;
  float start = kClipInfinity;
  float end = -kClipInfinity;
  GrowRange(m_RotationCurves, start, end);
  GrowRange(m_PositionCurves, start, end);
  GrowRange(m_ScaleCurves, start, end);
  GrowRange(m_FloatCurves, start, end);
  // Events are taken to be sorted by time: only the first and last are read. For example, rotation
  // keys over 0..2 and an event at 2.5 give (0, 2.5).
  if (!m_Events.empty()) {
    start = std::min(start, m_Events.front().time);
    end = std::max(end, m_Events.back().time);
  }
  if (start == kClipInfinity && end == -kClipInfinity) {
    start = 0.0f;
    end = 1.0f;
  }
  m_CachedRange = {start, end};
  return m_CachedRange;
}

void AnimationClip::CompressForWriting(std::vector<CompressedAnimationCurve>& out, bool& compressed) {
  for (const QuaternionCurve& curve : m_RotationCurves) {
    if (!CompressedAnimationCurve::CanCompress(curve)) {
      // An infinite (step) slope or a non-finite key has no quantisation
      // range: the clip is stored with its plain curves.
      WarningString(std::string("Animation Clip ") + GetName() +
                    " has rotation keys with infinite slopes or values and is stored uncompressed.");
      // The caller's copy of the flag is cleared and out stays empty, so Transfer writes the plain
      // curves.
      compressed = false;
      return;
    }
  }
  for (const QuaternionCurve& curve : m_RotationCurves) {
    if (curve.curve.GetKeyCount() == 0) continue;
    // Only the first key of the first non-empty rotation curve is checked, and the clip is still
    // compressed after the message.
    if (curve.curve.GetKey(0).time < -0.00001f) {
      const std::string message = std::string("Animation Clip ") + GetName() +
                                  " contains negative time keys. This may cause your animation to look wrong, as "
                                  "negative time keys are not supported in compressed animation clips!";
      ReportLogMessage(message.c_str(), 0, "Runtime/Animation/AnimationClip", 995, kLog, GetInstanceID());
    }
    break;
  }
  out.resize(m_RotationCurves.size());
  // One record per rotation curve, in the same order, which ExpandAfterReading relies on.
  for (size_t i = 0; i < m_RotationCurves.size(); ++i) out[i].CompressRotationCurve(m_RotationCurves[i]);
}

void AnimationClip::ExpandAfterReading(const std::vector<CompressedAnimationCurve>& in) {
  // Decoded into a temporary, so the clip's curves are replaced only once every record has
  // decoded.
  QuaternionCurves curves(in.size());
  std::string reason;
  for (size_t i = 0; i < in.size(); ++i) {
    if (!in[i].DecompressRotationCurve(curves[i], reason)) {
      // A corrupt record refuses the clip as a whole: nothing of it plays.
      ErrorString(std::string("Animation Clip ") + GetName() + " is refused: a compressed rotation curve is corrupt (" +
                  reason + ").");
      m_RotationCurves.clear();
      m_PositionCurves.clear();
      m_ScaleCurves.clear();
      m_FloatCurves.clear();
      m_Events.clear();
      return;
    }
  }
  // An empty input leaves the clip with no rotation curves.
  m_RotationCurves.swap(curves);
}

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 3);
  std::vector<CompressedAnimationCurve> compressedCurves;
  // A local copy, so CompressForWriting can fall back to plain curves without changing the clip's
  // own setting.
  bool compressed = m_Compressed;
  QuaternionCurves dropped;
  const bool writing = !transfer.IsReading() && !transfer.IsRemapPPtrTransfer();
  if (writing && compressed && std::is_same<TransferFunction, BinaryWriteTransfer>::value)
    CompressForWriting(compressedCurves, compressed);
  // The flag comes before the curves, so a reader knows which of the two fields holds the rotation
  // data.
  transfer.Transfer(compressed, "m_Compressed", kMetaFixedValue);
  transfer.Align();
  if (transfer.IsReading()) {
    m_Compressed = compressed;
    // Both fields are always in the stream; the slot not in use is read into a scratch vector and
    // dropped.
    transfer.Transfer(compressed ? dropped : m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
    transfer.Transfer(compressedCurves, "m_CompressedRotationCurves", kHideInEditorMask);
  } else {
    const bool storeCompressed = compressed && std::is_same<TransferFunction, BinaryWriteTransfer>::value;
    // When compressing, the plain slot is written as the empty scratch vector; otherwise the
    // compressed list is empty.
    transfer.Transfer(storeCompressed ? dropped : m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
    transfer.Transfer(compressedCurves, "m_CompressedRotationCurves", kHideInEditorMask);
  }
  transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
  transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
  transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
  transfer.Transfer(m_SampleRate, "m_SampleRate");
  transfer.Transfer(m_WrapMode, "m_WrapMode");
  transfer.Transfer(m_Bounds, "m_Bounds");
  transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
  if (transfer.IsReading()) {
    m_CachedRange = {kClipInfinity, -kClipInfinity};
    // Expanding after all fields are read means a corrupt record also clears the curves and events
    // read after the rotation curves.
    if (compressed) ExpandAfterReading(compressedCurves);
  }
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
