// The skinned mesh renderer on real game objects and the device: the update
// list and its per-frame pass on the job scheduler, immediate skinning for
// bounds and drawing, and the refusals of inconsistent skins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

class SkinnedMeshRendererTestAccess {
 public:
  static void SetQuality(SkinnedMeshRenderer& renderer, int quality) { renderer.m_Quality = quality; }
  // As a renderer loaded with "m_DirtyAABB" set.
  static void SetDirty(SkinnedMeshRenderer& renderer) { renderer.m_DirtyAABB = true; }
};

namespace {

const Vector3f kZero(0, 0, 0);

// An arm along x: two bones at x 0 and x 1, vertices at x 0, 0.5, 1, 1.5, 2
// (top and bottom), the first half on bone 0, the rest on bone 1.
struct Arm {
  Korvo::GameObject* root = nullptr;
  Transform* bones[2] = {};
  SkinnedMeshRenderer* renderer = nullptr;
};

class SkinnedMeshRendererTest : public MeshDeviceTest {
 protected:
  void SetUp() override {
    MeshDeviceTest::SetUp();
    scene = static_cast<Scene*>(MakeTestManager(ClassID(Scene), ManagerContext::kScene));
  }
  void TearDown() override {
    for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
    gameObjects.clear();
    UpdateDirtyRenderers();
    EXPECT_TRUE(SkinnedMeshRenderer::GetUpdateList().empty());
    RemoveTestManager(scene, ManagerContext::kScene);
    MeshDeviceTest::TearDown();
  }

  Korvo::GameObject* MakeObject(const char* name) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObjects.push_back(gameObject);
    return gameObject;
  }

  Mesh* ArmMesh(int maxBoneIndex = 1, int bindPoses = 2) {
    Mesh* mesh = MakeMesh();
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<BoneInfluence> skin;
    for (int i = 0; i < 5; ++i) {
      for (float y : {-0.1f, 0.1f}) {
        positions.push_back(Vector3f(0.5f * float(i), y, 0));
        normals.push_back(Vector3f(0, 0, 1));
        uv.push_back(Vector2f(0.25f * float(i), y > 0 ? 1.0f : 0.0f));
        BoneInfluence b;
        b.weight[0] = 1.0f;
        b.boneIndex[0] = i < 2 ? 0 : (i == 4 ? maxBoneIndex : 1);
        skin.push_back(b);
      }
    }
    EXPECT_TRUE(mesh->SetVertices(positions.data(), int(positions.size())));
    EXPECT_TRUE(mesh->SetNormals(normals.data(), int(normals.size())));
    EXPECT_TRUE(mesh->SetUV(uv.data(), int(uv.size())));
    EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), int(skin.size())));
    std::vector<uint16_t> indices;
    for (uint16_t i = 0; i < 4; ++i) {
      const uint16_t a = uint16_t(2 * i);
      for (uint16_t k : {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3), uint16_t(a + 2)})
        indices.push_back(k);
    }
    EXPECT_TRUE(mesh->SetTrianglesFrom16Bit(indices.data(), uint32_t(indices.size()), 0, false));
    std::vector<Matrix4x4f> poses;
    for (int i = 0; i < bindPoses; ++i) {
      Matrix4x4f pose;
      pose.SetTranslate(Vector3f(-float(i), 0, 0));  // the inverse of the bone's rest place
      poses.push_back(pose);
    }
    mesh->SetBindposes(poses.data(), int(poses.size()));
    return mesh;
  }

  // persistent: as a renderer loaded from a file, which takes no bounds
  // when it gets its mesh (and so has no buffer channels yet).
  Arm MakeArm(Mesh* mesh, int boneCount = 2, bool persistent = false) {
    Arm arm;
    arm.root = MakeObject("arm");
    std::vector<PPtr<Transform>> bones;
    for (int i = 0; i < boneCount; ++i) {
      Korvo::GameObject* bone = MakeObject("bone");
      Transform* transform = bone->QueryComponent<Transform>();
      transform->SetPosition(Vector3f(float(i), 0, 0));
      if (i < 2) arm.bones[i] = transform;
      bones.push_back(PPtr<Transform>(transform));
    }
    arm.renderer = static_cast<SkinnedMeshRenderer*>(AddComponent(*arm.root, ClassID(SkinnedMeshRenderer)));
    arm.renderer->SetBones(bones);
    SkinnedMeshRendererTestAccess::SetQuality(*arm.renderer, 1);
    arm.renderer->SetIsPersistent(persistent);
    arm.renderer->SetSharedMesh(PPtr<Mesh>(mesh));
    return arm;
  }

  // The vertex buffer's bytes.
  static std::vector<uint8_t> BufferBytes(VBO& vbo) {
    VertexStreams streams;
    vbo.MapVertexStreamsForRead(streams);
    const uint8_t* data = static_cast<const uint8_t*>(streams.channel[0]);
    std::vector<uint8_t> bytes(data, data + vbo.GetVertexDataSize());
    vbo.UnmapVertexStreams();
    return bytes;
  }

  static void ClearBuffer(VBO& vbo) {
    VertexStreams streams;
    ASSERT_TRUE(vbo.MapVertexStreams(streams, 0));
    std::memset(streams.channel[0], 0, vbo.GetVertexDataSize());
    vbo.UnmapVertexStreams();
  }

  Scene* scene = nullptr;
  std::vector<Korvo::GameObject*> gameObjects;
};

