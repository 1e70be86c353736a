// Sampling: the playing states' clip curves, weighted by layer, written
// straight into the bound targets, then one change notification for the
// animated transform subtrees.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"

namespace {

// Weights at or below this count as zero, both when choosing which states take part and for the
// normalising total.
constexpr float kBlendEpsilon = 0.0001f;

bool TakesPartInBlend(const AnimationState& state, int blendMode) {
  // The same test picks additive states, by passing kAdditive as the mode.
  return state.GetClip() && state.GetEnabled() && state.GetWeight() > kBlendEpsilon &&
         state.GetBlendMode() == blendMode;
}

// Temporary arrays: on the stack below 2000 bytes, on the heap above.
template <class T>
class BlendScratch {
 public:
  // Up to kStack elements live in the inline array; a larger count is heap-allocated and freed by
  // m_Heap.
  explicit BlendScratch(size_t count) : m_Data(m_Stack) {
    if (count > kStack) {
      m_Heap.reset(new T[count]);
      m_Data = m_Heap.get();
    }
  }
  T* data() { return m_Data; }
  T& operator[](size_t i) { return m_Data[i]; }

 private:
  // Elements held inline: 499 for a 4-byte float; a count of exactly kStack still fits on the
  // stack.
  static constexpr size_t kStack = 2000 / sizeof(T) - 1;
  T m_Stack[kStack];
  std::unique_ptr<T[]> m_Heap;
  T* m_Data;
};

// Weights of count states where takesPart[i]: higher layers (earlier in the
// list) take what they need first; the result is normalised.
void CalculateLayerWeights(AnimationState* const* states, int count, const bool* takesPart, float* weights,
                           float* sums, int* groups) {
  // Non-participating states get weight 0 but still update previous. So a new group starts
  // whenever a participating state's layer differs from that of the state just before it.
  if (count == 0) return;
  int g = 0;
  int previous = states[0]->GetLayer();
  sums[0] = 0.0f;
  for (int i = 0; i < count; ++i) {
    if (takesPart[i]) {
      if (states[i]->GetLayer() != previous) {
        ++g;
        sums[g] = 0.0f;
      }
      sums[g] += states[i]->GetWeight();
      groups[i] = g;
      weights[i] = states[i]->GetWeight();
    } else {
      weights[i] = 0.0f;
      groups[i] = 0;
    }
    previous = states[i]->GetLayer();
  }
  // Example: a top state of weight 0.6 and two lower states of 0.5 each. The group scales are 1
  // and 0.4, giving weights 0.6, 0.2 and 0.2, with a total of 1.
  float remaining = 1.0f;
  for (int j = 0; j <= g; ++j) {
    const float sum = sums[j];
    // Each group gets what the earlier groups left over, divided by its own sum when that sum is
    // above 1. remaining then drops by remaining times that sum.
    sums[j] = remaining / std::max(sum, 1.0f);  // the group's scale from here on
    remaining = remaining - remaining * sum;
    // Written as a negated test so that a NaN also becomes 0.
    if (!(remaining > 0.0f)) remaining = 0.0f;
  }
  float total = 0.0f;
  for (int i = 0; i < count; ++i) {
    weights[i] *= sums[groups[i]];
    total += weights[i];
  }
  // If nothing takes part the total is zero, and every weight stays 0.
  const float factor = total > kBlendEpsilon ? 1.0f / total : 0.0f;
  for (int i = 0; i < count; ++i) weights[i] *= factor;
}

void ApplyMaterialValue(Renderer& renderer, int materialIndex, uint32_t kind, int propertyID, float value) {
  // Only indexes that name one of the renderer's materials.
  if (materialIndex < 0 || materialIndex >= renderer.GetMaterialCount()) return;
  Material* material = renderer.GetInstantiatedMaterial(materialIndex, true);
  if (!material) return;
  // The component sits in the top four bits of the packed kind.
  const int component = static_cast<int>(kind >> 28);
  switch (kind & 15) {
    case Animation::kBindMaterialFloat: material->SetFloat(propertyID, value); break;
    case Animation::kBindMaterialColor: material->SetColorIndexed(propertyID, component, value); break;
    case Animation::kBindMaterialTextureRotation: material->SetTextureRotation(propertyID, value); break;
    case Animation::kBindMaterialScaleOffset:
      material->SetTextureScaleOffsetComponent(propertyID, component, value);
      break;
    default: break;
  }
}

// Runs of float and bool rows writing into one component end with one
// PostLoad(0) of it.
class WrittenFields {
 public:
  void Wrote(Object* object) {
    // Repeated writes to the same object are merged: the previous object's PostLoad(0) runs only
    // when a different object is written.
    if (object == m_Last) return;
    if (m_Last) m_Last->PostLoad(0);
    m_Last = object;
  }
  void Finish() {
    // Flushes the final run; each blend loop calls this after its last row.
    if (m_Last) m_Last->PostLoad(0);
    m_Last = nullptr;
  }

