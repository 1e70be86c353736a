/*
 * Keyframe curves over float, Vector3f and Quaternionf values. A key array either owns its storage
 * or borrows it read-only from a resource image, and a curve evaluates cubic Hermite segments
 * between keys sorted by time. Evaluation turns the segment around a time into polynomial
 * coefficients held in a segment cache, so later times in the same window cost one cubic. Times
 * before the first or after the last key are clamped, repeated or ping-ponged by the curve's wrap
 * modes. Every curve method that edits keys or wrap modes invalidates both caches, and search
 * methods need sorted keys, which Sort restores.
 */
#include "Runtime/Animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Positive infinity marks a step slope in keys, and is also the start time of an invalidated cache
// and the first end of an empty range.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Per-component access for the three value types.
template <class T>
struct Components;
// float has one component, Vector3f three and Quaternionf four; every per-component loop below
// runs that many times.
template <>
struct Components<float> {
  static constexpr int kCount = 1;
  static float& Get(float& v, int) { return v; }
  static float Get(const float& v, int) { return v; }
  static float Zero() { return 0.0f; }
};
template <>
struct Components<Vector3f> {
  static constexpr int kCount = 3;
  static float& Get(Vector3f& v, int i) { return v[i]; }
  static float Get(const Vector3f& v, int i) { return v[i]; }
  static Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
};
template <>
struct Components<Quaternionf> {
  static constexpr int kCount = 4;
  static float& Get(Quaternionf& v, int i) { return v[i]; }
  static float Get(const Quaternionf& v, int i) { return v[i]; }
  static Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
};

template <class T>
T Zero() {
  return Components<T>::Zero();
}

// Horner's rule in u = time - cache.time, so coeff[3] is the value at the window start and
// coeff[2] the slope there; the window bounds are not checked here.
template <class T>
T EvaluateCache(const CurveSegmentCache<T>& cache, float time) {
  const float u = time - cache.time;
  T result = Zero<T>();
  for (int c = 0; c < Components<T>::kCount; ++c) {
    const float a = Components<T>::Get(cache.coeff[0], c);
    const float b = Components<T>::Get(cache.coeff[1], c);
    const float cc = Components<T>::Get(cache.coeff[2], c);
    const float d = Components<T>::Get(cache.coeff[3], c);
    Components<T>::Get(result, c) = ((a * u + b) * u + cc) * u + d;
  }
  return result;
}

// A flat polynomial giving value for every time in [start, end), used for clamped regions.
template <class T>
void SetConstant(CurveSegmentCache<T>& cache, float start, float end, const T& value) {
  cache.index = 0;
  cache.time = start;
  cache.timeEnd = end;
  cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Zero<T>();
  cache.coeff[3] = value;
}

// Hermite basis on s in [0, 1]: s = 0 gives p0 and s = 1 gives p1; m0 and m1 must already be
// scaled by the segment length.
float HermiteInterpolate(float s, float p0, float m0, float m1, float p1) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  return (2.0f * s3 - 3.0f * s2 + 1.0f) * p0 + (s3 - 2.0f * s2 + s) * m0 + (s3 - s2) * m1 + (3.0f * s2 - 2.0f * s3) * p1;
}

// Only +infinity counts as a step marker; -infinity and NaN do not.
template <class T>
bool AnyInfinite(const T& v) {
  for (int c = 0; c < Components<T>::kCount; ++c)
    if (Components<T>::Get(v, c) == kInfinity) return true;
  return false;
}

// Time gaps of 0.00001 or less give a zero slope.
template <class T>
T DivideOrZero(const T& a, float b) {
  return std::fabs(b) > 0.00001f ? a / b : Zero<T>();
}

}  // namespace

// Folds t into [0, length) for a positive length, negative t included: t = -0.5 and length 2 give
// -0.5 - 2 * (-1) = 1.5. A zero length maps every time to 0.
float RepeatTime(float t, float length) {
  if (length == 0.0f) return 0.0f;
  return t - length * std::floor(t / length);
}

