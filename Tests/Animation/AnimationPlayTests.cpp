// States and play requests on a real Animation component: advancing in each
// wrap mode with the events passed, fades and stops, queued clones, and
// event handlers that change or destroy what is playing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationScriptHost.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Records the events called on script components; a handler per function
// name may act (rewind, destroy) while the walk runs.
class RecordingScriptHost : public AnimationScriptHost {
 public:
  // Records "name@time" with the wrapped time cut to four characters (0.500000 becomes "0.50"),
  // and the bare name. It then runs the handler registered for that name, if any, while the event
  // walk is still in progress.
  void CallEventFunction(Korvo::Component&, AnimationEvent& event, AnimationState& state) override {
    calls.push_back(event.functionName + "@" + std::to_string(state.GetWrappedTime()).substr(0, 4));
    names.push_back(event.functionName);
    auto handler = handlers.find(event.functionName);
    if (handler != handlers.end()) handler->second(state);
  }
  std::vector<std::string> calls;
  std::vector<std::string> names;
  // Keyed by event function name; tests fill this map before an update and clear it afterwards, so
  // later updates fire events without side effects.
  std::map<std::string, std::function<void(AnimationState&)>> handlers;
};

// SetUp installs the recording host for event calls. TearDown destroys only the objects and clips
// that still exist, then removes the host before resetting the world.
class AnimationPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.reset(new AnimationTestWorld);
    SetAnimationScriptHost(&host);
  }
  void TearDown() override {
    // The instance ID is recorded at creation because a handler may already have destroyed the
    // object, leaving the pointer dangling.
    for (Korvo::GameObject* gameObject : gameObjects)
      if (StillExists(gameObjectIDs[gameObject], gameObject)) DestroyGameObjectHierarchy(*gameObject);
    for (AnimationClip* clip : clips)
      if (StillExists(clipIDs[clip], clip)) DestroySingleObject(clip);
    SetAnimationScriptHost(nullptr);
    world.reset();
  }
  // The tests expect x to rise from 0 to 1 across [start, end]; for example, x is 0.25 at 0.5 s of
  // a 0..2 clip. The clip is registered for TearDown.
  AnimationClip* Clip(const char* name, int wrapMode, float start = 0.0f, float end = 1.0f) {
    AnimationClip* clip = NewClip(name);
    AddRamp(*clip, start, end);
    clip->SetWrapMode(wrapMode);
    clip->ClipWasModified();
    clips.push_back(clip);
    clipIDs[clip] = clip->GetInstanceID();
    return clip;
  }
  // An animated object with a script component (which receives events).
  Animation* Animated(std::vector<AnimationClip*> list, bool scripted = true) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("animated", "Transform", "Animation", nullptr);
    if (scripted) CreateAndAddComponent(*gameObject, ClassID(MonoBehaviour));
    gameObjects.push_back(gameObject);
    gameObjectIDs[gameObject] = gameObject->GetInstanceID();
    Animation* animation = gameObject->QueryComponent<Animation>();
    Animation::Clips references;
    for (AnimationClip* clip : list) references.push_back(PPtr<AnimationClip>(clip));
    animation->SetClips(references);
    if (!list.empty()) animation->SetClip(PPtr<AnimationClip>(list[0]));
    return animation;
  }
  // Reads the local x position, which is the value the ramp clips animate.
  static float X(Animation& animation) {
    return animation.GetGameObject().QueryComponent<Transform>()->GetLocalPosition().x;
  }
  std::unique_ptr<AnimationTestWorld> world;
  RecordingScriptHost host;
  std::vector<Korvo::GameObject*> gameObjects;
  std::map<Korvo::GameObject*, int> gameObjectIDs;
  std::vector<AnimationClip*> clips;
  std::map<AnimationClip*, int> clipIDs;
};

// The first pass over 0..2 fires A, B and C. The wrapped part from 0 to 0.5 then fires A again.
TEST_F(AnimationPlayTest, ALoopAdvancedPastItsEndFiresTheWholeRangeThenTheWrappedPart) {
  AnimationClip* clip = Clip("loop", kWrapLoop, 0.0f, 2.0f);
  AddEvent(*clip, 0.25f, "A");
  AddEvent(*clip, 1.0f, "B");
  AddEvent(*clip, 1.75f, "C");
  Animation* animation = Animated({clip});
  animation->Play("loop", 0);
  animation->UpdateAnimation(2.5);
  AnimationState* state = animation->GetState("loop");
  EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.5f);
  EXPECT_EQ(host.names, (std::vector<std::string>{"A", "B", "C", "A"}));
  EXPECT_FLOAT_EQ(X(*animation), 0.25f);
}