 private:
  Object* m_Last = nullptr;
};

// The starting accumulator: its dot product with any quaternion is 0, so the first sample is added
// without a flip.
Quaternionf ZeroQuaternion() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }

}  // namespace

void Animation::ApplyMaterial(const BoundCurve& row, float value) {
  // For material rows, target holds the slot in m_BoundMaterials rather than an address.
  const size_t index = static_cast<size_t>(reinterpret_cast<intptr_t>(row.target));
  // Slots past the end of the list are ignored.
  if (index >= m_BoundMaterials.size()) return;
  const BoundMaterial& bound = m_BoundMaterials[index];
  if (bound.renderer) ApplyMaterialValue(*bound.renderer, bound.materialIndex, row.kind, row.propertyID, value);
}

bool Animation::BuildActiveStates() {
  int n = 0;
  bool changed = false;
  for (AnimationState* state : m_AnimationStates) {
    // Returns false once kMaxActiveStates states are active and any state remains in the list,
    // whether or not it would take part. Sample then blends over all states instead.
    if (n == kMaxActiveStates) return false;
    if (!TakesPartInBlend(*state, AnimationState::kBlendMode)) continue;
    if (m_ActiveStates[n] != state) changed = true;
    m_ActiveStates[n++] = state;
  }
  // Masks are recomputed only when the count or any slot differs from the last call.
  if (n == m_ActiveStateCount && !changed) return true;
  m_ActiveStateCount = n;
  for (size_t r = 0; r < m_BoundCurves.size(); ++r) {
    uint32_t mask = 0;
    for (int k = 0; k < n; ++k) {
      AnimationState::Curve* table = m_ActiveStates[k]->GetCurves();
      // Bit k of the row's mask is set when active state k holds a curve pointer for row r.
      if (table && table[r]) mask |= 1u << k;
    }
    m_BoundCurves[r].stateMask = mask;
  }
  return true;
}

