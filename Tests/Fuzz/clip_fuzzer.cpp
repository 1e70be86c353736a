// libFuzzer target: the fuzz input is opened as a serialized file and every
// animation clip in its table is read (compressed rotation curves are
// expanded while reading), then what was read is used: its range, every
// curve evaluated across and beyond its keys, the clip sampled onto a small
// hierarchy, and written back compressed and read again. A record whose
// counts, widths or bytes do not fit together must be refused on reading,
// so that none of this reads outside its arrays. Any crash, sanitizer report
// or leak fails.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzInputBlocks.h"

namespace {

void DiscardConsole(const char*) {}

void EnsureStarted() {
  static const bool started = [] {
    SetConsoleSink(&DiscardConsole);
    InitializeEngineClasses();
    return true;
  }();
  (void)started;
}

template <class Curve>
void EvaluateAcross(Curve& curve) {
  if (curve.GetKeyCount() == 0) return;
  const float start = curve.GetKey(0).time;
  const float end = curve.GetKey(curve.GetKeyCount() - 1).time;
  for (int i = -2; i <= 12; ++i) {
    const float t = start + (end - start) * static_cast<float>(i) / 10.0f;
    curve.Evaluate(t);
    curve.EvaluateClamped(t);
  }
}

void Exercise(AnimationClip& clip) {
  clip.GetRange();
  for (QuaternionCurve& c : clip.GetRotationCurves()) EvaluateAcross(c.curve);
  for (Vector3Curve& c : clip.GetPositionCurves()) EvaluateAcross(c.curve);
  for (Vector3Curve& c : clip.GetScaleCurves()) EvaluateAcross(c.curve);
  for (FloatCurve& c : clip.GetFloatCurves()) EvaluateAcross(c.curve);
  Korvo::GameObject* root = CreateGameObjectWithComponents("root", "Transform", nullptr);
  Korvo::GameObject* child = CreateGameObjectWithComponents("child", "Transform", nullptr);
  child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
  SampleAnimation(*root, clip, 0.5f, 2);
  DestroyGameObjectHierarchy(*root);
  // Written compressed and read back.
  clip.SetCompressed(true);
  std::vector<uint8_t> bytes;
  WriteObjectToVector(clip, &bytes);
  AnimationClip* copy = static_cast<AnimationClip*>(Object::CreateInstance(ClassID(AnimationClip)));
  copy->Reset();
  ReadObjectFromVector(copy, bytes);
  for (QuaternionCurve& c : copy->GetRotationCurves()) EvaluateAcross(c.curve);
  DestroySingleObject(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureStarted();
  FuzzInputBlocks blocks(data, size);
  SerializedFile file;
  if (!file.InitializeFromMemory("fuzz", blocks.data(), size, 0, 0)) return 0;
  for (const ObjectEntry& entry : file.GetObjects()) {
    if (entry.classID != ClassID(AnimationClip)) continue;
    Object* object = nullptr;
    file.ReadObject(entry.pathID, 0, kCreateObjectDefault, false, nullptr, object);
    if (object && object->GetClassID() == ClassID(AnimationClip)) Exercise(*static_cast<AnimationClip*>(object));
    DestroySingleObject(object);
  }
  return 0;
}
