#pragma once
// Helpers of the animation tests: the class registry, clips made in code,
// the time manager and the animation manager in their slots.
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"

class AnimationManager;
class NotificationManager;
class TimeManager;

void EnsureAnimationTestClassesRegistered();

KeyframeTpl<float> FloatKey(float time, float value, float in = 0.0f, float out = 0.0f);
KeyframeTpl<Vector3f> VectorKey(float time, const Vector3f& value);
KeyframeTpl<Quaternionf> RotationKey(float time, const Quaternionf& value);

// A new clip (destroy with DestroySingleObject); PostLoad has run.
AnimationClip* NewClip(const char* name);
void AddPositionCurve(AnimationClip& clip, const char* path, const std::vector<KeyframeTpl<Vector3f>>& keys);
void AddRotationCurve(AnimationClip& clip, const char* path, const std::vector<KeyframeTpl<Quaternionf>>& keys);
void AddFloatCurve(AnimationClip& clip, const char* path, int classID, const char* attribute,
                   const std::vector<KeyframeTpl<float>>& keys);
void AddEvent(AnimationClip& clip, float time, const char* function);
// A linear float ramp on the root's Transform position x, 0 at start to 1.
void AddRamp(AnimationClip& clip, float start, float end);

// Managers the animation needs, in their slots while the object lives; the
// time is set by hand.
class AnimationTestWorld {
 public:
  AnimationTestWorld();
  ~AnimationTestWorld();
  void SetTime(double time);
  AnimationManager& Manager() { return *m_Manager; }
  TimeManager& Time() { return *m_Time; }

 private:
  AnimationManager* m_Manager;
  TimeManager* m_Time;
  NotificationManager* m_Notifications;
};