void Animation::BlendBoundCurves() {
  const int n = m_ActiveStateCount;
  float weights[kMaxActiveStates];
  float sums[kMaxActiveStates + 1];
  int groups[kMaxActiveStates];
  bool takesPart[kMaxActiveStates];
  uint32_t lastMask = 0;
  bool computed = false;
  WrittenFields written;
  for (size_t r = 0; r < m_BoundCurves.size(); ++r) {
    BoundCurve& row = m_BoundCurves[r];
    // Weights depend only on which states take part, so consecutive rows with the same mask reuse
    // the last result.
    if (!computed || row.stateMask != lastMask) {
      for (int k = 0; k < n; ++k) takesPart[k] = (row.stateMask >> k) & 1;
      CalculateLayerWeights(m_ActiveStates, n, takesPart, weights, sums, groups);
      lastMask = row.stateMask;
      computed = true;
    }
    // Rows that no active state animates keep their current value.
    if (row.stateMask == 0) continue;
    const uint32_t kind = row.kind & 15;
    if (kind == kBindRotation) {
      Quaternionf& target = *static_cast<Quaternionf*>(row.target);
      target = ZeroQuaternion();
      for (int k = 0; k < n; ++k) {
        if (!((row.stateMask >> k) & 1)) continue;
        AnimationState& state = *m_ActiveStates[k];
        const Quaternionf q =
            static_cast<AnimationCurveQuat*>(state.GetCurves()[r])->EvaluateClamped(state.GetWrappedTime());
        // Each sample is flipped into the hemisphere of the running sum before it is added, so q
        // and -q, which are the same rotation, do not cancel.
        const float sign = Dot(target, q) < 0.0f ? -1.0f : 1.0f;
        target += q * (sign * weights[k]);
      }
      target = NormalizeSafe(target);
    } else if (kind == kBindPosition || kind == kBindScale) {
      Vector3f sum(0.0f, 0.0f, 0.0f);
      for (int k = 0; k < n; ++k) {
        if (!((row.stateMask >> k) & 1)) continue;
        AnimationState& state = *m_ActiveStates[k];
        sum += static_cast<AnimationCurveVec3*>(state.GetCurves()[r])->EvaluateClamped(state.GetWrappedTime()) *
               weights[k];
      }
      *static_cast<Vector3f*>(row.target) = sum;
      // The scale write skipped the setter, so the transform is told to recalculate its type.
      if (kind == kBindScale) static_cast<Transform*>(row.targetObject)->RecalculateTransformType();
    } else {
      float sum = 0.0f;
      for (int k = 0; k < n; ++k) {
        if (!((row.stateMask >> k) & 1)) continue;
        AnimationState& state = *m_ActiveStates[k];
        sum += static_cast<AnimationCurve*>(state.GetCurves()[r])->EvaluateClamped(state.GetWrappedTime()) * weights[k];
      }
      if (kind == kBindFloat) {
        *static_cast<float*>(row.target) = sum;
        written.Wrote(row.targetObject);
      } else if (kind == kBindBool) {
        *static_cast<uint8_t*>(row.target) = (sum > 0.001f || sum < -0.001f) ? 1 : 0;
        written.Wrote(row.targetObject);
      } else {
        // Every remaining kind is a material kind, applied through the row's bound material slot.
        ApplyMaterial(row, sum);
      }
    }
  }
  written.Finish();
}

void Animation::BlendBoundCurvesAllStates() {
  // The fallback when the states overflow the active slots: weights are recomputed for every row
  // over the whole state list.
  const size_t count = m_AnimationStates.size();
  BlendScratch<float> weights(count);
  // sums needs one more entry than there are states, matching the fixed arrays in
  // BlendBoundCurves.
  BlendScratch<float> sums(count + 1);
  BlendScratch<int> groups(count);
  BlendScratch<bool> takesPart(count);
  BlendScratch<bool> blends(count);
  for (size_t i = 0; i < count; ++i) blends[i] = TakesPartInBlend(*m_AnimationStates[i], AnimationState::kBlendMode);
  WrittenFields written;
  AnimationState* const* states = m_AnimationStates.data();
  for (size_t r = 0; r < m_BoundCurves.size(); ++r) {
    BoundCurve& row = m_BoundCurves[r];
    for (size_t i = 0; i < count; ++i) {
      AnimationState::Curve* table = states[i]->GetCurves();
      // A state takes part in a row only if it blends and holds a curve for that row.
      takesPart[i] = blends[i] && table && table[r];
    }
    CalculateLayerWeights(states, static_cast<int>(count), takesPart.data(), weights.data(), sums.data(),
                          groups.data());
    const uint32_t kind = row.kind & 15;
    bool contributed = false;
    Quaternionf rotation = ZeroQuaternion();
    Vector3f vector(0.0f, 0.0f, 0.0f);
    float value = 0.0f;
    for (size_t i = 0; i < count; ++i) {
      // States whose normalised weight fell to epsilon or below are skipped; a row left with no
      // contributor keeps its value.
      if (!takesPart[i] || !(weights[i] > kBlendEpsilon)) continue;
      contributed = true;
      AnimationState& state = *states[i];
      void* curve = state.GetCurves()[r];
      if (kind == kBindRotation) {
        const Quaternionf q = static_cast<AnimationCurveQuat*>(curve)->EvaluateClamped(state.GetWrappedTime());
        const float sign = Dot(rotation, q) < 0.0f ? -1.0f : 1.0f;
        rotation += q * (sign * weights[i]);
      } else if (kind == kBindPosition || kind == kBindScale) {
        vector += static_cast<AnimationCurveVec3*>(curve)->EvaluateClamped(state.GetWrappedTime()) * weights[i];
      } else {
        value += static_cast<AnimationCurve*>(curve)->EvaluateClamped(state.GetWrappedTime()) * weights[i];
      }
    }
    if (!contributed) continue;
    if (kind == kBindRotation) {
      *static_cast<Quaternionf*>(row.target) = NormalizeSafe(rotation);
    } else if (kind == kBindPosition || kind == kBindScale) {
      *static_cast<Vector3f*>(row.target) = vector;
      if (kind == kBindScale) static_cast<Transform*>(row.targetObject)->RecalculateTransformType();
    } else if (kind == kBindFloat) {
      *static_cast<float*>(row.target) = value;
      written.Wrote(row.targetObject);
    } else if (kind == kBindBool) {
      *static_cast<uint8_t*>(row.target) = (value > 0.001f || value < -0.001f) ? 1 : 0;
      written.Wrote(row.targetObject);
    } else {
      ApplyMaterial(row, value);
    }
  }
  written.Finish();
}

