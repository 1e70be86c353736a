// Curve binding and blending on real components: shared rows, material
// attributes, script and component fields, layer weights, bools, quaternion
// signs, additive states, the all-states path, SampleAnimation, the manager's
// lists and renderer culling.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationScriptHost.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Support/TestStartUp.h"

// The ID under which the recorder below is registered and then created by CreateAndAddComponent.
enum AnimationTestClassID : int {
  CLASS_TransformMaskRecorder = 193,
};

// Records the masks of the "OnTransformChanged" messages it receives.
class TransformMaskRecorder : public Korvo::Component {
  REGISTER_DERIVED_CLASS(TransformMaskRecorder, Korvo::Component)
 public:
  TransformMaskRecorder(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  // Routes every kTransformChanged message to OnTransformChanged, which appends the mask.
  static void InitializeClass() { REGISTER_MESSAGE(TransformMaskRecorder, kTransformChanged, OnTransformChanged); }
  static void CleanupClass() {}
  std::vector<int> masks;

 private:
  void OnTransformChanged(int mask) { masks.push_back(mask); }
};

namespace {

void RegisterAnimationTestClasses() {
  // Ties the recorder's ID to its register, initialize and cleanup functions.
  ClassRegistry(CLASS_TransformMaskRecorder, &TransformMaskRecorder::RegisterClass,
                &TransformMaskRecorder::InitializeClass, &TransformMaskRecorder::CleanupClass);
}
KORVO_TEST_CLASS_REGISTRATION(RegisterAnimationTestClasses);

// Names of the events called, in order.
class EventLog : public AnimationScriptHost {
 public:
  // Only the event's function name is kept, in call order; the component and the state are
  // ignored.
  void CallEventFunction(Korvo::Component&, AnimationEvent& event, AnimationState&) override {
    names.push_back(event.functionName);
  }
  std::vector<std::string> names;
};

// Two keys holding the same value, at 0 and at 1 second.
std::vector<KeyframeTpl<float>> Constant(float value) { return {FloatKey(0.0f, value), FloatKey(1.0f, value)}; }

class AnimationBlendTest : public ::testing::Test {
 protected:
  // Each test gets a fresh world, which TearDown drops last.
  void SetUp() override {
    world.reset(new AnimationTestWorld);
  }
  void TearDown() override {
    // Objects are kept with their instance IDs, so StillExists skips any that a test has already
    // destroyed. Children made by Child are not listed and go with their root's hierarchy.
    for (auto& entry : gameObjects)
      if (StillExists(entry.second, entry.first)) DestroyGameObjectHierarchy(*entry.first);
    for (auto& entry : clips)
      if (StillExists(entry.second, entry.first)) DestroySingleObject(entry.first);
    for (Material* material : materials) DestroySingleObject(material);
    world.reset();
  }
  AnimationClip* Clip(const char* name, int wrapMode = kWrapLoop) {
    // Recorded for TearDown.
    AnimationClip* clip = NewClip(name);
    clip->SetWrapMode(wrapMode);
    clips.emplace_back(clip, clip->GetInstanceID());
    return clip;
  }
  Korvo::GameObject* Object(const char* name) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObjects.emplace_back(gameObject, gameObject->GetInstanceID());
    return gameObject;
  }
  Korvo::GameObject* Child(Korvo::GameObject& parent, const char* name) {
    Korvo::GameObject* child = CreateGameObjectWithComponents(name, "Transform", nullptr);
    child->QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    return child;
  }
  Animation* Animated(Korvo::GameObject& gameObject, const std::vector<AnimationClip*>& list) {
    // The clips become PPtr references in the order they are given.
    Animation* animation = static_cast<Animation*>(AddComponent(gameObject, ClassID(Animation)));
    Animation::Clips references;
    for (AnimationClip* clip : list) references.push_back(PPtr<AnimationClip>(clip));
    animation->SetClips(references);
    return animation;
  }
  // Enables a state at a weight and layer (before the first update, which
  // sorts the states).
  static AnimationState* Use(Animation& animation, const char* name, float weight, int layer = 0) {
    AnimationState* state = animation.GetState(name);
    state->SetEnabled(true);
    state->SetWeight(weight);
    state->SetLayer(layer);
    return state;
  }
  // Updates at the world's current time.
  void Update(Animation& animation) { animation.UpdateAnimation(world->Time().GetCurTime()); }
  static Vector3f Position(Korvo::GameObject& gameObject) {
    return gameObject.QueryComponent<Transform>()->GetLocalPosition();
  }

