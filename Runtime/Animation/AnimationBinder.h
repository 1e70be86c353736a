#pragma once
// Binding: turns a clip curve's names (transform path, class id, attribute,
// script) into a direct target once, so that sampling works on addresses,
// kinds and bit masks only. The binder keeps one type tree per engine class
// (script components are described anew each time: their fields differ per
// script). Main thread; the cache is process-wide and not locked.
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Serialize/TypeTree.h"

class AnimationClip;
class MonoScript;
class Object;
namespace Korvo {
class Component;
class GameObject;
}

struct CurveID {
  const char* path = "";
  int classID = 0;
  const char* attribute = "";
  Object* script = nullptr;
  uint32_t hash = 0;
  CurveID() = default;
  CurveID(const char* inPath, int inClassID, const char* inAttribute, Object* inScript, uint32_t inHash);
  bool operator==(const CurveID& other) const;
};

uint32_t CurveIDHash(const char* text);
uint32_t CurveIDHash(const char* path, const char* attribute, int classID);

class AnimationBinder {
 public:
  struct Target {
    void* target = nullptr;  // address, or the material index for material kinds
    uint32_t kind = 0;
    Object* targetObject = nullptr;
    int32_t propertyID = -1;
  };

  // The curve's target below root; false when the path, the component or
  // the attribute does not resolve.
  bool BindCurve(const CurveID& id, Transform& root, Target& out);
  bool CalculateTargetPtr(int classID, Korvo::Component& component, const char* attribute, Target& out);
  void ClearCache() { m_TypeTrees.clear(); }

 private:
  std::map<int, TypeTree> m_TypeTrees;
};

// Created on first use, destroyed at exit.
AnimationBinder& GetAnimationBinder();

// Samples the clip at time (wrapped by wrapMode within the clip's range)
// straight onto the game object's hierarchy: no states, no blending.
void SampleAnimation(Korvo::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