// Passing the end at 1.1 disables the state and resets its time to 0. The saved wrapped time of
// 1.0 keeps the end pose on the object.
TEST_F(AnimationPlayTest, AOnceStateStopsInTheAdvancePastItsEndAndLeavesItsFinalPose) {
  Animation* animation = Animated({Clip("once", kWrapOnce)});
  animation->Play("once", 0);
  animation->UpdateAnimation(0.9);
  EXPECT_NEAR(X(*animation), 0.9f, 1e-5f);
  AnimationState* state = animation->GetState("once");
  animation->UpdateAnimation(1.1);
  EXPECT_FALSE(state->GetEnabled());
  EXPECT_EQ(state->GetTime(), 0.0);
  EXPECT_FLOAT_EQ(state->GetSavedWrappedTime(), 1.0f);
  EXPECT_FLOAT_EQ(X(*animation), 1.0f);  // the end's pose, not time 0's
}

TEST_F(AnimationPlayTest, PingPongTurnsAtTheEndFiringAnEventThereOnce) {
  AnimationClip* clip = Clip("pingpong", kWrapPingPong);
  AddEvent(*clip, 0.85f, "Before");
  AddEvent(*clip, 1.0f, "End");
  Animation* animation = Animated({clip});
  animation->Play("pingpong", 0);
  AnimationState* state = animation->GetState("pingpong");
  state->SetTime(0.9);
  // Moving forward from 0.9 to 1.0 fires End once. Turning back from 1.0 to 0.8 passes 0.85 and
  // fires Before, which the start at 0.9 had skipped on the way up.
  animation->UpdateAnimation(0.3);
  EXPECT_EQ(host.names, (std::vector<std::string>{"End", "Before"}));
  EXPECT_NEAR(state->GetWrappedTime(), 0.8f, 1e-5f);
}

// Rewinding inside the handler ends the walk, so Later at 0.5 never fires even though the update
// reached 0.75.
TEST_F(AnimationPlayTest, AHandlerThatRewindsStopsTheWalk) {
  AnimationClip* clip = Clip("rewind", kWrapOnce);
  AddEvent(*clip, 0.25f, "Rewind");
  AddEvent(*clip, 0.5f, "Later");
  Animation* animation = Animated({clip});
  host.handlers["Rewind"] = [animation](AnimationState&) { animation->Rewind(); };
  animation->Play("rewind", 0);
  animation->UpdateAnimation(0.75);
  EXPECT_EQ(host.names, (std::vector<std::string>{"Rewind"}));
  EXPECT_EQ(animation->GetState("rewind")->GetWrappedTime(), 0.0f);
}