ChannelBindingSet Channels(uint32_t mask) {
  ChannelBindingSet channels;
  channels.sourceMask = mask;
  return channels;
}

TEST_F(SkinnedMeshRendererTest, RunTimeRendererGetsItsBoundsAtOnce) {
  Arm arm = MakeArm(ArmMesh());
  // Rest pose: the mesh's own box, and the dirty flag taken.
  EXPECT_FALSE(arm.renderer->IsSkinnedBoundsDirty());
  EXPECT_EQ(arm.renderer->GetSkinnedBounds(), AABB(Vector3f(1, 0, 0), Vector3f(1, 0.1f, 0)));
  EXPECT_EQ(arm.renderer->GetBufferChannels(), kVertexMaskPosition | kVertexMaskTexCoord0);
}

TEST_F(SkinnedMeshRendererTest, WorldBoundsWithDirtyBoundsSkinAtOnce) {
  Arm arm = MakeArm(ArmMesh());
  // Bone 1 turned 90 degrees about z: its vertices (x 1 .. 2) stand up to y 1.
  arm.bones[1]->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
  arm.root->QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
  // Setting bones does not dirty the bounds: they stay the rest pose's.
  arm.renderer->SetBones(arm.renderer->GetBones());
  EXPECT_FALSE(arm.renderer->IsSkinnedBoundsDirty());
  EXPECT_NEAR(arm.renderer->GetSkinnedBounds().GetMax().x, 2.0f, 1e-6f);
  SkinnedMeshRendererTestAccess::SetDirty(*arm.renderer);
  AABB world;
  arm.renderer->GetWorldAABB(world);
  EXPECT_FALSE(arm.renderer->IsSkinnedBoundsDirty());
  EXPECT_NEAR(world.GetMin().x, 0.0f, 1e-5f);  // the bones, not the renderer, place the vertices
  EXPECT_NEAR(world.GetMax().x, 1.1f, 1e-5f);
  EXPECT_NEAR(world.GetMin().y, -0.1f, 1e-5f);
  EXPECT_NEAR(world.GetMax().y, 1.0f, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, BindPoseAndBoneIndexChecks) {
  struct Case {
    const char* name;
    int bones, bindPoses, maxIndex;
    bool skinned;
  };
  const Case cases[] = {
      {"three bones, largest index 2", 3, 3, 2, true},
      {"three bones, largest index 3", 3, 3, 3, false},
      {"bind poses fewer than bones", 3, 2, 1, false},
      // A negative index names no bone (a damaged file): refused, never read.
      {"three bones, an index of -3", 3, 3, -3, false},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    Arm arm = MakeArm(ArmMesh(c.maxIndex, c.bindPoses), c.bones);
    SkinMeshInfo job;
    const bool made = arm.renderer->PrepareSkinJob(kVertexMaskPosition, job, 0);
    EXPECT_EQ(made, c.skinned) << c.name;
    if (made) {
      SkinVertices(job);
      arm.renderer->ApplySkinJobResult(job);
      ReleaseSkinMeshInfo(job);
    }
    const int messages = console.Count("Number of bind poses doesn't match number of bones in skinned mesh.");
    EXPECT_EQ(messages > 0, !c.skinned) << c.name << console.Text();
    if (!c.skinned) {
      EXPECT_EQ(arm.renderer->GetSkinnedBounds(), AABB(kZero, kZero)) << c.name;
    }
  }
}

TEST_F(SkinnedMeshRendererTest, AllBonesMissingIsNotSkinned) {
  Arm arm = MakeArm(ArmMesh());
  std::vector<PPtr<Transform>> missing(2);
  arm.renderer->SetBones(missing);
  SkinMeshInfo job;
  EXPECT_FALSE(arm.renderer->PrepareSkinJob(kVertexMaskPosition, job, 0));
  EXPECT_EQ(arm.renderer->GetSkinnedBounds(), AABB(kZero, kZero));
  // One missing bone of two is the identity: the job is made.
  missing[0] = PPtr<Transform>(arm.bones[0]);
  arm.renderer->SetBones(missing);
  ASSERT_TRUE(arm.renderer->PrepareSkinJob(kVertexMaskPosition, job, 0));
  EXPECT_EQ(std::memcmp(&job.boneMatrices[1], &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0);
  SkinVertices(job);
  arm.renderer->ApplySkinJobResult(job);
  ReleaseSkinMeshInfo(job);
}

TEST_F(SkinnedMeshRendererTest, QualityOutsideTheAllowedValuesIsRepairedOnce) {
  Arm arm = MakeArm(ArmMesh());
  for (int quality : {0, 1, 2, 4}) {
    ConsoleCapture console;
    SkinnedMeshRendererTestAccess::SetQuality(*arm.renderer, quality);
    arm.renderer->CheckConsistency();
    EXPECT_EQ(arm.renderer->GetQuality(), quality);
    EXPECT_EQ(console.Text(), "");
  }
  for (int quality : {3, -1, 5, 1 << 30}) {
    ConsoleCapture console;
    SkinnedMeshRendererTestAccess::SetQuality(*arm.renderer, quality);
    arm.renderer->CheckConsistency();
    EXPECT_EQ(arm.renderer->GetQuality(), 0);
    EXPECT_EQ(console.Count("SkinnedMeshRenderer quality"), 1) << console.Text();
  }
  // 0 takes the quality level's count (2 without quality settings).
  EXPECT_EQ(arm.renderer->GetBonesPerVertex(), 2);
}

TEST_F(SkinnedMeshRendererTest, BoundsOnlyJobsAndTheListWalk) {
  // Three renderers only listed for their dirty bounds (never drawn, not
  // visible): each pass's bounds-only job takes them off the list while
  // the pass walks it.
  std::vector<Arm> arms;
  for (int i = 0; i < 3; ++i) {
    arms.push_back(MakeArm(ArmMesh(), 2, true));
    arms.back().bones[1]->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    EXPECT_TRUE(arms.back().renderer->IsSkinnedBoundsDirty());
    arms.back().renderer->UpdateListMembership(true);
  }
  ASSERT_EQ(SkinnedMeshRenderer::GetUpdateList().Size(), 3u);
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes(nullptr);
  EXPECT_EQ(SkinnedMeshRenderer::GetUpdateList().Size(), 0u);
  for (Arm& arm : arms) {
    EXPECT_FALSE(arm.renderer->IsSkinnedBoundsDirty());
    EXPECT_EQ(arm.renderer->GetBufferChannels(), 0u);  // positions only, into the job's own buffer
    const AABB& box = arm.renderer->GetSkinnedBounds();
    EXPECT_NEAR(box.GetMin().x, 0.0f, 1e-5f);
    EXPECT_NEAR(box.GetMax().x, 1.1f, 1e-5f);
    EXPECT_NEAR(box.GetMax().y, 1.0f, 1e-5f);
  }
}

TEST_F(SkinnedMeshRendererTest, FirstDrawAfterBecomingVisibleSkinsAtOnce) {
  Arm arm = MakeArm(ArmMesh());
  const uint32_t mask = kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTexCoord0;
  arm.renderer->Render(0, Channels(mask));  // fills the buffer for the pass's channels
  ASSERT_EQ(arm.renderer->GetBufferChannels(), mask);
  const std::vector<uint8_t> rest = BufferBytes(*arm.renderer->GetVBO());
  arm.bones[1]->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
  // Same channels, nothing new: the draw uses what the buffer holds.
  arm.renderer->Render(0, Channels(mask));
  EXPECT_EQ(BufferBytes(*arm.renderer->GetVBO()), rest);
  arm.renderer->OnBecameVisible();
  EXPECT_TRUE(arm.renderer->IsInUpdateList());
  arm.renderer->Render(0, Channels(mask));
  const std::vector<uint8_t> turned = BufferBytes(*arm.renderer->GetVBO());
  EXPECT_NE(turned, rest);
  // The last vertex (x 2, y 0.1 on bone 1) is now at (0.9, 1).
  float last[3];
  std::memcpy(last, &turned[size_t(9 * 32)], 12);
  EXPECT_NEAR(last[0], 0.9f, 1e-5f);
  EXPECT_NEAR(last[1], 1.0f, 1e-5f);
  arm.renderer->OnBecameInvisible();
  EXPECT_FALSE(arm.renderer->IsInUpdateList());
}

TEST_F(SkinnedMeshRendererTest, SixtyFourRenderersOnWorkersGiveTheSerialBytes) {
  std::vector<Arm> arms;
  for (int i = 0; i < 64; ++i) {
    arms.push_back(MakeArm(ArmMesh()));
    arms.back().renderer->SetUpdateWhenOffscreen(true);
    arms.back().renderer->UpdateListMembership(true);
    arms.back().renderer->Render(0, Channels(kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTexCoord0));
    arms.back().bones[1]->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.02f * float(i)));
  }
  ASSERT_EQ(SkinnedMeshRenderer::GetUpdateList().Size(), 64u);
  auto run = [&](JobScheduler* scheduler) {
    for (Arm& arm : arms) ClearBuffer(*arm.renderer->GetVBO());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(scheduler);
    std::vector<std::vector<uint8_t>> bytes;
    for (Arm& arm : arms) bytes.push_back(BufferBytes(*arm.renderer->GetVBO()));
    return bytes;
  };
  const std::vector<std::vector<uint8_t>> serial = run(nullptr);
  for (int workers : {0, 2, 8}) {
    JobScheduler scheduler(workers, 4, -1);
    EXPECT_EQ(run(&scheduler), serial) << workers << " workers";
  }
  // The renderers differ, so the comparison means something.
  EXPECT_NE(serial[1], serial[40]);
}

}  // namespace
