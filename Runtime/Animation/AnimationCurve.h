#pragma once
// AnimationCurve: a time-sorted list of keys (value, in- and out-slope)
// evaluated by cubic Hermite segments, with an infinity mode on each side.
// One template serves float, Vector3f and Quaternionf. Each curve caches the
// cubic of the last segment it evaluated twice over: once for the general
// evaluation (scripts, audio) and once for the clamped evaluation of clip
// sampling, so the two callers never evict each other. Evaluation writes the
// caches: one curve is evaluated by one thread at a time (main thread).
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/LogAssert.h"

class ResourceImage;

template <class T>
struct KeyframeTpl {
  DECLARE_SERIALIZE_RECORD(Keyframe)

  float time = 0.0f;
  T value{};
  T inSlope{};
  T outSlope{};

  // Every field zero (a quaternion too: no identity slopes).
  KeyframeTpl();
  // Both slopes zero.
  KeyframeTpl(float t, const T& v);
};

// Key storage. Owned storage is freed with the array; borrowed storage
// (pointing into a loaded resource image) is never freed and is replaced by
// an owned copy as soon as more keys are needed than it holds. Growth is to
// exactly the count needed.
template <class T>
class KeyframeArray {
 public:
  typedef KeyframeTpl<T> Key;
  KeyframeArray() = default;
  ~KeyframeArray() { Release(); }
  KeyframeArray(const KeyframeArray& other) { Assign(other.begin(), other.end()); }
  KeyframeArray& operator=(const KeyframeArray& other);

  int size() const { return m_Count; }
  bool empty() const { return m_Count == 0; }
  int capacity() const { return static_cast<int>(m_Capacity & ~kBorrowedBit); }
  bool IsBorrowed() const { return (m_Capacity & kBorrowedBit) != 0; }
  Key* begin() { return m_Data; }
  Key* end() { return m_Data + m_Count; }
  const Key* begin() const { return m_Data; }
  const Key* end() const { return m_Data + m_Count; }
  Key& operator[](int i) { return m_Data[i]; }
  const Key& operator[](int i) const { return m_Data[i]; }

  void Assign(const Key* first, const Key* last);
  // Borrows count keys at data (not owned, not freed).
  void Borrow(const Key* data, int count);
  void Resize(int count);
  void Insert(int index, const Key& key);
  void Erase(int first, int last);
  void Clear() { m_Count = 0; }

 private:
  static constexpr uint32_t kBorrowedBit = 0x80000000u;
  void Reserve(int count);
  void Release();

  Key* m_Data = nullptr;
  int m_Count = 0;
  uint32_t m_Capacity = 0;
};

template <class T>
struct CurveSegmentCache {
  int index = 0;
  float time = 0;  // start; +infinity after invalidation
  float timeEnd = 0;
  T coeff[4];
  CurveSegmentCache() { Invalidate(); }
  void Invalidate();
};

// Infinity modes.
enum { kInternalPingPong = 0, kInternalRepeat = 1, kInternalClamp = 2 };

template <class T>
class AnimationCurveTpl {
 public:
  DECLARE_SERIALIZE_RECORD(AnimationCurve)
  typedef KeyframeTpl<T> Keyframe;
  typedef KeyframeArray<T> Keys;

  AnimationCurveTpl() = default;

  // General evaluation with the infinity modes; float curves only.
  float Evaluate(float time) const;
  // Clip sampling: outside the keys the end values hold. Needs a key.
  T EvaluateClamped(float time) const;
  // (first, last) key time; (+inf, -inf) without keys.
  std::pair<float, float> GetRange() const;
  void InvalidateCache() const;

  // Index of the inserted key; -1 when a key has exactly that time.
  int AddKey(const Keyframe& key);
  void RemoveKeys(int first, int last);
  // New index; -1 (and the curve as it was) when it cannot be placed.
  int MoveKey(int index, const Keyframe& key);
  int AddKeySmoothed(float time, const T& value);
  void SmoothTangents(int index, float weight);
  // -1 at or outside the keys; else the left key of the inner segment.
  int FindSegmentStart(float time) const;

