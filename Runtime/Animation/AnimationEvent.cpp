/*
 * Dispatches one clip event to the script behaviours of an animation's game object through the
 * installed script host, one component at a time, and after each call checks that the objects it
 * still uses exist.
 */
#include "Runtime/Animation/AnimationEvent.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationScriptHost.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"

int FireAnimationEvent(AnimationEvent& event, AnimationState& state, Animation& animation) {
  Korvo::GameObject* gameObject = animation.GetGameObjectPtr();
  if (!gameObject || !gameObject->IsActive()) return 0;
  // These IDs are captured up front so StillExists can test the objects after handlers that may
  // destroy them.
  const int gameObjectID = gameObject->GetInstanceID();
  const int animationID = animation.GetInstanceID();
  AnimationClip* clip = state.GetClip();
  const int clipID = clip ? clip->GetInstanceID() : 0;
  AnimationScriptHost& host = GetAnimationScriptHost();
  for (int i = 0; i < gameObject->GetComponentCount(); ++i) {
    if (gameObject->GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour)) continue;
    Korvo::Component* behaviour = gameObject->GetComponentAtIndex(i);
    if (!behaviour) continue;
    host.CallEventFunction(*behaviour, event, state);
    // The handler may have destroyed the game object, the component (and
    // with it the state) or the clip that holds the event.
    if (!StillExists(gameObjectID, gameObject) || !StillExists(animationID, &animation)) return 1;
    if (!clip || !StillExists(clipID, clip) || state.GetClip() != clip) return 1;
    // Cleared after each call so the event does not keep pointing at the state between handlers.
    event.stateSender = nullptr;
  }
  return 1;
}
