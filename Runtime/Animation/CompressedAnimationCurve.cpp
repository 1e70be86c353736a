/*
 * Packs a rotation curve's keys into three packed vectors (time steps, quaternion values, slopes)
 * plus its path and infinity modes, and unpacks them back into a curve. CanCompress is the gate to
 * call before CompressRotationCurve: it checks that every number is finite and that the key times
 * fit the 32-bit hundredths count. DecompressRotationCurve checks the counts and bit widths the
 * record claims before it touches the curve. It then rebuilds the key times by summing the stored
 * steps.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"

namespace {

bool SlopesEqual(const Quaternionf& a, const Quaternionf& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// A packed vector is consistent only if its width is at most 32 bits and its byte count is exactly
// what that many items of that width need.
bool CompressedVectorFits(uint32_t items, uint32_t width, size_t bytes) {
  return width <= 32 && PackedBitVectorBytes(items, width) == bytes;
}

}  // namespace

bool CompressedAnimationCurve::CanCompress(const QuaternionCurve& curve) {
  const AnimationCurveQuat::Keys& keys = curve.curve.GetKeys();
  // t0 starts at 0, so it only moves for negative key times; keys at 0.2 and 1.0 give t0 = 0.
  float t0 = 0.0f;
  for (const auto& key : keys) t0 = std::min(t0, key.time);
  for (const auto& key : keys) {
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(key.inSlope[c]) || !std::isfinite(key.outSlope[c]) || !std::isfinite(key.value[c]) ||
          !std::isfinite(key.time))
        return false;
    // Hundredths of a second since the first time must fit the 32-bit count.
    if ((static_cast<double>(key.time) - t0) * 100.0 > 4294967295.0) return false;
  }
  return true;
}

void CompressedAnimationCurve::CompressRotationCurve(const QuaternionCurve& curve) {
  const AnimationCurveQuat::Keys& keys = curve.curve.GetKeys();
  const uint32_t n = static_cast<uint32_t>(keys.size());
  float t0 = 0.0f;
  for (const auto& key : keys) t0 = std::min(t0, key.time);
  std::vector<uint32_t> times(n);
  uint32_t previous = 0;
  for (uint32_t k = 0; k < n; ++k) {
    // Times are truncated to whole hundredths: 0.257 s becomes 25.
    const float hundredths = (keys[static_cast<int>(k)].time - t0) * 100.0f;
    // CanCompress keeps the count within 32 bits; rounding may reach 2^32.
    const uint32_t count = hundredths >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(hundredths);
    // Each time is stored as its step from the previous count. Keys at 0, 0.5 and 1.25 s give
    // counts 0, 50 and 125, stored as 0, 50 and 75.
    times[k] = count - previous;
    previous = count;
  }
  m_Times.PackInts(times.data(), n);

  std::vector<Quaternionf> values(n);
  // A single key whose in-slope differs from its out-slope turns this false for the whole curve.
  bool equalSlopes = true;
  for (uint32_t k = 0; k < n; ++k) {
    values[k] = keys[static_cast<int>(k)].value;
    equalSlopes = equalSlopes && SlopesEqual(keys[static_cast<int>(k)].inSlope, keys[static_cast<int>(k)].outSlope);
  }
  m_Values.PackQuats(values.data(), n);

  // The layout is all in-slopes first (4 per key, key order), then all out-slopes only when some
  // key's slopes differed. The slope count, 4n or 8n, tells the decoder which layout it reads.
  std::vector<float> slopes;
  slopes.reserve((equalSlopes ? 4 : 8) * static_cast<size_t>(n));
  for (const auto& key : keys)
    for (int c = 0; c < 4; ++c) slopes.push_back(key.inSlope[c]);
  if (!equalSlopes)
    for (const auto& key : keys)
      for (int c = 0; c < 4; ++c) slopes.push_back(key.outSlope[c]);
  m_Slopes.PackFloats(slopes.data(), static_cast<uint32_t>(slopes.size()), 6, false, PackedFloatPrecision::kSingle);

  m_PreInfinity = curve.curve.GetPreInfinityInternal();
  m_PostInfinity = curve.curve.GetPostInfinityInternal();
  m_Path = curve.path;
}

bool CompressedAnimationCurve::DecompressRotationCurve(QuaternionCurve& curve, std::string& reason) const {
  // Every check below runs before the curve is touched, so a rejected record leaves the caller's
  // curve as it was.
  const uint32_t n = m_Times.m_NumItems;
  const uint64_t slopes = m_Slopes.m_NumItems;
  if (m_Values.m_NumItems != n) {
    reason = "its times and values differ in count";
    return false;
  }
  if (slopes != 4ull * n && slopes != 8ull * n) {
    reason = "its slopes are neither 4 nor 8 per key";
    return false;
  }
  if (!CompressedVectorFits(n, m_Times.m_BitSize, m_Times.m_Data.size()) || !m_Values.IsConsistent() ||
      !CompressedVectorFits(m_Slopes.m_NumItems, m_Slopes.m_BitSize, m_Slopes.m_Data.size())) {
    reason = "a data vector does not hold its items' bits";
    return false;
  }
  if (!std::isfinite(m_Slopes.m_Range) || !std::isfinite(m_Slopes.m_Start)) {
    reason = "its slope range or start is not finite";
    return false;
  }
  std::vector<uint32_t> times(n);
  m_Times.UnpackInts(times.data());
  std::vector<Quaternionf> values(n);
  m_Values.UnpackQuats(values.data());
  std::vector<float> slopeValues(static_cast<size_t>(slopes));
  // An empty slope vector (n = 0) skips unpacking.
  if (slopes) m_Slopes.UnpackFloats(slopeValues.data());

  AnimationCurveQuat::Keys& keys = curve.curve.GetKeys();
  keys.Clear();
  keys.Resize(static_cast<int>(n));
  uint32_t sum = 0;
  // With n = 0, 4n and 8n are both 0, so n > 0 is what decides between the layouts.
  const bool separateOut = slopes == 8ull * n && n > 0;
  for (uint32_t k = 0; k < n; ++k) {
    // Running sums undo the step coding: stored 0, 50, 75 give 0, 50, 125 hundredths, which become
    // 0, 0.5 and 1.25 s.
    sum += times[k];
    auto& key = keys[static_cast<int>(k)];
    key.time = static_cast<float>(static_cast<double>(sum) * 0.01);
    key.value = values[k];
    for (int c = 0; c < 4; ++c) {
      key.inSlope[c] = slopeValues[4 * k + static_cast<uint32_t>(c)];
      // Out-slopes sit after all n in-slope blocks, at 4(n + k) + c. With the short layout a key's
      // out-slope copies its in-slope.
      key.outSlope[c] = separateOut ? slopeValues[4 * (n + k) + static_cast<uint32_t>(c)] : key.inSlope[c];
    }
  }
  curve.curve.SetPreInfinityInternal(m_PreInfinity);
  curve.curve.SetPostInfinityInternal(m_PostInfinity);
  // The keys were rewritten directly, so the curve's evaluation cache is invalidated.
  curve.curve.InvalidateCache();
  curve.path = m_Path;
  return true;
}
