// Physics through the engine against the library underneath, in the same
// run: 1000 boxes falling on a plane, ms per fixed step through the physics
// manager (the kit over Bullet, the pose write-back and the reports)
// against Bullet stepping the same world directly; and 100k all-hits ray
// casts into 1000 box colliders through the manager against the library's
// own ray test. Both sides of a pair run the same fixed number of
// iterations from the same start, so they simulate the same motion. The
// ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Platform/PhysicsKit/BulletPhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Threads/Thread.h"

namespace {

constexpr int kSide = 10;  // 10 x 10 x 10 boxes
constexpr int kSteps = 300;
constexpr int kRays = 100000;
constexpr float kFixedDelta = 0.02f;
// Iterations() appends "/iterations:300" to the registered name, so the step keys must carry it to
// match the reporter's records.
const char* const kEngineStep = "BM_EngineStep1000Boxes/iterations:300";
const char* const kBulletStep = "BM_BulletStep1000Boxes/iterations:300";
const char* const kEngineRays = "BM_EngineRaycastAll100kInto1000Boxes";
const char* const kBulletRays = "BM_BulletRayTest100kInto1000Boxes";

struct Engine {
  PhysicsManager* physics = nullptr;
  std::vector<Korvo::GameObject*> objects;
};

Engine& StartEngine() {
  // The engine is set up once and shared by all four benchmarks; the kit is a static so it
  // outlives the installation that points at it.
  static Engine engine = [] {
    Thread::SetMainThread();
    static physkit::BulletPhysicsKit kit;
    InstallPhysicsKit(&kit);
    InitializeEngineClasses();
    TimeManager* time = static_cast<TimeManager*>(Object::CreateInstance(ClassID(TimeManager)));
    time->Reset();
    time->PostLoad(0);
    // The time manager is put into the context before the physics manager is created, and PostLoad
    // runs only after the physics manager is registered too.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    Engine e;
    e.physics = static_cast<PhysicsManager*>(Object::CreateInstance(ClassID(PhysicsManager)));
    e.physics->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, e.physics);
    e.physics->PostLoad(0);
    return e;
  }();
  return engine;
}

// Each object is recorded so that ClearEngine can destroy it; without a Rigidbody, the box is a
// static collider.
Korvo::GameObject* MakeBox(Engine& engine, const Vector3f& position, const Vector3f& scale, bool body) {
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("box", "Transform", nullptr);
  Transform& transform = *gameObject->QueryComponent<Transform>();
  transform.SetPosition(position);
  transform.SetLocalScale(scale);
  if (body) AddComponentByName(*gameObject, "Rigidbody");
  AddComponentByName(*gameObject, "BoxCollider");
  engine.objects.push_back(gameObject);
  return gameObject;
}

void ClearEngine(Engine& engine) {
  for (Korvo::GameObject* gameObject : engine.objects) DestroyGameObjectHierarchy(*gameObject);
  engine.objects.clear();
}

Vector3f FallingBoxPosition(int i, int j, int k) { return Vector3f(1.5f * i, 1.0f + 1.5f * k, 1.5f * j); }
Vector3f GridBoxPosition(int i, int j, int k) { return Vector3f(2.0f * i, 2.0f * j, 2.0f * k); }
// The rays run along z through the grid's columns, offset a little from
// their centres so that each meets the ten boxes of its column.
Vector3f RayOrigin(int r) {
  // For r = 123: column 23, jitter 0.3 * 1 / 7 ≈ 0.043, origin (6.043, 3.957, -5). The largest
  // jitter, 0.3 * 6 / 7 ≈ 0.26, stays inside the 0.5 half width of a box.
  const int column = r % (kSide * kSide);
  const float jitter = 0.3f * float((r / (kSide * kSide)) % 7) / 7.0f;
  return Vector3f(2.0f * (column % kSide) + jitter, 2.0f * (column / kSide) - jitter, -5.0f);
}

void BM_EngineStep1000Boxes(benchmark::State& state) {
  Engine& engine = StartEngine();
  // A scale of 200 x 1 x 200 centred at y -0.5 puts the ground's top face at y 0.
  MakeBox(engine, Vector3f(0, -0.5f, 0), Vector3f(200, 1, 200), false);
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j)
      for (int k = 0; k < kSide; ++k) MakeBox(engine, FallingBoxPosition(i, j, k), Vector3f(1, 1, 1), true);
  for (auto _ : state) engine.physics->FixedUpdate();
  ClearEngine(engine);
}
BENCHMARK(BM_EngineStep1000Boxes)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