  void SetPreInfinity(int wrapMode);
  void SetPostInfinity(int wrapMode);
  int GetPreWrapMode() const;
  int GetPostWrapMode() const;
  int GetPreInfinityInternal() const { return m_PreInfinity; }
  int GetPostInfinityInternal() const { return m_PostInfinity; }
  void SetPreInfinityInternal(int mode) { m_PreInfinity = mode; InvalidateCache(); }
  void SetPostInfinityInternal(int mode) { m_PostInfinity = mode; InvalidateCache(); }

  int GetKeyCount() const { return m_Curve.size(); }
  const Keyframe& GetKey(int index) const { return m_Curve[index]; }
  Keyframe& GetKey(int index) { return m_Curve[index]; }
  Keys& GetKeys() { return m_Curve; }
  const Keys& GetKeys() const { return m_Curve; }
  // Replaces the keys (taken in the given order) and invalidates the caches.
  void Assign(const Keyframe* first, const Keyframe* last);
  // Ascending time (not stable).
  void Sort();
  // Borrows count keys from the image at offset: false (nothing changed)
  // unless they lie wholly and aligned inside it.
  bool BorrowKeys(const ResourceImage& image, int64_t offset, int64_t count);
  bool IsValid() const { return m_Curve.size() >= 1; }

  void FindSegment(const CurveSegmentCache<T>& hint, float time, int& left, int& right) const;
  T EvaluateWithoutCache(float time) const;
  float WrapTime(float time) const;

 private:
  void FillSegmentCache(CurveSegmentCache<T>& cache, int left, int right, float offset) const;

  mutable CurveSegmentCache<T> m_Cache;
  mutable CurveSegmentCache<T> m_ClampCache;
  Keys m_Curve;
  int m_PreInfinity = kInternalClamp;
  int m_PostInfinity = kInternalClamp;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;
typedef KeyframeTpl<float> Keyframe;

// t - length * floor(t / length); a zero length gives 0 (the start).
float RepeatTime(float t, float length);
float PingPongTime(float t, float length);
// The managed wrap modes <-> infinity modes.
int WrapModeToInfinity(int wrapMode);
int InfinityToWrapMode(int infinity);

// ---- serialization

template <class T>
template <class TransferFunction>
void KeyframeTpl<T>::Transfer(TransferFunction& transfer) {
  transfer.Transfer(time, "time");
  transfer.Transfer(value, "value");
  transfer.Transfer(inSlope, "inSlope");
  transfer.Transfer(outSlope, "outSlope");
}

template <class T>
template <class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer) {
  TransferSetVersion(transfer, 2);
  if (transfer.IsRemapPPtrTransfer()) return;
  if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value) {
    if (transfer.IsResourceImageSelected()) {
      // "ri_size" and "ri_offset" in place of the keys: borrowed, checked
      // against the image's bytes.
      ResourceImage* image = transfer.GetResourceImage();
      transfer.ClearResourceImageSelection();
      int32_t count = 0;
      int32_t offset = 0;
      transfer.Transfer(count, "ri_size");
      transfer.Transfer(offset, "ri_offset");
      m_Curve.Clear();
      if (!image || !BorrowKeys(*image, offset, count))
        ErrorString("Animation curve keys lie outside their resource image");
      transfer.Transfer(m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
      transfer.Transfer(m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
      InvalidateCache();
      return;
    }
  }
  std::vector<Keyframe> keys;
  if (!transfer.IsReading()) keys.assign(m_Curve.begin(), m_Curve.end());
  transfer.Transfer(keys, "m_Curve", kHideInEditorMask);
  if (transfer.IsReading()) m_Curve.Assign(keys.data(), keys.data() + keys.size());
  transfer.Transfer(m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
  transfer.Transfer(m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
  if (transfer.IsReading()) InvalidateCache();
}

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class KeyframeArray<float>;
extern template class KeyframeArray<Vector3f>;
extern template class KeyframeArray<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
