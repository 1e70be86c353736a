// Particle emitters and the animator on real game objects: emission counts
// and reserves (with the clamps of bad stored values), the random values a
// particle takes, ageing, removal, colour keys, forces, autodestruct and
// the bounds padding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/ParticleRandom.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Stands in for bad stored values that must not reach the emitter's conversions or the renderer's
// arithmetic.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMeshTestClassesRegistered();
    // Reseeding lets the tests count exact draws and rely on fixed particle values.
    ReseedParticleRandomGenerators();
  }
  void TearDown() override {
    for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
    gameObjects.clear();
    // Destroying each object must also take its emitter out of the global emitter list.
    EXPECT_TRUE(ParticleEmitter::GetEmitterList().empty());
  }
  EllipsoidParticleEmitter* MakeEmitter(bool withAnimator) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("particles", "Transform", nullptr);
    gameObjects.push_back(gameObject);
    EllipsoidParticleEmitter* emitter =
        static_cast<EllipsoidParticleEmitter*>(AddComponent(*gameObject, ClassID(EllipsoidParticleEmitter)));
    // The animator sits on the same game object, where AnimatorOf finds it.
    if (withAnimator) AddComponent(*gameObject, ClassID(ParticleAnimator));
    return emitter;
  }
  static ParticleAnimator* AnimatorOf(ParticleEmitter* emitter) {
    return emitter->GetGameObject().QueryComponent<ParticleAnimator>();
  }
  std::vector<Korvo::GameObject*> gameObjects;
};

// How many values were drawn from before to reach after (-1: not within 100).
int DrawsBetween(RandomGenerator before, const RandomGenerator& after) {
  // Steps a copy of before one draw at a time and compares all four state words with after; 0
  // means the state is unchanged.
  for (int n = 0; n <= 100; ++n) {
    if (before.x == after.x && before.y == after.y && before.z == after.z && before.w == after.w) return n;
    before.Get();
  }
  return -1;
}

Particle MakeParticle(float energy, float startEnergy) {
  // Every other field is zero: the particle sits at the origin, still and unrotated.
  Particle p = {};
  p.energy = energy;
  p.startEnergy = startEnergy;
  p.size = 1.0f;
  p.color = ColorRGBA32(255, 255, 255, 255);
  return p;
}

TEST_F(ParticleSystemTest, ContinuousEmissionCarriesTheFraction) {
  EllipsoidParticleEmitter* emitter = MakeEmitter(false);
  ASSERT_TRUE(emitter->IsInEmitterList());
  std::vector<int> perFrame;
  size_t before = 0;
  for (int frame = 0; frame < 60; ++frame) {
    // At 50 a second each 1/60 s frame adds 0.833: frame 1 carries 0.833 and emits nothing, frame
    // 2 reaches 1.667 and emits one, and so on until the carry returns to zero at frame 6, so
    // frame 7 emits nothing again.
    emitter->Update(1.0f / 60.0f);
    perFrame.push_back(int(emitter->GetParticles().size() - before));
    before = emitter->GetParticles().size();
  }
  EXPECT_EQ(std::vector<int>(perFrame.begin(), perFrame.begin() + 8), (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1}));
  // 60 frames of 1/60 s make one second, so 50 particles in all.
  EXPECT_EQ(emitter->GetParticles().size(), 50u);
  // Paused time emits nothing more.
  for (int frame = 0; frame < 5; ++frame) emitter->Update(0.0f);
  EXPECT_EQ(emitter->GetParticles().size(), 50u);
}