struct BulletWorld {
  btDefaultCollisionConfiguration configuration;
  // Members are built in declaration order, so the configuration, dispatcher, broadphase and
  // solver all exist before the world that takes their addresses.
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  BulletWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
  ~BulletWorld() {
    // Bodies are removed from the world before the member vectors destroy them.
    for (auto& body : bodies) world.removeRigidBody(body.get());
  }
  void AddBox(const btVector3& position, const btVector3& halfExtents, float mass) {
    shapes.emplace_back(new btBoxShape(halfExtents));
    btVector3 inertia(0, 0, 0);
    // A mass of zero makes a static body, which keeps zero inertia.
    if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
    states.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), position)));
    bodies.emplace_back(new btRigidBody(mass, states.back().get(), shapes.back().get(), inertia));
    world.addRigidBody(bodies.back().get());
  }
};

void BM_BulletStep1000Boxes(benchmark::State& state) {
  BulletWorld bullet;
  // The solver iteration count is copied from the engine's physics manager so that both sides
  // solve with the same count.
  bullet.world.getSolverInfo().m_numIterations = StartEngine().physics->GetSolverIterationCount();
  // The half extents of 100, 0.5, 100 match the engine ground's 200 x 1 x 200 scale.
  bullet.AddBox(btVector3(0, -0.5f, 0), btVector3(100, 0.5f, 100), 0.0f);
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j)
      for (int k = 0; k < kSide; ++k) {
        const Vector3f p = FallingBoxPosition(i, j, k);
        bullet.AddBox(btVector3(p.x, p.y, p.z), btVector3(0.5f, 0.5f, 0.5f), 1.0f);
      }
  // With maxSubSteps 0, Bullet takes one step of exactly kFixedDelta per iteration, with no
  // accumulation or interpolation.
  for (auto _ : state) bullet.world.stepSimulation(kFixedDelta, 0, kFixedDelta);
}
BENCHMARK(BM_BulletStep1000Boxes)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

void BM_EngineRaycastAll100kInto1000Boxes(benchmark::State& state) {
  Engine& engine = StartEngine();
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j)
      for (int k = 0; k < kSide; ++k) MakeBox(engine, GridBoxPosition(i, j, k), Vector3f(1, 1, 1), false);
  const float infinity = std::numeric_limits<float>::infinity();
  size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int r = 0; r < kRays; ++r)
      hits += engine.physics->RaycastAll(RayOrigin(r), Vector3f(0, 0, 1), infinity, 0xFFFFFFFFu).size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
  ClearEngine(engine);
}
BENCHMARK(BM_EngineRaycastAll100kInto1000Boxes)->Unit(benchmark::kMillisecond);

void BM_BulletRayTest100kInto1000Boxes(benchmark::State& state) {
  BulletWorld bullet;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j)
      for (int k = 0; k < kSide; ++k) {
        const Vector3f p = GridBoxPosition(i, j, k);
        bullet.AddBox(btVector3(p.x, p.y, p.z), btVector3(0.5f, 0.5f, 0.5f), 0.0f);
      }
  // Since no simulation step runs before the ray tests, the bounding boxes are refreshed here
  // once.
  bullet.world.updateAabbs();
  size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int r = 0; r < kRays; ++r) {
      const Vector3f o = RayOrigin(r);
      // The end point 1e4 beyond the origin lies far past the last grid box at z 18, so the finite
      // segment covers what the engine's infinite ray meets.
      const btVector3 from(o.x, o.y, o.z), to(o.x, o.y, o.z + 1e4f);
      btCollisionWorld::AllHitsRayResultCallback callback(from, to);
      bullet.world.rayTest(from, to, callback);
      // Only the last iteration's count survives, because hits is reset at the start of each
      // iteration.
      hits += size_t(callback.m_collisionObjects.size());
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
}
BENCHMARK(BM_BulletRayTest100kInto1000Boxes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double engine = 0, bullet = 0;
    // Each ratio line is printed only when both sides of its pair were recorded.
    if (reporter.Time(kEngineStep, engine) && reporter.Time(kBulletStep, bullet))
      std::printf("1000 falling boxes: engine %.3f ms per fixed step, Bullet directly %.3f ms (%.2fx)\n", engine,
                  bullet, engine / bullet);
    if (reporter.Time(kEngineRays, engine) && reporter.Time(kBulletRays, bullet))
      std::printf("100k all-hits ray casts: engine %.1f ms, Bullet's ray test %.1f ms (%.2fx)\n", engine, bullet,
                  engine / bullet);
  });
}