// Goes up and back over [0, length]: with length 2, t = 3 gives RepeatTime(3, 4) = 3, then 2 - |3
// - 2| = 1.
float PingPongTime(float t, float length) {
  if (length == 0.0f) return 0.0f;
  return length - std::fabs(RepeatTime(t, length * 2.0f) - length);
}

// Modes 2 and 4 map to repeat and ping-pong; any other value clamps.
int WrapModeToInfinity(int wrapMode) {
  if (wrapMode == 2) return kInternalRepeat;
  if (wrapMode == 4) return kInternalPingPong;
  return kInternalClamp;
}

// Clamp reads back as 8, so a mode such as 0 is not returned unchanged after a set and a get.
int InfinityToWrapMode(int infinity) {
  if (infinity == kInternalRepeat) return 2;
  if (infinity == kInternalPingPong) return 4;
  return 8;
}

// ---- KeyframeTpl

template <class T>
KeyframeTpl<T>::KeyframeTpl() : time(0.0f), value(Zero<T>()), inSlope(Zero<T>()), outSlope(Zero<T>()) {}

template <class T>
KeyframeTpl<T>::KeyframeTpl(float t, const T& v) : time(t), value(v), inSlope(Zero<T>()), outSlope(Zero<T>()) {}

// ---- KeyframeArray

template <class T>
KeyframeArray<T>& KeyframeArray<T>::operator=(const KeyframeArray& other) {
  // The copy is always owned and exactly as large as the source, even when the source is borrowed.
  if (this != &other) Assign(other.begin(), other.end());
  return *this;
}

template <class T>
void KeyframeArray<T>::Release() {
  // Borrowed keys are never deleted; either way the array ends empty and owned.
  if (!IsBorrowed()) delete[] m_Data;
  m_Data = nullptr;
  m_Count = 0;
  m_Capacity = 0;
}

template <class T>
void KeyframeArray<T>::Reserve(int count) {
  // Borrowed storage is never written: any change moves the keys into owned
  // storage first (exactly as large as needed).
  if (!IsBorrowed() && count <= capacity()) return;
  // The size never drops below the current count, so no key is lost.
  const int size = std::max(count, m_Count);
  Key* data = size > 0 ? new Key[static_cast<size_t>(size)] : nullptr;
  std::copy(m_Data, m_Data + m_Count, data);
  // Release zeroes m_Count, so the count is saved first and put back.
  const int keep = m_Count;
  Release();
  m_Data = data;
  m_Count = keep;
  m_Capacity = static_cast<uint32_t>(size);
}

// Copying into the new buffer before releasing the old one lets first and last point into this
// array, which Sort relies on.
template <class T>
void KeyframeArray<T>::Assign(const Key* first, const Key* last) {
  const int count = static_cast<int>(last - first);
  Key* data = count > 0 ? new Key[static_cast<size_t>(count)] : nullptr;
  std::copy(first, last, data);
  Release();
  m_Data = data;
  m_Count = count;
  m_Capacity = static_cast<uint32_t>(count);
}

template <class T>
void KeyframeArray<T>::Borrow(const Key* data, int count) {
  Release();
  // No copy is made: the memory must stay valid while the array borrows it. The flag bit in
  // m_Capacity stops Release deleting it and makes Reserve copy it out before any write.
  m_Data = const_cast<Key*>(data);
  m_Count = count;
  m_Capacity = static_cast<uint32_t>(count) | kBorrowedBit;
}

template <class T>
void KeyframeArray<T>::Resize(int count) {
  Reserve(count);
  // New slots get default keys with time 0 and zero value and slopes; shrinking only lowers the
  // count.
  for (int i = m_Count; i < count; ++i) m_Data[i] = Key();
  m_Count = count;
}

template <class T>
void KeyframeArray<T>::Insert(int index, const Key& key) {
  const Key copy = key;  // key may live in this array
  // May reallocate, which is why the key was copied first; index must lie in [0, m_Count].
  Reserve(m_Count + 1);
  std::copy_backward(m_Data + index, m_Data + m_Count, m_Data + m_Count + 1);
  m_Data[index] = copy;
  ++m_Count;
}