  std::unique_ptr<AnimationTestWorld> world;
  std::vector<std::pair<Korvo::GameObject*, int>> gameObjects;
  std::vector<std::pair<AnimationClip*, int>> clips;
  std::vector<Material*> materials;
};

// Clips a and b both rotate c1, and c rotates c2, so the two paths give two bound rows that all
// three states index into.
TEST_F(AnimationBlendTest, TwoClipsShareTheRowOfOnePathAndAnotherPathLeavesItNull) {
  Korvo::GameObject* root = Object("root");
  Child(*root, "c1");
  Child(*root, "c2");
  const Quaternionf q = NormalizeSafe(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
  AnimationClip* a = Clip("a");
  AddRotationCurve(*a, "c1", {RotationKey(0.0f, q), RotationKey(1.0f, q)});
  AnimationClip* b = Clip("b");
  AddRotationCurve(*b, "c1", {RotationKey(0.0f, q), RotationKey(1.0f, q)});
  AnimationClip* c = Clip("c");
  AddRotationCurve(*c, "c2", {RotationKey(0.0f, q), RotationKey(1.0f, q)});
  Animation* animation = Animated(*root, {a, b, c});
  animation->BuildAnimationStates();
  animation->RebuildBoundCurves();
  ASSERT_EQ(animation->GetBoundCurves().size(), 2u);
  const AnimationState::Curve* tableA = animation->GetState("a")->GetCurves();
  const AnimationState::Curve* tableB = animation->GetState("b")->GetCurves();
  const AnimationState::Curve* tableC = animation->GetState("c")->GetCurves();
  // Row 0 (c1) is set in the tables of a and b and null in c's table, which sets only row 1 (c2).
  EXPECT_NE(tableA[0], nullptr);
  EXPECT_NE(tableB[0], nullptr);
  EXPECT_EQ(tableC[0], nullptr);
  EXPECT_NE(tableC[1], nullptr);
  EXPECT_EQ(animation->GetTransformChangeMask(), 2);
  EXPECT_EQ(animation->GetAffectedTransforms().size(), 2u);
}

TEST_F(AnimationBlendTest, MaterialAttributesBindByPrefixAndSuffix) {
  Korvo::GameObject* root = Object("root");
  MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*root, ClassID(MeshRenderer)));
  AnimationBinder& binder = GetAnimationBinder();
  struct Case {
    const char* attribute;
    bool binds;
    uint32_t kind;
    uint32_t component;
    intptr_t index;
  };
  // The low 4 bits of kind hold the binding kind, and the top 4 bits the component. Scale x, y and
  // offset x, y take components 0 to 3, and the bracketed material index goes into target. Both
  // [4294967295] and [-1] give -1. "_Color.q" has an unknown channel, and "[2]_Color" lacks the
  // dot after the bracket.
  const Case cases[] = {
      {"_Color.r", true, Animation::kBindMaterialColor, 0, 0},
      {"_Color.a", true, Animation::kBindMaterialColor, 3, 0},
      {"_MainTex.rotation", true, Animation::kBindMaterialTextureRotation, 0, 0},
      {"[1]._MainTex.offset.y", true, Animation::kBindMaterialScaleOffset, 3, 1},
      {"_MainTex.scale.x", true, Animation::kBindMaterialScaleOffset, 0, 0},
      {"_Shininess", true, Animation::kBindMaterialFloat, 0, 0},
      {"_Color.q", false, 0, 0, 0},
      {"[2]_Color", false, 0, 0, 0},
      {"[4294967295]._Color.a", true, Animation::kBindMaterialColor, 3, -1},
      {"[-1]._Color.a", true, Animation::kBindMaterialColor, 3, -1},
  };
  for (const Case& test : cases) {
    AnimationBinder::Target target;
    ASSERT_EQ(binder.CalculateTargetPtr(21, *renderer, test.attribute, target), test.binds) << test.attribute;
    if (!test.binds) continue;
    EXPECT_EQ(target.kind & 15, test.kind) << test.attribute;
    EXPECT_EQ(target.kind >> 28, test.component) << test.attribute;
    EXPECT_EQ(reinterpret_cast<intptr_t>(target.target), test.index) << test.attribute;
  }
}