void Animation::BlendAdditive() {
  std::vector<AnimationState*> additive;
  for (AnimationState* state : m_AnimationStates)
    if (TakesPartInBlend(*state, AnimationState::kAdditive)) additive.push_back(state);
  // Additive states run after the normal blend and adjust the values it wrote.
  if (additive.empty()) return;
  for (size_t r = 0; r < m_BoundCurves.size(); ++r) {
    BoundCurve& row = m_BoundCurves[r];
    const uint32_t kind = row.kind & 15;
    // Only transform rows take additive curves; float, bool and material rows are skipped.
    if (kind != kBindRotation && kind != kBindPosition && kind != kBindScale) continue;
    bool contributed = false;
    if (kind == kBindRotation) {
      Quaternionf acc = *static_cast<Quaternionf*>(row.target);
      for (AnimationState* state : additive) {
        AnimationState::Curve* table = state->GetCurves();
        if (!table || !table[r]) continue;
        const AnimationCurveQuat& curve = *static_cast<AnimationCurveQuat*>(table[r]);
        // The weight is clamped to 0..1.
        const float a = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
        const Quaternionf q0 = curve.GetKey(0).value;
        const Quaternionf s = curve.EvaluateClamped(state->GetWrappedTime());
        // The rotation from the curve's first key to the current sample is flipped toward
        // identity, and then blended from identity by the weight. The result is multiplied onto
        // the current rotation.
        Quaternionf d = Conjugate(q0) * s;
        const Quaternionf identity = Quaternionf::identity();
        if (Dot(identity, d) < 0.0f) d = -d;
        const Quaternionf p = NormalizeSafe(identity * (1.0f - a) + d * a);
        acc = acc * p;
        contributed = true;
      }
      if (contributed) *static_cast<Quaternionf*>(row.target) = NormalizeSafe(acc);
    } else {
      Vector3f acc = *static_cast<Vector3f*>(row.target);
      for (AnimationState* state : additive) {
        AnimationState::Curve* table = state->GetCurves();
        if (!table || !table[r]) continue;
        const AnimationCurveVec3& curve = *static_cast<AnimationCurveVec3*>(table[r]);
        const float a = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
        // Example: a first key of (1,0,0), a sample of (3,0,0) and a weight of 0.5 add (1,0,0).
        acc += (curve.EvaluateClamped(state->GetWrappedTime()) - curve.GetKey(0).value) * a;
        contributed = true;
      }
      if (contributed) {
        *static_cast<Vector3f*>(row.target) = acc;
        if (kind == kBindScale) static_cast<Transform*>(row.targetObject)->RecalculateTransformType();
      }
    }
  }
}