template <class T>
void KeyframeArray<T>::Erase(int first, int last) {
  if (first >= last) return;
  // For owned keys this changes nothing; borrowed keys are copied out before they are shifted.
  Reserve(m_Count);
  std::copy(m_Data + last, m_Data + m_Count, m_Data + first);
  m_Count -= last - first;
}

// ---- CurveSegmentCache

template <class T>
void CurveSegmentCache<T>::Invalidate() {
  index = 0;
  // With time infinity and timeEnd 0, the window test time <= t < timeEnd fails for every t, so
  // the next evaluation refills the cache.
  time = kInfinity;
  timeEnd = 0;
  for (T& c : coeff) c = Zero<T>();
}

// ---- AnimationCurveTpl

template <class T>
void AnimationCurveTpl<T>::InvalidateCache() const {
  m_Cache.Invalidate();
  m_ClampCache.Invalidate();
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const {
  // The inverted pair (infinity, -infinity) is ignored by any min/max fold.
  if (m_Curve.empty()) return {kInfinity, -kInfinity};
  return {m_Curve[0].time, m_Curve[m_Curve.size() - 1].time};
}

// The cached index is tried first with a walk of up to three keys forward or back, which covers
// playback moving in small steps; otherwise a binary search runs.
template <class T>
void AnimationCurveTpl<T>::FindSegment(const CurveSegmentCache<T>& hint, float t, int& left, int& right) const {
  const int n = m_Curve.size();
  const int i = hint.index;
  if (i != -1 && i >= 0 && i < n) {
    if (m_Curve[i].time < t) {
      for (int j = i; j <= i + 2; ++j) {
        if (j + 1 < n && t < m_Curve[j + 1].time) {
          left = j;
          right = j + 1;
          return;
        }
      }
    } else {
      for (int j = i; j >= i - 2; --j) {
        if (j >= 0 && t >= m_Curve[j].time) {
          left = j;
          right = std::min(j + 1, n - 1);
          return;
        }
      }
    }
  }
  // upper_bound finds the first key later than t. With times {0, 1, 2}, t = 1.5 gives 2, so left
  // is 1 and right 2. t = 2 gives 3, so both become 2. A t before the first key gives 0 for both.
  const Keyframe* found =
      std::upper_bound(m_Curve.begin(), m_Curve.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const int u = static_cast<int>(found - m_Curve.begin());
  left = std::max(u - 1, 0);
  right = std::min(u, n - 1);
}

// offset shifts the cached window, so a repeated cycle is cached in unwrapped time.
template <class T>
void AnimationCurveTpl<T>::FillSegmentCache(CurveSegmentCache<T>& cache, int left, int right, float offset) const {
  const Keyframe& l = m_Curve[left];
  const Keyframe& r = m_Curve[right];
  cache.index = left;
  cache.time = l.time + offset;
  cache.timeEnd = r.time + offset;
  float dx = r.time - l.time;
  // A zero, negative or NaN gap is raised to 0.0001 so the coefficients stay finite.
  if (!(dx >= 0.0001f)) dx = 0.0001f;
  const float s = 1.0f / (dx * dx);
  for (int c = 0; c < Components<T>::kCount; ++c) {
    const float p0 = Components<T>::Get(l.value, c);
    const float dy = Components<T>::Get(r.value, c) - p0;
    const float out = Components<T>::Get(l.outSlope, c);
    const float m1 = out * dx;
    const float m2 = Components<T>::Get(r.inSlope, c) * dx;
    // Keys (0, 0) and (2, 4) with zero slopes: dx = 2 and dy = 4, so coeff[0] = -8 / 8 = -1 and
    // coeff[1] = 12 / 4 = 3. That gives 2 at u = 1 and 4 at u = 2.
    Components<T>::Get(cache.coeff[0], c) = (m1 + m2 - dy - dy) * s / dx;
    Components<T>::Get(cache.coeff[1], c) = (dy + dy + dy - m1 - m1 - m2) * s;
    Components<T>::Get(cache.coeff[2], c) = out;
    Components<T>::Get(cache.coeff[3], c) = p0;
  }
  // Steps: a +infinity slope holds the left value up to the right key (per
  // component, except that a rotation steps as a whole).
  const bool wholeValue = std::is_same<T, Quaternionf>::value;
  const bool any = AnyInfinite(l.outSlope) || AnyInfinite(r.inSlope);
  if (!any) return;
  for (int c = 0; c < Components<T>::kCount; ++c) {
    if (wholeValue || Components<T>::Get(l.outSlope, c) == kInfinity || Components<T>::Get(r.inSlope, c) == kInfinity) {
      Components<T>::Get(cache.coeff[0], c) = 0.0f;
      Components<T>::Get(cache.coeff[1], c) = 0.0f;
      Components<T>::Get(cache.coeff[2], c) = 0.0f;
      Components<T>::Get(cache.coeff[3], c) = Components<T>::Get(l.value, c);
    }
  }
}

// Needs at least one key. Times inside the span are returned as is, and any mode other than clamp
// or ping-pong repeats.
template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const {
  const float first = m_Curve[0].time;
  const float last = m_Curve[m_Curve.size() - 1].time;
  int mode;
  if (t < first)
    mode = m_PreInfinity;
  else if (t > last)
    mode = m_PostInfinity;
  else
    return t;
  if (mode == kInternalClamp) return t < first ? first : last;
  if (mode == kInternalPingPong) return first + PingPongTime(t - first, last - first);
  return first + RepeatTime(t - first, last - first);
}

// Reads m_Cache only as a search hint and fills no cache.
template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const {
  const int n = m_Curve.size();
  if (n == 0) return Zero<T>();
  if (n == 1) return m_Curve[0].value;
  const float t = WrapTime(time);
  int left = 0;
  int right = 0;
  FindSegment(m_Cache, t, left, right);
  const Keyframe& l = m_Curve[left];
  const Keyframe& r = m_Curve[right];
  const float dx = r.time - l.time;
  T result = l.value;
  for (int c = 0; c < Components<T>::kCount; ++c) {
    float s = 0.0f, m0 = 0.0f, m1 = 0.0f;
    if (dx != 0.0f) {
      s = (t - l.time) / dx;
      m0 = dx * Components<T>::Get(l.outSlope, c);
      m1 = dx * Components<T>::Get(r.inSlope, c);
    }
    Components<T>::Get(result, c) =
        HermiteInterpolate(s, Components<T>::Get(l.value, c), m0, m1, Components<T>::Get(r.value, c));
  }
  // A step on either side returns the left key's whole value, including components whose slopes
  // are finite.
  if (AnyInfinite(l.outSlope) || AnyInfinite(r.inSlope)) return l.value;
  return result;
}

template <class T>
float AnimationCurveTpl<T>::Evaluate(float t) const {
  if constexpr (!std::is_same<T, float>::value) {
    (void)t;
    return 0.0f;
  } else {
    // Float curves only: a time inside the cached window costs one cubic.
    if (m_Cache.time <= t && t < m_Cache.timeEnd) return EvaluateCache(m_Cache, t);
    const int n = m_Curve.size();
    if (n == 0) return 0.0f;
    if (n == 1) return m_Curve[0].value;
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    int left = 0;
    int right = 0;
    if (t >= last && m_PostInfinity == kInternalClamp) {
      // The cache holds the last value up to infinity, so every later time hits it.
      SetConstant(m_Cache, last, kInfinity, m_Curve[n - 1].value);
    } else if (t < first && m_PreInfinity == kInternalClamp) {
      // The window reaches back only 1000 from this t, so earlier times miss and refill it.
      SetConstant(m_Cache, t - 1000.0f, first, m_Curve[0].value);
    } else if (t >= first && t < last) {
      FindSegment(m_Cache, t, left, right);
      FillSegmentCache(m_Cache, left, right, 0.0f);
    } else if ((t < first ? m_PreInfinity : m_PostInfinity) == kInternalRepeat) {
      // Keys at 0 and 2, t = 5: the time wraps to 1 and the offset is 4, so the cache covers [4,
      // 6) and the rest of that cycle hits.
      const float wrapped = first + RepeatTime(t - first, last - first);
      FindSegment(m_Cache, wrapped, left, right);
      FillSegmentCache(m_Cache, left, right, t - wrapped);
    } else {
      // A ping-pong cycle runs mirrored, which a shifted window cannot express, so nothing is
      // cached.
      return EvaluateWithoutCache(t);
    }
    return EvaluateCache(m_Cache, t);
  }
}

// Clamps outside the span whatever the wrap modes, works for every value type, and uses its own
// cache so it never evicts the Evaluate window.
template <class T>
T AnimationCurveTpl<T>::EvaluateClamped(float t) const {
  if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd) return EvaluateCache(m_ClampCache, t);
  const int n = m_Curve.size();
  if (n == 0) return Zero<T>();
  const float first = m_Curve[0].time;
  const float last = m_Curve[n - 1].time;
  if (t > last) {
    SetConstant(m_ClampCache, last, kInfinity, m_Curve[n - 1].value);
  } else if (t < first) {
    SetConstant(m_ClampCache, t - 1000.0f, first, m_Curve[0].value);
  } else {
    int left = 0;
    int right = 0;
    FindSegment(m_ClampCache, t, left, right);
    FillSegmentCache(m_ClampCache, left, right, 0.0f);
  }
  return EvaluateCache(m_ClampCache, t);
}

// Inserting at the lower bound keeps keys sorted. A key whose time already exists is refused with
// -1, though the caches are still cleared.
template <class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key) {
  InvalidateCache();
  const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                           [](const Keyframe& k, float v) { return k.time < v; });
  const int index = static_cast<int>(found - m_Curve.begin());
  if (found != m_Curve.end() && found->time == key.time) return -1;
  m_Curve.Insert(index, key);
  return index;
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last) {
  m_Curve.Erase(first, last);
  InvalidateCache();
}