TEST_F(AnimationBlendTest, AMaterialIndexBeyondTheRendererBindsButAnimatesNothing) {
  Korvo::GameObject* root = Object("root");
  MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*root, ClassID(MeshRenderer)));
  renderer->SetMaterialCount(2);
  for (int i = 0; i < 2; ++i) {
    Material* material = Material::CreateMaterial(nullptr, 0);
    materials.push_back(material);
    material->SetColor(GetPropertyNameID("_Color"), ColorRGBA(0.1f, 0.1f, 0.1f, 0.1f));
    renderer->SetMaterial(PPtr<Material>(material), i);
  }
  AnimationClip* clip = Clip("colors");
  // Index [2] is past the renderer's two materials: the curve still counts among the bound curves
  // but changes no material.
  AddFloatCurve(*clip, "", 21, "[2]._Color.a", Constant(0.9f));
  AddFloatCurve(*clip, "", 21, "[1]._Color.g", Constant(0.7f));
  Animation* animation = Animated(*root, {clip});
  Use(*animation, "colors", 1.0f);
  Update(*animation);
  EXPECT_EQ(animation->GetBoundCurves().size(), 2u);
  const int color = GetPropertyNameID("_Color");
  for (int i = 0; i < 2; ++i) {
    Material* material = renderer->GetMaterial(i).Deref();
    ASSERT_NE(material, nullptr);
    const ColorRGBA value = material->GetColor(color);
    EXPECT_FLOAT_EQ(value.a, 0.1f) << i;
    EXPECT_FLOAT_EQ(value.g, i == 1 ? 0.7f : 0.1f) << i;
  }
}

TEST_F(AnimationBlendTest, ComponentFieldsAreWrittenAndBoolsKeepATolerance) {
  Korvo::GameObject* root = Object("root");
  Light* light = static_cast<Light*>(AddComponent(*root, ClassID(Light)));
  struct Case {
    float enabledValue;
    bool enabled;
  };
  // 0.0005 reads as false and -0.002 as true, so only magnitudes above a tolerance between the two
  // count as on. The light starts in the opposite state, so each case proves a write.
  const Case cases[] = {{0.0005f, false}, {-0.002f, true}, {0.0f, false}, {1.0f, true}};
  for (const Case& test : cases) {
    AnimationClip* clip = Clip("fields");
    // m_Missing binds to no field, which is why the bound-curve count is 2.
    AddFloatCurve(*clip, "", ClassID(Light), "m_Missing", Constant(1.0f));
    AddFloatCurve(*clip, "", ClassID(Light), "m_Intensity", Constant(0.25f));
    AddFloatCurve(*clip, "", ClassID(Light), "m_Enabled", Constant(test.enabledValue));
    light->SetEnabled(!test.enabled);
    Animation* animation = Animated(*root, {clip});
    Use(*animation, "fields", 1.0f);
    Update(*animation);
    EXPECT_EQ(animation->GetBoundCurves().size(), 2u);
    EXPECT_FLOAT_EQ(light->GetIntensity(), 0.25f);
    EXPECT_EQ(light->GetEnabled(), test.enabled) << test.enabledValue;
    // Removed each round so that the next case starts with a new component.
    DestroyObjectImmediate(animation);
  }
}