TEST_F(ParticleSystemTest, ReservesAndCountsAreBounded) {
  struct Case {
    const char* name;
    bool oneShot;
    float minEmission, maxEmission, maxEnergy;
    size_t capacity;  // reserved after one frame
    size_t count;     // particles after one frame of 1 s
  };
  // The expected reserve is emission × maxEnergy + 1 (50 × 3 + 1 = 151), capped at 16251 for
  // continuous emitters; a one-shot burst reserves and makes at most 16250.
  const Case cases[] = {
      {"50 a second for 3 s", false, 50, 50, 3, 151, 50},
      {"past the cap", false, 10000, 10000, 3, 16251, 10000},
      {"one-shot 20000", true, 20000, 20000, 3, 16250, 16250},
      // Stored values that would make the conversions undefined.
      {"NaN emission", false, kNaN, kNaN, 3, 0, 0},
      {"negative emission", false, -50, -50, 3, 0, 0},
      {"NaN energy", false, 50, 50, kNaN, 0, 0},
      {"negative energy", false, 50, 50, -1e30f, 0, 0},
      {"one-shot negative", true, -20000, -20000, 3, 0, 0},
      {"one-shot NaN", true, kNaN, kNaN, 3, 0, 0},
  };
  // Each case gets a new emitter, and TearDown destroys them all.
  for (const Case& c : cases) {
    EllipsoidParticleEmitter* emitter = MakeEmitter(false);
    emitter->m_OneShot = c.oneShot;
    emitter->m_MinEmission = c.minEmission;
    emitter->m_MaxEmission = c.maxEmission;
    emitter->m_MinEnergy = 1;
    emitter->m_MaxEnergy = c.maxEnergy;
    emitter->Update(1.0f);
    EXPECT_EQ(emitter->GetParticles().capacity(), c.capacity) << c.name;
    EXPECT_EQ(emitter->GetParticles().size(), c.count) << c.name;
    // Bad inputs must leave the carried fraction and every particle's energy free of NaN.
    EXPECT_FALSE(std::isnan(emitter->GetEmissionAccumulator())) << c.name;
    for (const Particle& p : emitter->GetParticles()) ASSERT_FALSE(std::isnan(p.energy)) << c.name;
  }
  // Several frames past the cap never hold more than 16250.
  EllipsoidParticleEmitter* emitter = MakeEmitter(false);
  emitter->m_MinEmission = emitter->m_MaxEmission = 10000;
  for (int frame = 0; frame < 3; ++frame) emitter->Update(1.0f);
  // Three frames at 10000 a second would make 30000 particles; the count stops at 16250.
  EXPECT_EQ(emitter->GetParticles().size(), 16250u);
}

TEST_F(ParticleSystemTest, OneShotBurstsOnlyWhenEmpty) {
  EllipsoidParticleEmitter* emitter = MakeEmitter(false);
  emitter->m_OneShot = true;
  emitter->m_MinEmission = emitter->m_MaxEmission = 12.4f;
  emitter->Update(0.1f);
  // A one-shot emitter at 12.4 emits 12, while 12.5 further down gives 13, so the burst count
  // rounds to nearest with halves going up.
  EXPECT_EQ(emitter->GetParticles().size(), 12u);
  emitter->Update(0.1f);
  // A second frame adds nothing while particles remain.
  EXPECT_EQ(emitter->GetParticles().size(), 12u);
  emitter->ClearParticles();
  emitter->m_MinEmission = emitter->m_MaxEmission = 12.5f;
  emitter->Update(0.1f);
  EXPECT_EQ(emitter->GetParticles().size(), 13u);
}