void Animation::SendTransformChanged() {
  // Bit 16 is added when m_AnimatePhysics is set. The rest of the mask comes from the transform
  // rows bound in RebuildBoundCurves.
  const int mask = m_TransformChangeMask | (m_AnimatePhysics ? 16 : 0);
  for (Transform* transform : m_AffectedTransforms) transform->SendTransformChanged(mask);
}

void Animation::Sample() {
  // The order is rebuild rows, re-sort states, blend, apply additive, then notify. Sorting resets
  // the active count so that state masks follow the new order.
  if (m_DirtyMask & AnimationState::kDirtyBindCurves) RebuildBoundCurves();
  if (m_DirtyMask & AnimationState::kDirtySort) {
    SortStates();
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~AnimationState::kDirtySort;
  }
  // With no rows, nothing is written and nothing is notified.
  if (m_BoundCurves.empty()) return;
  // With zero active states the normal blend is skipped, but additive states are still applied.
  if (!BuildActiveStates())
    BlendBoundCurvesAllStates();
  else if (m_ActiveStateCount != 0)
    BlendBoundCurves();
  BlendAdditive();
  SendTransformChanged();
}

void SampleAnimation(Korvo::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode) {
  // One clip at one wrapped time, with no states or weights; each curve is bound afresh on every
  // call.
  const float t = WrapStateTime(time, clip.GetRange(), wrapMode);
  Transform* root = gameObject.QueryComponent<Transform>();
  if (!root) return;
  AnimationBinder& binder = GetAnimationBinder();
  AnimationBinder::Target target;
  for (QuaternionCurve& c : clip.GetRotationCurves()) {
    if (c.curve.GetKeyCount() < 2) continue;
    // The hash is passed as 0, because BindCurve only uses the path, class, attribute and script.
    if (!binder.BindCurve(CurveID(c.path.c_str(), 4, "m_LocalRotation", nullptr, 0), *root, target)) continue;
    *static_cast<Quaternionf*>(target.target) = NormalizeSafe(c.curve.EvaluateClamped(t));
    // PostLoad(0) follows every single write here, rather than once per run of writes to the same
    // object.
    target.targetObject->PostLoad(0);
  }
  // Group 0 handles position curves and group 1 scale curves.
  for (int group = 0; group < 2; ++group) {
    const char* attribute = group == 0 ? "m_LocalPosition" : "m_LocalScale";
    for (Vector3Curve& c : group == 0 ? clip.GetPositionCurves() : clip.GetScaleCurves()) {
      if (c.curve.GetKeyCount() < 2) continue;
      if (!binder.BindCurve(CurveID(c.path.c_str(), 4, attribute, nullptr, 0), *root, target)) continue;
      *static_cast<Vector3f*>(target.target) = c.curve.EvaluateClamped(t);
      target.targetObject->PostLoad(0);
    }
  }
  for (FloatCurve& c : clip.GetFloatCurves()) {
    if (c.curve.GetKeyCount() < 2) continue;
    if (!binder.BindCurve(CurveID(c.path.c_str(), c.classID, c.attribute.c_str(), c.script.Deref(), 0), *root, target))
      continue;
    const float value = c.curve.EvaluateClamped(t);
    const uint32_t kind = target.kind & 15;
    if (kind == Animation::kBindFloat) {
      *static_cast<float*>(target.target) = value;
      target.targetObject->PostLoad(0);
    } else if (kind == Animation::kBindBool) {
      *static_cast<uint8_t*>(target.target) = (value > 0.001f || value < -0.001f) ? 1 : 0;
      target.targetObject->PostLoad(0);
    } else if (kind >= Animation::kBindMaterialFloat) {
      ApplyMaterialValue(*static_cast<Renderer*>(target.targetObject),
                         static_cast<int>(reinterpret_cast<intptr_t>(target.target)), target.kind, target.propertyID,
                         value);
    }
  }
}