TEST_F(AnimationBlendTest, ADestroyedBoundLightClearsTheBindingsAndTheRestBindAgain) {
  Korvo::GameObject* root = Object("root");
  Light* light = static_cast<Light*>(AddComponent(*root, ClassID(Light)));
  AnimationClip* clip = Clip("light");
  AddFloatCurve(*clip, "", ClassID(Light), "m_Intensity", Constant(0.5f));
  AddFloatCurve(*clip, "", ClassID(Transform), "m_LocalPosition.x", Constant(4.0f));
  Animation* animation = Animated(*root, {clip});
  Use(*animation, "light", 1.0f);
  Update(*animation);
  ASSERT_EQ(animation->GetBoundCurves().size(), 2u);
  EXPECT_FLOAT_EQ(light->GetIntensity(), 0.5f);
  DestroyObjectImmediate(light);
  // Destroying the light clears every binding, including the transform's.
  EXPECT_TRUE(animation->GetBoundCurves().empty());
  // Reset to 0, so the 4 seen after the next update must come from the rebound transform curve.
  root->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
  Update(*animation);
  EXPECT_EQ(animation->GetBoundCurves().size(), 1u);
  EXPECT_FLOAT_EQ(Position(*root).x, 4.0f);
}

TEST_F(AnimationBlendTest, LayerWeightsNormaliseAndHigherLayersTakeFirst) {
  struct Use_ {
    const char* state;
    float weight;
    int layer;
  };
  struct Case {
    const char* name;
    std::vector<Use_> uses;
    float x;
  };
  // a gives x = 2, b gives x = 10; c drives only y.
  const Case cases[] = {
      {"one state at 0.3 counts in full", {{"a", 0.3f, 0}}, 2.0f},
      {"0.4 on layer 1 over 1 on layer 0", {{"a", 0.4f, 1}, {"b", 1.0f, 0}}, 0.4f * 2.0f + 0.6f * 10.0f},
      {"layer 1 at 1 hides layer 0", {{"a", 1.0f, 1}, {"b", 1.0f, 0}}, 2.0f},
      {"one layer sums to more than 1", {{"a", 1.0f, 0}, {"b", 1.0f, 0}}, 6.0f},
      {"a state that drives no x row", {{"a", 0.5f, 0}, {"c", 1.0f, 3}}, 2.0f},
  };
  for (const Case& test : cases) {
    Korvo::GameObject* root = Object("root");
    AnimationClip* a = Clip("a");
    AddFloatCurve(*a, "", ClassID(Transform), "m_LocalPosition.x", Constant(2.0f));
    AnimationClip* b = Clip("b");
    AddFloatCurve(*b, "", ClassID(Transform), "m_LocalPosition.x", Constant(10.0f));
    AnimationClip* c = Clip("c");
    AddFloatCurve(*c, "", ClassID(Transform), "m_LocalPosition.y", Constant(-1.0f));
    AddFloatCurve(*c, "", ClassID(Transform), "m_LocalPosition.z", Constant(-1.0f));
    Animation* animation = Animated(*root, {a, b, c});
    // y starts at 7 and z at 8, so an undriven row shows its old value after the update.
    root->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.0f, 7.0f, 8.0f));
    for (const Use_& use : test.uses) Use(*animation, use.state, use.weight, use.layer);
    Update(*animation);
    EXPECT_NEAR(Position(*root).x, test.x, 1e-5f) << test.name;
    // The y row is driven by no active state unless c plays: left as it was.
    const bool cPlays = test.uses.back().state[0] == 'c';
    EXPECT_FLOAT_EQ(Position(*root).y, cPlays ? -1.0f : 7.0f) << test.name;
  }
}