// Gives -1 for an empty curve or a t at or outside either end. With times {0, 1, 2}, t = 1.5 gives
// 1, and t = 1 gives 0 because lower_bound lands on the equal key.
template <class T>
int AnimationCurveTpl<T>::FindSegmentStart(float t) const {
  const int n = m_Curve.size();
  if (n == 0) return -1;
  const std::pair<float, float> range = GetRange();
  if (t <= range.first || t >= range.second) return -1;
  const Keyframe* found =
      std::lower_bound(m_Curve.begin(), m_Curve.end(), t, [](const Keyframe& k, float v) { return k.time < v; });
  const int k = static_cast<int>(found - m_Curve.begin()) - 1;
  return std::max(0, std::min(k, n - 2));
}

// Returns the key's new index. A new time within 0.00001 of a nearby key or the last key is
// replaced by the old time. If AddKey still refuses, the old key is put back at index and -1 is
// returned.
template <class T>
int AnimationCurveTpl<T>::MoveKey(int index, const Keyframe& key) {
  const Keyframe old = m_Curve[index];
  RemoveKeys(index, index + 1);
  Keyframe moved = key;
  const int b = FindSegmentStart(moved.time);
  const int n = m_Curve.size();
  if (b >= 0) {
    const int positions[4] = {b > 0 ? b - 1 : b, b, b + 1 < n ? b + 1 : b, n - 1};
    for (int p : positions) {
      p = std::min(p, n - 1);
      if (std::fabs(moved.time - m_Curve[p].time) < 0.00001f) moved.time = old.time;
    }
  }
  const int result = AddKey(moved);
  if (result == -1) {
    // The new time is taken by a remaining key: the moved key goes back
    // where it was rather than being lost.
    m_Curve.Insert(index, old);
    InvalidateCache();
  }
  return result;
}