// A handler that sets the time to what it is and reverses (or halts) the
// speed puts the state on its event: the rest of the update is dropped, and
// the event does not fire again as the state walks back (a halted state
// fires it again when it moves on).
TEST_F(AnimationPlayTest, AHandlerThatReversesTheSpeedTurnsTheWalkAtItsEvent) {
  struct Case {
    const char* name;
    float newSpeed;
    int wrapMode;
    float end;
    double startTime;  // set before the first update
    double firstUpdate;
    double turnTime;  // the state's time right after the turn
    double secondUpdate;  // elapsed, with the speed the handler left (halted: 1)
    std::vector<std::string> names;
    float finalWrappedTime;
  };
  // UpdateAnimation receives the time since play began, so the second call is given firstUpdate +
  // secondUpdate. For "reversed": the walk from 0 to 0.6 fires A, then B, which turns the state at
  // 0.5. The walk back from 0.5 to 0.1 passes A again. For "halted": after resuming, the walk from
  // 0.5 to 0.9 fires B again and then C.
  const Case cases[] = {
      {"reversed", -1.0f, kWrapLoop, 2.0f, 0.0, 0.6, 0.5, 0.4, {"A", "B", "A"}, 0.1f},
      {"halted", 0.0f, kWrapLoop, 2.0f, 0.0, 0.6, 0.5, 0.4, {"A", "B", "B", "C"}, 0.9f},
      // Past the loop's end: the turn at 0.05 lies 0.35 s into the update.
      {"reversed after a wrap", -1.0f, kWrapLoop, 1.0f, 0.7, 0.4, 1.05, 0.35, {"C", "A", "C"}, 0.7f},
      {"reversed in ping-pong", -1.0f, kWrapPingPong, 1.0f, 0.6, 0.3, 0.75, 0.3, {"C", "B"}, 0.45f},
  };
  for (const Case& test : cases) {
    world->SetTime(0.0);
    host.names.clear();
    AnimationClip* clip = Clip("turn", test.wrapMode, 0.0f, test.end);
    // With an end of 1.0 the events sit at 0.05 and 0.55, so a turn can follow a loop wrap. The
    // ping-pong case instead turns at C, 0.75, because its walk from 0.6 to 0.9 reaches no wrap.
    const bool wraps = test.end == 1.0f;
    AddEvent(*clip, wraps ? 0.05f : 0.25f, "A");
    AddEvent(*clip, wraps ? 0.55f : 0.5f, "B");
    AddEvent(*clip, 0.75f, "C");
    Animation* animation = Animated({clip});
    animation->Play("turn", 0);
    AnimationState* state = animation->GetState("turn");
    state->SetTime(test.startTime);
    const std::string turner = test.wrapMode == kWrapPingPong ? "C" : (wraps ? "A" : "B");
    const float newSpeed = test.newSpeed;
    host.handlers[turner] = [newSpeed](AnimationState& s) {
      s.SetSpeed(newSpeed);
      // Per these cases, setting the time to its own value is what drops the rest of the update:
      // turnTime equals the event's time, not the update's end.
      s.SetTime(s.GetTime());
    };
    animation->UpdateAnimation(test.firstUpdate);
    EXPECT_NEAR(state->GetTime(), test.turnTime, 1e-5) << test.name;
    host.handlers.clear();
    if (test.newSpeed == 0.0f) {
      animation->UpdateAnimation(test.firstUpdate + 0.1);  // halted: nothing walks
      state->SetSpeed(1.0f);
      animation->UpdateAnimation(test.firstUpdate + 0.1 + test.secondUpdate);
    } else {
      animation->UpdateAnimation(test.firstUpdate + test.secondUpdate);
    }
    EXPECT_EQ(host.names, test.names) << test.name;
    EXPECT_NEAR(state->GetWrappedTime(), test.finalWrappedTime, 1e-5f) << test.name;
    // Destroying here leaves one animated object per case; TearDown checks StillExists before
    // destroying anything again.
    DestroyGameObjectHierarchy(animation->GetGameObject());
  }
}

TEST_F(AnimationPlayTest, HandlersMayDestroyTheGameObjectTheComponentOrTheClip) {
  struct Case {
    const char* name;
    void (*destroy)(Animation&, AnimationClip&);
  };
  const Case cases[] = {
      {"game object", [](Animation& a, AnimationClip&) { DestroyGameObjectHierarchy(a.GetGameObject()); }},
      {"component", [](Animation& a, AnimationClip&) { DestroyObjectImmediate(&a); }},
      {"clip", [](Animation&, AnimationClip& c) { DestroySingleObject(&c); }},
  };
  // Each case starts 10 s further on, so world time never runs backwards between cases.
  double base = 0.0;
  for (const Case& test : cases) {
    base += 10.0;
    world->SetTime(base);
    host.names.clear();
    AnimationClip* clip = Clip("doomed", kWrapLoop);
    AddEvent(*clip, 0.25f, "Destroy");
    AddEvent(*clip, 0.5f, "After");
    Animation* doomed = Animated({clip});
    Animation* other = Animated({Clip("other", kWrapLoop)});
    host.handlers["Destroy"] = [doomed, clip, &test](AnimationState&) { test.destroy(*doomed, *clip); };
    doomed->Play("doomed", 0);
    other->Play("other", 0);
    world->SetTime(base + 0.75);
    // The manager's pass calls the handler at 0.25, which destroys the object, component or clip.
    // After must not fire, and the other component must still be animated.
    world->Manager().Update();
    EXPECT_EQ(host.names, (std::vector<std::string>{"Destroy"})) << test.name;
    // The pass went on to the next component.
    EXPECT_GT(X(*other), 0.5f) << test.name;
    host.handlers.clear();
    world->SetTime(base + 1.0);
    // A second pass after the destruction, now without handlers.
    world->Manager().Update();
  }
}