TEST_F(AnimationBlendTest, OppositeQuaternionsBlendToOneRotation) {
  Korvo::GameObject* root = Object("root");
  const Quaternionf q = NormalizeSafe(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
  // -q is the same rotation as q. An unaligned half-and-half blend would cancel toward zero, so a
  // unit |Dot| shows the signs were aligned.
  const Quaternionf minusQ(-q.x, -q.y, -q.z, -q.w);
  AnimationClip* a = Clip("a");
  AddRotationCurve(*a, "", {RotationKey(0.0f, q), RotationKey(1.0f, q)});
  AnimationClip* b = Clip("b");
  AddRotationCurve(*b, "", {RotationKey(0.0f, minusQ), RotationKey(1.0f, minusQ)});
  Animation* animation = Animated(*root, {a, b});
  Use(*animation, "a", 0.5f);
  Use(*animation, "b", 0.5f);
  Update(*animation);
  const Quaternionf r = root->QueryComponent<Transform>()->GetLocalRotation();
  EXPECT_NEAR(std::fabs(Dot(r, q)), 1.0f, 1e-5f);
}

TEST_F(AnimationBlendTest, AnAdditiveStateAddsItsChangeAtMostOnce) {
  Korvo::GameObject* root = Object("root");
  AnimationClip* base = Clip("base");
  AddPositionCurve(*base, "", {VectorKey(0.0f, Vector3f(1, 0, 0)), VectorKey(1.0f, Vector3f(1, 0, 0))});
  AnimationClip* add = Clip("add", kWrapClampForever);
  AddPositionCurve(*add, "", {VectorKey(0.0f, Vector3f(0, 0, 0)), VectorKey(1.0f, Vector3f(4, 0, 0))});
  Animation* animation = Animated(*root, {base, add});
  Use(*animation, "base", 1.0f);
  AnimationState* additive = Use(*animation, "add", 2.0f);
  additive->SetBlendMode(AnimationState::kAdditive);
  // At time 1 the additive clip has moved x by 4 from its first key. Added to the base's 1, the
  // result is 5 even at weight 2.
  additive->SetTime(1.0);
  Update(*animation);
  EXPECT_NEAR(Position(*root).x, 5.0f, 1e-5f);
}

TEST_F(AnimationBlendTest, ThirtyThreeStatesBlendAsThePerMaskPathWould) {
  // Reference: 32 states (per-mask path); then the same with a 33rd state
  // that drives only y, which sends the blend down the all-states path.
  float reference = 0.0f;
  for (int count : {32, 33}) {
    Korvo::GameObject* root = Object("root");
    std::vector<AnimationClip*> list;
    for (int i = 0; i < count; ++i) {
      const std::string name = "s" + std::to_string(100 + i);
      AnimationClip* clip = Clip(name.c_str());
      if (i < 32)
        AddFloatCurve(*clip, "", ClassID(Transform), "m_LocalPosition.x", Constant(static_cast<float>(i)));
      else
        AddFloatCurve(*clip, "", ClassID(Transform), "m_LocalPosition.y", Constant(9.0f));
      list.push_back(clip);
    }
    Animation* animation = Animated(*root, list);
    for (int i = 0; i < count; ++i)
      Use(*animation, ("s" + std::to_string(100 + i)).c_str(), 0.05f + 0.01f * static_cast<float>(i), i % 3);
    Update(*animation);
    if (count == 32) {
      EXPECT_EQ(animation->GetActiveStateCount(), 32);
      reference = Position(*root).x;
    } else {
      EXPECT_NEAR(Position(*root).x, reference, 1e-4f);
      EXPECT_FLOAT_EQ(Position(*root).y, 9.0f);
    }
  }
  EXPECT_GT(reference, 0.0f);
}

TEST_F(AnimationBlendTest, SampleAnimationWrapsTheTimeIntoTheClip) {
  Korvo::GameObject* root = Object("root");
  AnimationClip* clip = Clip("loop");
  AddRamp(*clip, 0.0f, 2.0f);
  // With the ramp spanning 0 to 2 seconds, looping maps 5 seconds to 1 (x 0.5) and clamping holds
  // the end (x 1).
  SampleAnimation(*root, *clip, 5.0f, kWrapLoop);
  EXPECT_NEAR(Position(*root).x, 0.5f, 1e-5f);
  SampleAnimation(*root, *clip, 5.0f, kWrapClampForever);
  EXPECT_NEAR(Position(*root).x, 1.0f, 1e-5f);
}

TEST_F(AnimationBlendTest, PhysicsAnimationsAreServedInTheFixedStepListOnly) {
  Korvo::GameObject* root = Object("root");
  TransformMaskRecorder* recorder =
      static_cast<TransformMaskRecorder*>(CreateAndAddComponent(*root, CLASS_TransformMaskRecorder));
  ASSERT_NE(recorder, nullptr);
  AnimationClip* clip = Clip("ramp");
  AddRamp(*clip, 0.0f, 1.0f);
  Animation* animation = Animated(*root, {clip});
  // Animating physics moves the component from the frame list to the fixed-step list.
  animation->SetAnimatePhysics(true);
  animation->Play("ramp", 0);
  EXPECT_FALSE(world->Manager().GetFixedList().empty());
  EXPECT_TRUE(world->Manager().GetFrameList().empty());
  world->SetTime(0.5);
  world->Manager().Update();  // not in a fixed step: the frame list only
  EXPECT_EQ(animation->GetState("ramp")->GetTime(), 0.0);
  EXPECT_TRUE(recorder->masks.empty());
  // In a fixed step the component is served and its transforms are told
  // that an animation that animates physics moved them (bit 16).
  int steps = 0;
  // StepFixedTime is called until it returns false; each step runs the manager while IsInFixedStep
  // holds.
  while (world->Time().StepFixedTime()) {
    ASSERT_TRUE(world->Time().IsInFixedStep());
    world->Manager().Update();
    ++steps;
  }
  ASSERT_GT(steps, 0);
  ASSERT_FALSE(recorder->masks.empty());
  // A float curve on a transform field marks the transform but adds no
  // change bit of its own (those come from the whole-vector curves).
  EXPECT_EQ(recorder->masks.back(), 16);
  EXPECT_GT(animation->GetState("ramp")->GetTime(), 0.0);
  // Switched back, the component leaves the fixed list, and the next frame update brings it to
  // time 0.5, where x is 0.5.
  animation->SetAnimatePhysics(false);
  EXPECT_TRUE(world->Manager().GetFixedList().empty());
  world->Manager().Update();
  EXPECT_NEAR(Position(*root).x, 0.5f, 1e-5f);
}

TEST_F(AnimationBlendTest, ACulledComponentCatchesUpWhenItsRendererBecomesVisible) {
  Korvo::GameObject* root = Object("root");
  Korvo::GameObject* child = Child(*root, "body");
  MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*child, ClassID(MeshRenderer)));
  CreateAndAddComponent(*root, ClassID(MonoBehaviour));
  EventLog events;
  SetAnimationScriptHost(&events);
  // Clears the script host on every exit, including an early return from a failed assertion.
  struct Uninstall {
    ~Uninstall() { SetAnimationScriptHost(nullptr); }
  } uninstall;
  AnimationClip* clip = Clip("loop");
  AddRamp(*clip, 0.0f, 2.0f);
  AddEvent(*clip, 0.25f, "Early");
  AddEvent(*clip, 1.5f, "Late");
  Animation* animation = Animated(*root, {clip});
  animation->SetCullingType(Animation::kCullingBasedOnRenderers);
  animation->BuildAnimationStates();
  // Building the states with renderer culling makes the child's renderer owned by this component.
  ASSERT_EQ(renderer->GetCullingOwner(), animation);
  animation->Play("loop", 0);
  // Played while no owned renderer is visible, so it stays out of the manager's list and 2.5
  // seconds pass without an update.
  EXPECT_FALSE(animation->IsInManagerList());
  world->SetTime(2.5);
  world->Manager().Update();
  EXPECT_EQ(Position(*root).x, 0.0f);
  EXPECT_TRUE(events.names.empty());
  renderer->BecameVisible();  // what the scene's culling does
  EXPECT_TRUE(animation->IsInManagerList());
  // 2.5 seconds in a 2-second loop gives 0.5, where x is 0.25.
  EXPECT_NEAR(Position(*root).x, 0.25f, 1e-5f);
  // The catch-up fires the whole span's events: [0, 2], then [0, 0.5].
  EXPECT_EQ(events.names, (std::vector<std::string>{"Early", "Late", "Early"}));
  renderer->BecameInvisible();  // the slot is still empty: not seen
  EXPECT_FALSE(animation->IsInManagerList());
  // A second culling animation below finds the renderer taken.
  Animation* inner = Animated(*child, {clip});
  inner->SetCullingType(Animation::kCullingBasedOnRenderers);
  inner->BuildAnimationStates();
  // The renderer already has an owner, so the inner component falls back to always animating.
  EXPECT_EQ(inner->GetCullingType(), Animation::kCullingAlwaysAnimate);
  EXPECT_EQ(renderer->GetCullingOwner(), animation);
  DestroyObjectImmediate(renderer);
  // Destroying the renderer also removes it from its owner's culling list.
  EXPECT_TRUE(animation->GetCullingRenderers().empty());
}

