/*
 * Sets up animation tests. It registers the engine classes and builds clips in code by appending
 * curves and events, calling ClipWasModified after each append. For the lifetime of an
 * AnimationTestWorld, it places a time manager, a notification manager and an animation manager in
 * the manager context. Time comes from a file-local fake clock that the time manager reads through
 * SetTimeManagerClock. SetTime moves that clock relative to the time manager's zero time and then
 * updates, so tests get exact times instead of wall time.
 */
#include "Tests/Animation/AnimationTestSupport.h"

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

namespace {

// Fake clock that reports `now`, which starts at 1000 s and is moved only by
// AnimationTestWorld::SetTime; there is one instance, so every world shares it.
class TestClock : public TimeManagerClock {
 public:
  double GetTimeSinceStartup() const override { return now; }
  double now = 1000.0;
};
TestClock gClock;

}  // namespace

// Called by both NewClip and the world's constructor, so either can come first without the test
// registering classes itself.
void EnsureAnimationTestClassesRegistered() { RunTestStartUp(&RegisterEngineClasses); }

// The slopes default to 0 in the declaration, which gives a flat tangent on both sides of the key.
KeyframeTpl<float> FloatKey(float time, float value, float in, float out) {
  KeyframeTpl<float> key(time, value);
  key.inSlope = in;
  key.outSlope = out;
  return key;
}

KeyframeTpl<Vector3f> VectorKey(float time, const Vector3f& value) { return KeyframeTpl<Vector3f>(time, value); }

KeyframeTpl<Quaternionf> RotationKey(float time, const Quaternionf& value) {
  return KeyframeTpl<Quaternionf>(time, value);
}

// The caller owns the returned clip and destroys it with DestroySingleObject; registration runs
// first so CreateInstance knows the AnimationClip class ID.
AnimationClip* NewClip(const char* name) {
  EnsureAnimationTestClassesRegistered();
  AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateInstance(ClassID(AnimationClip)));
  clip->Reset();
  clip->SetName(name);
  clip->PostLoad(4);
  return clip;
}

// Each Add helper copies its keys into a new curve, appends it to the clip's list and then calls
// ClipWasModified, so the clip is told of every change before the next one.
void AddPositionCurve(AnimationClip& clip, const char* path, const std::vector<KeyframeTpl<Vector3f>>& keys) {
  Vector3Curve curve;
  curve.path = path;
  curve.curve.Assign(keys.data(), keys.data() + keys.size());
  clip.GetPositionCurves().push_back(curve);
  clip.ClipWasModified();
}

void AddRotationCurve(AnimationClip& clip, const char* path, const std::vector<KeyframeTpl<Quaternionf>>& keys) {
  QuaternionCurve curve;
  curve.path = path;
  curve.curve.Assign(keys.data(), keys.data() + keys.size());
  clip.GetRotationCurves().push_back(curve);
  clip.ClipWasModified();
}

void AddFloatCurve(AnimationClip& clip, const char* path, int classID, const char* attribute,
                   const std::vector<KeyframeTpl<float>>& keys) {
  FloatCurve curve;
  curve.path = path;
  curve.classID = classID;
  curve.attribute = attribute;
  curve.curve.Assign(keys.data(), keys.data() + keys.size());
  clip.GetFloatCurves().push_back(curve);
  clip.ClipWasModified();
}

// Only the time and function name are set; the event's other fields keep their default-constructed
// values.
void AddEvent(AnimationClip& clip, float time, const char* function) {
  AnimationEvent event;
  event.time = time;
  event.functionName = function;
  clip.GetEvents().push_back(event);
  clip.ClipWasModified();
}

// Both keys get slope 1/(end-start), the slope of the straight line between them, so the Hermite
// curve is linear: start 2 and end 4 give slope 0.5 and value 0.5 at time 3.
void AddRamp(AnimationClip& clip, float start, float end) {
  const float slope = 1.0f / (end - start);
  AddFloatCurve(clip, "", ClassID(Transform), "m_LocalPosition.x",
                {FloatKey(start, 0.0f, slope, slope), FloatKey(end, 1.0f, slope, slope)});
}

// The fake clock is installed before the time manager resets its time, so the zero time is read
// from the fake clock; the very large maximum timestep keeps SetTime's jumps from being clamped.
// Each manager is reset before it goes into its context slot.
AnimationTestWorld::AnimationTestWorld() {
  EnsureAnimationTestClassesRegistered();
  SetTimeManagerClock(&gClock);
  m_Time = static_cast<TimeManager*>(Object::CreateInstance(ClassID(TimeManager)));
  m_Time->Reset();
  m_Time->SetMaximumTimestep(1.0e6f);
  SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
  m_Time->ResetTime();
  m_Time->Update();  // counts the frame only
  m_Notifications = static_cast<NotificationManager*>(Object::CreateInstance(ClassID(NotificationManager)));
  m_Notifications->Reset();
  SetManagerPtrInContext(ManagerContext::kNotificationManager, m_Notifications);
  m_Manager = static_cast<AnimationManager*>(Object::CreateInstance(ClassID(AnimationManager)));
  m_Manager->Reset();
  SetManagerPtrInContext(ManagerContext::kAnimationManager, m_Manager);
}

// Each slot is cleared before its manager is destroyed, so the context never holds a destroyed
// manager; the clock is unhooked last, after the time manager is gone.
AnimationTestWorld::~AnimationTestWorld() {
  SetManagerPtrInContext(ManagerContext::kAnimationManager, nullptr);
  DestroySingleObject(m_Manager);
  SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
  DestroySingleObject(m_Time);
  SetManagerPtrInContext(ManagerContext::kNotificationManager, nullptr);
  DestroySingleObject(m_Notifications);
  SetTimeManagerClock(nullptr);
}

// The argument is an absolute time since the zero time, not a delta: SetTime(0.5) then
// SetTime(0.75) puts the clock at zero time plus 0.75, a quarter second after the previous call.
void AnimationTestWorld::SetTime(double time) {
  // The first advance is the nominal step; the clock drives the rest.
  if (m_Time->GetCurTime() == 0.0) m_Time->Update();
  gClock.now = m_Time->GetZeroTime() + time;
  m_Time->Update();
}