TEST_F(AnimationPlayTest, PlayKeepsThePlayingTimeAndStopsTheLayer) {
  Animation* animation = Animated({Clip("a", kWrapLoop), Clip("b", kWrapLoop)});
  animation->Play("a", 0);
  animation->UpdateAnimation(0.5);
  world->SetTime(0.5);  // enabling stamps the current time
  animation->Play("b", 0);
  // At 0.6 the new state b has run 0.1 s, and a, on the same layer, is stopped with weight 0.
  animation->UpdateAnimation(0.6);
  EXPECT_EQ(animation->GetState("a")->GetWeight(), 0.0f);
  EXPECT_FALSE(animation->GetState("a")->GetEnabled());
  // Playing b again keeps its time of 0.1 instead of restarting it.
  animation->Play("b", 0);
  EXPECT_NEAR(animation->GetState("b")->GetTime(), 0.1, 1e-6);
  EXPECT_EQ(animation->GetState("b")->GetWeight(), 1.0f);
}

TEST_F(AnimationPlayTest, QueuedClonesWaitBehindALoopAndAreDroppedByPlay) {
  Animation* animation = Animated({Clip("loop", kWrapLoop), Clip("next", kWrapOnce), Clip("other", kWrapOnce)});
  animation->Play("loop", 0);
  animation->Play("next", Animation::kQueueMode);
  animation->Play("next", Animation::kQueueMode);
  // The three clips plus two queued clones make five states.
  EXPECT_EQ(animation->GetStateCount(), 5);
  EXPECT_NE(animation->GetState("next - Queued Clone"), nullptr);
  // The loop never ends, so the clones are still waiting at 3.0.
  animation->UpdateAnimation(3.0);
  EXPECT_EQ(animation->GetQueueSize(), 2u);
  EXPECT_FALSE(animation->IsPlaying("next"));
  // A non-queued Play empties the queue, and by the next update the clones are deleted, leaving
  // the three original states.
  animation->Play("other", 0);
  EXPECT_EQ(animation->GetQueueSize(), 0u);
  animation->UpdateAnimation(3.1);
  EXPECT_EQ(animation->GetStateCount(), 3);
}

// b holds x at 5. The clone of b starts when a ends at 1.0. IsPlaying("b") is true while the clone
// runs, even though the state "b" itself stays disabled.
TEST_F(AnimationPlayTest, AQueuedCloneStartsAsAOnceStateEndsOverItsFinalPose) {
  AnimationClip* a = Clip("a", kWrapOnce);
  AnimationClip* b = NewClip("b");
  clips.push_back(b);
  clipIDs[b] = b->GetInstanceID();
  AddFloatCurve(*b, "", ClassID(Transform), "m_LocalPosition.x", {FloatKey(0.0f, 5.0f), FloatKey(1.0f, 5.0f)});
  Animation* animation = Animated({a, b});
  animation->Play("a", 0);
  animation->Play("b", Animation::kQueueMode);
  animation->UpdateAnimation(0.5);
  EXPECT_FALSE(animation->IsPlaying("b"));
  animation->UpdateAnimation(1.1);
  // The clone at weight 1 over a's end pose (x = 1) at weight 0.0001001.
  const float w = 0.0001001f;
  EXPECT_NEAR(X(*animation), (5.0f + w * 1.0f) / (1.0f + w), 1e-6f);
  EXPECT_TRUE(animation->IsPlaying("b"));
  EXPECT_FALSE(animation->GetState("b")->GetEnabled());
  // Once the clone has run out and been deleted, "b" no longer plays.
  animation->UpdateAnimation(2.5);
  animation->UpdateAnimation(2.6);
  EXPECT_FALSE(animation->IsPlaying("b"));
  EXPECT_EQ(animation->GetStateCount(), 2);
}