TEST_F(ParticleSystemTest, EachParticleDrawsElevenOrTwelveValues) {
  for (bool rotation : {false, true}) {
    EllipsoidParticleEmitter* emitter = MakeEmitter(false);
    emitter->m_OneShot = true;
    emitter->m_MinEmission = emitter->m_MaxEmission = 3;
    emitter->m_RndRotation = rotation;
    // Copies of both generators' states before the frame, used to count the draws it makes.
    const RandomGenerator spawn = gRandomParticleSpawn, emission = gRandomParticleEmission;
    emitter->Update(0.1f);
    ASSERT_EQ(emitter->GetParticles().size(), 3u);
    // There are 11 spawn draws per particle, or 12 with random rotation; the emission generator
    // gives one draw for the whole burst.
    EXPECT_EQ(DrawsBetween(spawn, gRandomParticleSpawn), 3 * (rotation ? 12 : 11));
    EXPECT_EQ(DrawsBetween(emission, gRandomParticleEmission), 1);
    for (const Particle& p : emitter->GetParticles()) {
      EXPECT_EQ(p.rotation != 0.0f, rotation);
      // Energy 3, plus the 0.001 the animator's first frame leaves over.
      EXPECT_FLOAT_EQ(p.energy, 3.001f);
      EXPECT_FLOAT_EQ(p.startEnergy, 3.0f);
      // The default ellipsoid: within the unit sphere around the emitter.
      EXPECT_LE(Magnitude(p.position), 1.0f + 1e-5f);
    }
  }
}

TEST_F(ParticleSystemTest, SetEmitFollowsActivity) {
  EllipsoidParticleEmitter* emitter = MakeEmitter(false);
  emitter->SetEmit(false);
  EXPECT_TRUE(emitter->IsInEmitterList());  // membership follows activity only
  emitter->GetGameObject().Deactivate();
  // Deactivating the game object removes the emitter from the list; SetEmit(true) while inactive
  // sets emitting without re-adding it.
  EXPECT_FALSE(emitter->IsInEmitterList());
  emitter->SetEmit(true);
  EXPECT_TRUE(emitter->IsEmitting());
  EXPECT_FALSE(emitter->IsInEmitterList());
  emitter->GetGameObject().Activate();
  // Activation puts it back.
  EXPECT_TRUE(emitter->IsInEmitterList());
}

TEST_F(ParticleSystemTest, DeadParticlesAreSwappedOut) {
  EllipsoidParticleEmitter* emitter = MakeEmitter(true);
  ParticleArray& particles = emitter->GetParticles();
  for (float energy : {0.05f, 1.0f, 2.0f, 0.01f}) {
    particles.push_back(MakeParticle(energy, 3));
    particles.back().size = energy;  // identifies the particle
  }
  // A direct animator update with dt 0.1: energies 0.05 and 0.01 fall to zero or below, and each
  // is removed by swapping in the last element, so the order is not kept.
  AnimatorOf(emitter)->Update(particles, emitter->GetFrameState(), 0.1f);
  // 0.05 dies and the last (0.01) takes its place and dies too, then 2 moves in.
  ASSERT_EQ(particles.size(), 2u);
  EXPECT_EQ(particles[0].size, 2.0f);
  EXPECT_EQ(particles[1].size, 1.0f);
}

// Checks LerpColorRGBA32 against floor((c1 - c0) w / 256) for all 256 × 256 byte pairs at all 256
// weights, about 16.8 million colours.
TEST(LerpColorRGBA32, EveryChannelEveryByteEveryWeight) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // Each pair in each channel, the opposite pair beside it.
      const ColorRGBA32 c0{uint8_t(a), uint8_t(b), uint8_t(b), uint8_t(a)};
      const ColorRGBA32 c1{uint8_t(b), uint8_t(a), uint8_t(a), uint8_t(b)};
      for (uint32_t w = 0; w < 256; ++w) {
        const ColorRGBA32 c = LerpColorRGBA32(c0, c1, w);
        auto expected = [&](int from, int to) {
          const int d = (to - from) * int(w);
          return from + (d >= 0 ? d / 256 : -((-d + 255) / 256));
        };
        if (c.r != expected(a, b) || c.g != expected(b, a) || c.b != expected(b, a) || c.a != expected(a, b)) {
          // FAIL ends the test at the first mismatch instead of logging millions of failures.
          FAIL() << a << " " << b << " " << w;
        }
      }
    }
  }
}

