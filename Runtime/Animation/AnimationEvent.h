#pragma once
// AnimationEvent: a named script function that a clip calls at a time of the
// clip, with one optional argument taken from the event's fields.
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Animation;
class AnimationState;

struct AnimationEvent {
  DECLARE_SERIALIZE_RECORD(AnimationEvent)

  float time = 0.0f;
  std::string functionName;
  std::string data;
  PPtr<Object> objectReferenceParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
  int messageOptions = 0;
  // The state calling the event while a handler holds it as a managed
  // AnimationEvent; null otherwise. Not stored.
  AnimationState* stateSender = nullptr;
};

// Calls the event's function on every script behaviour (with a managed
// instance) of the animation's game object, in component order; nothing for
// an inactive game object. Survives handlers that destroy the game object,
// the component or the clip (the walk ends quietly). Returns 1 when called
// on an active game object, else 0.
int FireAnimationEvent(AnimationEvent& event, AnimationState& state, Animation& animation);

template <class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer) {
  transfer.Transfer(time, "time");
  transfer.Transfer(functionName, "functionName");
  transfer.Transfer(data, "data");
  transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
  transfer.Transfer(floatParameter, "floatParameter");
  transfer.Transfer(intParameter, "intParameter");
  transfer.Transfer(messageOptions, "messageOptions");
}