TEST_F(AnimationPlayTest, FadesKeepTheFasterSpeedAndEndFadesStopTheState) {
  Animation* animation = Animated({Clip("fade", kWrapOnce, 0.0f, 2.0f), Clip("still", kWrapLoop)});
  AnimationState* state = animation->GetState("fade");
  state->SetWeight(0.5f);
  state->FadeTo(1.0f, 0.1f, false);
  const float fast = state->GetFadeSpeed();
  // A slower fade request toward the same target leaves the faster speed in place.
  state->FadeTo(1.0f, 0.25f, false);
  EXPECT_EQ(state->GetFadeSpeed(), fast);
  state->SetWeightImmediate(0.0f);
  state->FadeTo(0.0f, 0.5f, false);
  // A fade to the weight the state already has gets the speed 1000.
  EXPECT_EQ(state->GetFadeSpeed(), 1000.0f);

  // A fade-in of 0.5 s on a once clip of length 2 fades out from 1.5 s.
  AnimationClip* clip = Clip("fadeout", kWrapOnce, 0.0f, 2.0f);
  Animation* fading = Animated({clip});
  AnimationState* s = fading->GetState("fadeout");
  s->SetEnabled(true);
  fading->CrossFade(*s, 0.5f, 0, true);
  fading->UpdateAnimation(1.0);
  EXPECT_FLOAT_EQ(s->GetWeight(), 1.0f);
  // At 1.45 the fade-out has not begun. By 1.55, past the 1.5 start, the state is fading.
  fading->UpdateAnimation(1.45);
  fading->UpdateAnimation(1.55);
  EXPECT_TRUE(s->IsFading());
  EXPECT_LT(s->GetWeight(), 1.0f);
  // The end fade stops the state once its weight reaches zero.
  fading->UpdateAnimation(2.3);
  EXPECT_FALSE(s->GetEnabled());
}

TEST_F(AnimationPlayTest, ErrorsOfPlayRequests) {
  Animation* animation = Animated({Clip("a", kWrapLoop)});
  ConsoleCapture capture;
  // Play of an unknown name still returns true; the failure shows only as a console message.
  EXPECT_TRUE(animation->Play("missing", 0));
  EXPECT_EQ(capture.Count("The animation state missing could not be played because it couldn't be found!"), 1);
  Animation* other = Animated({Clip("b", kWrapLoop)});
  // A state belonging to another component is refused with a null result and a message.
  EXPECT_EQ(animation->QueueCrossFade(*other->GetState("b"), 0.0f, false, 0), nullptr);
  EXPECT_EQ(capture.Count("is not attached to the animation component!"), 1);
  // The default clip is set to one missing from this component's list, so PlayDefault fails.
  animation->SetClip(PPtr<AnimationClip>(other->GetState("b")->GetClip()));
  EXPECT_FALSE(animation->PlayDefault(0));
  EXPECT_EQ(capture.Count("Default clip could not be found in attached animations list."), 1);
  EXPECT_EQ(animation->GetStateAtIndex(-1), nullptr);
  // Indexes below 0 or at the count give null.
  EXPECT_EQ(animation->GetStateAtIndex(animation->GetStateCount()), nullptr);
}

TEST_F(AnimationPlayTest, AComponentThatNeverPlaysIsNeverRegistered) {
  Animation* animation = Animated({Clip("a", kWrapLoop)});
  EXPECT_FALSE(animation->IsInManagerList());
  animation->Play("a", 0);
  EXPECT_TRUE(animation->IsInManagerList());
  // Only this component has played, so the frame list holds exactly one entry.
  EXPECT_EQ(world->Manager().GetFrameList().Size(), 1u);
}

TEST_F(AnimationPlayTest, DeactivationEmptiesTheQueueAndKeepsTheWaitingClone) {
  Animation* animation = Animated({Clip("loop", kWrapLoop), Clip("next", kWrapOnce)});
  animation->Play("loop", 0);
  animation->Play("next", Animation::kQueueMode);
  animation->Deactivate(Korvo::Component::kNormalDeactivate);
  EXPECT_EQ(animation->GetQueueSize(), 0u);
  // The clone remains as a third state but stays disabled.
  EXPECT_EQ(animation->GetStateCount(), 3);
  EXPECT_FALSE(animation->GetState("next - Queued Clone")->GetEnabled());
}

}  // namespace