// Gives the key one slope on both sides, so the curve is smooth through it; end keys take the
// straight slope to their only neighbour.
template <class T>
void AnimationCurveTpl<T>::SmoothTangents(int index, float weight) {
  const int n = m_Curve.size();
  if (n < 2) return;
  Keyframe& key = m_Curve[index];
  T slope;
  if (index == 0) {
    slope = (m_Curve[1].value - m_Curve[0].value) / (m_Curve[1].time - m_Curve[0].time);
  } else if (index == n - 1) {
    slope = (m_Curve[n - 1].value - m_Curve[n - 2].value) / (m_Curve[n - 1].time - m_Curve[n - 2].time);
  } else {
    const Keyframe& previous = m_Curve[index - 1];
    const Keyframe& next = m_Curve[index + 1];
    const T in = DivideOrZero<T>(key.value - previous.value, key.time - previous.time);
    const T out = DivideOrZero<T>(next.value - key.value, next.time - key.time);
    // Weight 0 averages both sides, 1 keeps only the incoming slope and -1 only the outgoing one.
    // For keys (0, 0), (1, 2) and (3, 2), in = 2 and out = 0, so weight 0 gives 1.
    slope = in * ((weight + 1.0f) * 0.5f) + out * ((1.0f - weight) * 0.5f);
  }
  key.inSlope = key.outSlope = slope;
  InvalidateCache();
}