TEST_F(ParticleSystemTest, ColourKeysAtBirthAndDeath) {
  EllipsoidParticleEmitter* emitter = MakeEmitter(true);
  ParticleAnimator* animator = AnimatorOf(emitter);
  const ColorRGBA32 keys[5] = {ColorRGBA32(10, 200, 50, 0), ColorRGBA32(100, 100, 50, 255),
                               ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(250, 0, 128, 77)};
  for (int k = 0; k < 5; ++k) animator->m_ColorAnimation[k] = keys[k];
  ParticleArray& particles = emitter->GetParticles();
  // Energy is start + dt + 0.001, so after this frame's 0.1 it is still above the start value.
  particles.push_back(MakeParticle(2.0f + 0.1f + 0.001f, 2.0f));  // newborn: the frame comes off
  // 1e-6 of energy is left after the frame, so the particle is at the very end of its life but is
  // still kept.
  particles.push_back(MakeParticle(0.1f + 1e-6f, 2.0f));          // dying
  animator->Update(particles, emitter->GetFrameState(), 0.1f);
  ASSERT_EQ(particles.size(), 2u);
  // Birth: key 0 where it is not above key 1, one below key 1's side otherwise.
  EXPECT_EQ(particles[0].color.r, 10);
  // Key 1 towards key 0 at weight 255: g is 100 + floor(100 × 255 / 256) = 199, while r is 100 -
  // ceil(90 × 255 / 256) = 10.
  EXPECT_EQ(particles[0].color.g, 199);
  EXPECT_EQ(particles[0].color.b, 50);
  EXPECT_EQ(particles[0].color.a, 0);
  // Death: key 4.
  EXPECT_EQ(particles[1].color.r, 250);
  EXPECT_EQ(particles[1].color.g, 0);
  EXPECT_EQ(particles[1].color.b, 128);
  EXPECT_EQ(particles[1].color.a, 77);
  // Without colour animation the colour stays.
  animator->m_DoesAnimateColor = false;
  particles[0].color = ColorRGBA32(255, 255, 255, 255);
  // dt 0 with colour animation off: the colour set just before must stay.
  animator->Update(particles, emitter->GetFrameState(), 0.0f);
  EXPECT_EQ(particles[0].color.g, 255);
}

TEST_F(ParticleSystemTest, DampingForcesAndStopSimulation) {
  EllipsoidParticleEmitter* emitter = MakeEmitter(true);
  ParticleAnimator* animator = AnimatorOf(emitter);
  ParticleArray& particles = emitter->GetParticles();
  particles.push_back(MakeParticle(5, 5));
  particles[0].velocity = Vector3f(1, 2, 3);
  particles[0].size = 0.3f;
  // Damping 1 and no growth: velocity and size exactly as they were.
  animator->Update(particles, emitter->GetFrameState(), 0.25f);
  EXPECT_EQ(particles[0].velocity, Vector3f(1, 2, 3));
  EXPECT_EQ(particles[0].size, 0.3f);
  // The position moves by v × dt: (1, 2, 3) × 0.25.
  EXPECT_EQ(particles[0].position, Vector3f(0.25f, 0.5f, 0.75f));
  // Damping 0: only this frame's force is left.
  animator->m_Damping = 0.0f;
  animator->m_Force = Vector3f(0, -8, 0);
  animator->Update(particles, emitter->GetFrameState(), 0.25f);
  // (0, -8, 0) × 0.25 = (0, -2, 0), and the old velocity is gone.
  EXPECT_EQ(particles[0].velocity, Vector3f(0, -2, 0));
  // dt 0: no ageing or movement, but the random force still draws 3 values.
  const Particle before = particles[0];
  const RandomGenerator random = gRandomParticleAnimator;
  animator->m_Damping = 1.0f;
  animator->m_Force = Vector3f(0, 0, 0);
  animator->Update(particles, emitter->GetFrameState(), 0.0f);
  EXPECT_EQ(particles[0].energy, before.energy);
  EXPECT_EQ(particles[0].position, before.position);
  // Three draws are made even with dt 0 and all forces zero.
  EXPECT_EQ(DrawsBetween(random, gRandomParticleAnimator), 3);
  // Frozen: nothing ages, moves or dies, while the emitter fills the free room.
  animator->m_StopSimulation = true;
  particles.clear();
  emitter->m_MinEmission = emitter->m_MaxEmission = 10;
  emitter->m_MinEnergy = emitter->m_MaxEnergy = 0.5f;
  for (int frame = 0; frame < 10; ++frame) emitter->Update(1.0f);
  // The reserve bounds the frozen emitter: once 6 particles fill it, later frames add none,
  // because none die.
  EXPECT_EQ(particles.size(), 6u);  // the reserve: 10 x 0.5 + 1
  // No energy dropped to 0.5, the start value, so no particle aged.
  for (const Particle& p : particles) EXPECT_GT(p.energy, 0.5f);
}

