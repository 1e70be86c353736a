#pragma once
// AnimationClip: the named asset of one piece of animation: rotation,
// position and scale curves of transforms found by path, float curves of
// component properties, and events. Rotation curves may be stored compressed;
// a loaded clip always holds them expanded. The states playing the clip are
// linked into its users list and hear of every reload and of its
// destruction through the clip-changed hook.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/ClassIDPPtr.h"

class AnimationState;
struct CompressedAnimationCurve;

struct QuaternionCurve {
  DECLARE_SERIALIZE_RECORD(QuaternionCurve)
  std::string path;
  AnimationCurveQuat curve;
  int hash = 0;  // binding hash, 0 until computed
};

struct Vector3Curve {
  DECLARE_SERIALIZE_RECORD(Vector3Curve)
  std::string path;
  AnimationCurveVec3 curve;
  int hash = 0;
};

struct FloatCurve {
  DECLARE_SERIALIZE_RECORD(FloatCurve)
  typedef ClassIDPPtr<ClassID(MonoScript)> ScriptReference;
  std::string path;
  std::string attribute;
  int classID = 0;
  ScriptReference script;
  AnimationCurve curve;
  int hash = 0;
};

class AnimationClip : public NamedObject {
  REGISTER_DERIVED_CLASS(AnimationClip, NamedObject)
  DECLARE_OBJECT_SERIALIZE(AnimationClip)

 public:
  typedef std::vector<QuaternionCurve> QuaternionCurves;
  typedef std::vector<Vector3Curve> Vector3Curves;
  typedef std::vector<FloatCurve> FloatCurves;
  typedef std::vector<AnimationEvent> Events;
  typedef List<AnimationState> UsersList;
  // Called with the clip after every load, and with null (the clip is being
  // destroyed) before its data goes.
  typedef void (*ClipChangedHook)(AnimationClip* clip, UsersList& users);

  AnimationClip(BaseAllocator* allocator, ObjectCreationMode mode);
  ~AnimationClip() override;
  static void InitializeClass() {}
  static void CleanupClass() {}
  static void SetClipChangedHook(ClipChangedHook hook);

  void PostLoad(int mode) override;

  // The span of the keys and events; (0, 1) for an empty clip. Cached until
  // the next load.
  std::pair<float, float> GetRange();

  QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
  Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
  Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
  FloatCurves& GetFloatCurves() { return m_FloatCurves; }
  Events& GetEvents() { return m_Events; }
  const Events& GetEvents() const { return m_Events; }
  UsersList& GetUsers() { return m_Users; }
  float GetSampleRate() const { return m_SampleRate; }
  void SetSampleRate(float rate) { m_SampleRate = rate; }
  int GetWrapMode() const { return m_WrapMode; }
  void SetWrapMode(int mode) { m_WrapMode = mode; }
  bool GetCompressed() const { return m_Compressed; }
  void SetCompressed(bool compressed) { m_Compressed = compressed; }
  const AABB& GetBounds() const { return m_Bounds; }
  void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
  // The cached range is made invalid (tests and tools changing curves).
  void ClipWasModified();

 private:
  void CompressForWriting(std::vector<CompressedAnimationCurve>& out, bool& compressed);
  void ExpandAfterReading(const std::vector<CompressedAnimationCurve>& in);

  UsersList m_Users;
  float m_SampleRate = 60.0f;
  bool m_Compressed = false;
  int m_WrapMode = 0;
  QuaternionCurves m_RotationCurves;
  Vector3Curves m_PositionCurves;
  Vector3Curves m_ScaleCurves;
  FloatCurves m_FloatCurves;
  Events m_Events;
  std::pair<float, float> m_CachedRange{0.0f, 0.0f};
  AABB m_Bounds;
};

template <class TransferFunction>
void QuaternionCurve::Transfer(TransferFunction& transfer) {
  transfer.Transfer(curve, "curve");
  transfer.Transfer(path, "path");
}

template <class TransferFunction>
void Vector3Curve::Transfer(TransferFunction& transfer) {
  transfer.Transfer(curve, "curve");
  transfer.Transfer(path, "path");
}

template <class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer) {
  transfer.Transfer(curve, "curve");
  transfer.Transfer(attribute, "attribute");
  transfer.Transfer(path, "path");
  transfer.Transfer(classID, "classID");
  transfer.Transfer(script, "script");
}