// Two cameras look at their own regions; the component (culled by its user
// box) is animated in the frames in which either of them sees the box.
TEST_F(AnimationBlendTest, BoundsCullingCountsEveryCameraOfTheFrame) {
  // The scene is made and set in the manager context for this test only; RemoveScene clears and
  // destroys it on exit.
  Scene* scene = static_cast<Scene*>(Object::CreateInstance(ClassID(Scene)));
  scene->Reset();
  SetManagerPtrInContext(ManagerContext::kScene, scene);
  struct RemoveScene {
    Scene* scene;
    ~RemoveScene() {
      SetManagerPtrInContext(ManagerContext::kScene, nullptr);
      DestroySingleObject(scene);
    }
  } removeScene{scene};

  Korvo::GameObject* root = Object("root");
  // At x = 300 the unit user box lies near world x 300.
  root->QueryComponent<Transform>()->SetLocalPosition(Vector3f(300.0f, 0.0f, 0.0f));
  AnimationClip* clip = Clip("loop");
  AddRamp(*clip, 0.0f, 2.0f);
  Animation* animation = Animated(*root, {clip});
  animation->SetCullingType(Animation::kCullingBasedOnUserBounds);
  animation->SetUserAABB(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
  animation->PostLoad(0);  // as after loading: the component joins the scene
  animation->BuildAnimationStates();
  animation->Play("loop", 0);
  EXPECT_FALSE(animation->IsInManagerList());

  int frame = 0;
  // Each camera sees the 200-unit cube around its position.
  auto frameWith = [&](std::vector<Vector3f> cameras) {
    ++frame;
    for (const Vector3f& position : cameras) {
      std::vector<SceneSlot*> visible;
      Culler culler(visible);
      Matrix4x4f projection, view;
      projection.SetOrtho(-100, 100, -100, 100, -100, 100);
      view.SetTranslate(-position);
      Matrix4x4f worldToClip = projection;
      worldToClip *= view;
      const float distances[32] = {};
      culler.Cull(position, worldToClip, ~0u, distances, frame);
    }
    scene->EndFrameAnimationCulling();
  };
  // Cameras at 0 and -300 cover x from -400 to 100, so the box at 300 is unseen.
  frameWith({Vector3f(0, 0, 0), Vector3f(-300, 0, 0)});
  EXPECT_FALSE(animation->IsInManagerList()) << "neither camera sees the box";
  world->SetTime(0.5);
  // The camera at 300 covers x from 200 to 400, which includes the box.
  frameWith({Vector3f(0, 0, 0), Vector3f(300, 0, 0)});
  EXPECT_TRUE(animation->IsInManagerList()) << "the second camera sees it";
  // Updated at once with the elapsed time (the clip moves the object to x = 0.25).
  EXPECT_NEAR(Position(*root).x, 0.25f, 1e-5f);
  // Only the camera at -300 remains, so no camera sees the box in this frame.
  frameWith({Vector3f(-300, 0, 0)});
  EXPECT_FALSE(animation->IsInManagerList()) << "unseen for a whole frame";
}

}  // namespace