// The neighbours are smoothed too, since the new key changes their slopes; a duplicate time
// returns -1 and adds no key.
template <class T>
int AnimationCurveTpl<T>::AddKeySmoothed(float time, const T& value) {
  const int i = AddKey(Keyframe(time, value));
  if (i == -1) return -1;
  if (i > 0) SmoothTangents(i - 1, 0.0f);
  SmoothTangents(i, 0.0f);
  if (i + 1 < m_Curve.size()) SmoothTangents(i + 1, 0.0f);
  return i;
}

template <class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode) {
  m_PreInfinity = WrapModeToInfinity(wrapMode);
  // Windows cached under the old mode would keep serving clamped or repeated values, so they are
  // cleared.
  InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode) {
  m_PostInfinity = WrapModeToInfinity(wrapMode);
  InvalidateCache();
}

template <class T>
int AnimationCurveTpl<T>::GetPreWrapMode() const {
  return InfinityToWrapMode(m_PreInfinity);
}

template <class T>
int AnimationCurveTpl<T>::GetPostWrapMode() const {
  return InfinityToWrapMode(m_PostInfinity);
}

template <class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last) {
  m_Curve.Assign(first, last);
  InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::Sort() {
  // std::sort writes in place, so borrowed keys are first copied into owned storage.
  if (m_Curve.IsBorrowed()) m_Curve.Assign(m_Curve.begin(), m_Curve.end());
  std::sort(m_Curve.begin(), m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  InvalidateCache();
}

// Points the keys at count Keyframes found offset bytes into the image, without copying. On a
// range outside the image or a misaligned address it returns false and leaves the curve unchanged.
template <class T>
bool AnimationCurveTpl<T>::BorrowKeys(const ResourceImage& image, int64_t offset, int64_t count) {
  const int64_t bytes = count * static_cast<int64_t>(sizeof(Keyframe));
  // Checking offset against size - bytes, once bytes <= size holds, avoids computing offset +
  // bytes.
  if (offset < 0 || count < 0 || count > 0x7fffffff || !image.GetData() ||
      bytes > static_cast<int64_t>(image.GetSize()) || offset > static_cast<int64_t>(image.GetSize()) - bytes)
    return false;
  const uint8_t* data = image.GetData() + offset;
  if (reinterpret_cast<uintptr_t>(data) % alignof(Keyframe) != 0) return false;
  m_Curve.Borrow(reinterpret_cast<const Keyframe*>(data), static_cast<int>(count));
  InvalidateCache();
  return true;
}

// Explicit instantiations for the three value types, so these template definitions link from other
// files.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class KeyframeArray<float>;
template class KeyframeArray<Vector3f>;
template class KeyframeArray<Quaternionf>;
template struct CurveSegmentCache<float>;
template struct CurveSegmentCache<Vector3f>;
template struct CurveSegmentCache<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
