#pragma once
// Installed by: Runtime/Mono/AnimationScripting.cpp (InstallAnimationScripting, from InstallScriptingHost).
// What animation asks of the scripting host: calling an event's function on
// a script behaviour, binding a float or bool field inside a script's managed
// instance, and letting go of a state's managed wrapper. Until the host is
// installed no script is called, no script field binds and states have no
// wrappers. Main thread.
#include <cstdint>
#include <string>

struct AnimationEvent;
class AnimationState;
namespace Korvo {
class Component;
}

class AnimationScriptHost {
 public:
  virtual ~AnimationScriptHost() = default;
  // Calls the event's function on the behaviour when its script class has
  // one with a supported signature (reported otherwise); the firing state is
  // handed to a handler that takes the event object.
  virtual void CallEventFunction(Korvo::Component& behaviour, AnimationEvent& event, AnimationState& state) {
    (void)behaviour;
    (void)event;
    (void)state;
  }
  // The address of the float (kind 1) or bool (kind 5) field at the
  // "."-separated attribute inside the behaviour's managed instance (which
  // the host keeps pinned); false when there is no instance or no such field
  // inside it.
  virtual bool BindScriptField(Korvo::Component& behaviour, const std::string& attribute, void*& target, int& kind) {
    (void)behaviour;
    (void)attribute;
    (void)target;
    (void)kind;
    return false;
  }
  // Clears the native pointer of the state's live managed wrapper and frees
  // its handle.
  virtual void ReleaseStateWrapper(uint32_t handle) { (void)handle; }
};

// The installed host (never null: the neutral host when none is installed).
AnimationScriptHost& GetAnimationScriptHost();
// Installs the host (not owned); null restores the neutral one.
void SetAnimationScriptHost(AnimationScriptHost* host);