TEST_F(ParticleSystemTest, AutodestructWants) {
  struct Case {
    int state;  // 0 off, 1 armed, 2 armed and particles seen
    bool hasEmitted, isEmitting;
    bool wants;
  };
  const Case cases[] = {
      {0, true, false, false}, {1, false, false, false}, {1, true, true, false},
      {1, true, false, true},  {2, false, true, true},   {2, true, true, true},
  };
  for (const Case& c : cases) {
    EllipsoidParticleEmitter* emitter = MakeEmitter(true);
    ParticleAnimator* animator = AnimatorOf(emitter);
    // SetAutodestruct arms the animator (state 1); an update over a non-empty array then moves it
    // to state 2.
    animator->SetAutodestruct(c.state != 0);
    if (c.state == 2) {
      ParticleArray seen{MakeParticle(1, 1)};
      animator->Update(seen, emitter->GetFrameState(), 0.0f);
    }
    EXPECT_EQ(animator->GetAutodestructState(), c.state);
    ParticleFrameState state;
    state.hasEmitted = c.hasEmitted;
    state.isEmitting = c.isEmitting;
    // By the table, an armed animator that has seen no particles wants destruction only once
    // emitting has happened and stopped; after particles were seen it wants it in both listed
    // cases.
    EXPECT_EQ(animator->WantsAutodestruct(state), c.wants) << c.state << c.hasEmitted << c.isEmitting;
  }
}

TEST_F(ParticleSystemTest, BoundsPaddingCoversGrowingParticles) {
  struct Case {
    float maxSize, sizeGrow, maxEnergy, padding;
  };
  const Case cases[] = {
      {0.1f, 0.0f, 3.0f, 1.1f},   // the sum: small particles keep the old padding
      {5.0f, 1.0f, 3.0f, 40.0f},  // 5 x 2^3: they really grow to 40
  };
  for (const Case& c : cases) {
    EllipsoidParticleEmitter* emitter = MakeEmitter(true);
    AnimatorOf(emitter)->m_SizeGrow = c.sizeGrow;
    emitter->m_MinSize = emitter->m_MaxSize = c.maxSize;
    emitter->m_MinEnergy = emitter->m_MaxEnergy = c.maxEnergy;
    // Half a second of emission makes particles, so the frame state holds the padding.
    emitter->Update(0.5f);
    ASSERT_FALSE(emitter->GetParticles().empty());
    EXPECT_FLOAT_EQ(emitter->GetFrameState().maxParticleSize, c.padding);
  }
}

TEST(ParticleUVFrames, FourByTwoTiles) {
  EnsureMeshTestClassesRegistered();
  ParticleRenderer* renderer = static_cast<ParticleRenderer*>(Object::CreateInstance(ClassID(ParticleRenderer)));
  renderer->Reset();
  renderer->m_UVAnimation.xTile = 4;
  renderer->m_UVAnimation.yTile = 2;
  renderer->UpdateUVTiles();
  const std::vector<Rectf>& frames = renderer->GetUVFrames();
  ASSERT_EQ(frames.size(), 8u);
  // Frame 0 is the top-left tile, x 0..0.25 and y 0.5..1; frames run along x, so frame 5 is the
  // second tile of the lower row, at x 0.25 and y 0.
  EXPECT_EQ(frames[0].x, 0.0f);
  EXPECT_EQ(frames[0].y, 0.5f);
  EXPECT_EQ(frames[0].GetXMax(), 0.25f);
  EXPECT_EQ(frames[0].GetYMax(), 1.0f);
  EXPECT_EQ(frames[5].x, 0.25f);
  EXPECT_EQ(frames[5].y, 0.0f);
  // A newborn (energy above its start) shows frame 0, half life frame 4;
  // two cycles wrap.
  EXPECT_EQ(GetParticleUVFrame(3.001f, 3.0f, 8, 8), 0u);
  // The elapsed fraction 1 - 1.5 / 3 = 0.5 times 8 gives frame 4; times 16 it gives 8, which wraps
  // to 0 of 8 tiles; with 0.75 left of 3, 0.75 × 16 = 12 wraps to 4.
  EXPECT_EQ(GetParticleUVFrame(1.5f, 3.0f, 8, 8), 4u);
  EXPECT_EQ(GetParticleUVFrame(1.5f, 3.0f, 16, 8), 0u);
  EXPECT_EQ(GetParticleUVFrame(0.75f, 3.0f, 16, 8), 4u);
  // One tile: no table.
  renderer->m_UVAnimation.xTile = 1;
  renderer->m_UVAnimation.yTile = 0;
  renderer->UpdateUVTiles();
  EXPECT_TRUE(renderer->GetUVFrames().empty());
  // yTile 0 is repaired to 1, and a 1 by 1 grid has no frame table.
  EXPECT_EQ(renderer->m_UVAnimation.yTile, 1);
  DestroySingleObject(renderer);
}

TEST(ParticleRendererConsistency, RepairsShapeTilesAndCycles) {
  EnsureMeshTestClassesRegistered();
  ParticleRenderer* renderer = static_cast<ParticleRenderer*>(Object::CreateInstance(ClassID(ParticleRenderer)));
  renderer->Reset();
  struct Case {
    int stretch, xTile, yTile;
    float cycles;
    int messages;
  };
  // Stretch 5 with a 4 by 2 grid and 3 cycles is valid and logs nothing; every other case logs one
  // message: stretch 6 or -1, a 100000 by 100000 grid, or cycles of 1e30 or NaN.
  const Case cases[] = {{5, 4, 2, 3, 0}, {6, 4, 2, 1, 1}, {-1, 1, 1, 1, 1}, {0, 100000, 100000, 1, 1},
                        {0, 2, 2, 1e30f, 1}, {0, 2, 2, kNaN, 1}};
  for (const Case& c : cases) {
    // The renderer is reused, but every field the check repairs is set again for each case.
    renderer->m_StretchParticles = c.stretch;
    renderer->m_UVAnimation.xTile = c.xTile;
    renderer->m_UVAnimation.yTile = c.yTile;
    renderer->m_UVAnimation.cycles = c.cycles;
    ConsoleCapture console;
    renderer->CheckConsistency();
    EXPECT_EQ(console.Count("ParticleRenderer:"), c.messages) << c.stretch;
    EXPECT_GE(renderer->m_StretchParticles, 0);
    EXPECT_LE(renderer->m_StretchParticles, 5);
    const double frames = double(renderer->m_UVAnimation.xTile) * double(renderer->m_UVAnimation.yTile);
    // After repair, frames × cycles must fit in an int; the product is computed in double so that
    // the check itself cannot overflow.
    EXPECT_LE(frames * double(renderer->m_UVAnimation.cycles), double(std::numeric_limits<int>::max()));
    EXPECT_FALSE(std::isnan(renderer->m_UVAnimation.cycles));
  }
  DestroySingleObject(renderer);
}

}  // namespace
