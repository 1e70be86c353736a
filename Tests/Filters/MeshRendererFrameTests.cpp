// Mesh renderers drawn by a camera through the render loop on the real
// context: a cube of two submeshes with three materials (the third draws
// the last submesh again, blended over it), two such cubes merged into one
// batch per pass, the frame compared with colours computed here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ShaderBuilder.h"
#include "External/pixwright/Library/properties.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

const int kWidth = 64, kHeight = 48;

class MeshRendererFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMeshTestClassesRegistered();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
  }
  // Renderers leave the scene once the pending updates run.
  void TearDown() override { rig.TearDown([] { UpdateDirtyRenderers(); }); }
  Material* MaterialOf(const std::string& text) { return rig.MaterialOf(text); }
  // A unit cube: the face towards the camera (-z) split down the middle,
  // its left half and the five other faces in submesh 0, its right half in
  // submesh 1.
  Mesh* TwoPartCube() {
    Mesh* mesh = NewTestMesh();
    // The mesh joins the rig's object list so the rig's teardown releases it along with the other
    // objects.
    objects.insert(objects.begin(), mesh);
    std::vector<Vector3f> positions;
    std::vector<uint32_t> first, second;
    // Appends four corners and two triangles fanned from the first corner; the first call has base
    // 0 and gives 0,1,2,0,2,3, and the second has base 4 and gives 4,5,6,4,6,7.
    auto quad = [&](Vector3f a, Vector3f b, Vector3f c, Vector3f d, std::vector<uint32_t>& to) {
      const uint32_t base = uint32_t(positions.size());
      positions.insert(positions.end(), {a, b, c, d});
      to.insert(to.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const float h = 0.5f;
    // The face at z = -h is cut at x = 0: this quad spans x from -h to 0 and goes to submesh 0,
    // while the next quad spans 0 to h and is the only content of submesh 1.
    quad({-h, -h, -h}, {-h, h, -h}, {0, h, -h}, {0, -h, -h}, first);
    quad({0, -h, -h}, {0, h, -h}, {h, h, -h}, {h, -h, -h}, second);
    quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, first);
    quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, first);
    quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, first);
    quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, first);
    quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, first);
    EXPECT_TRUE(mesh->SetVertices(positions.data(), int(positions.size())));
    // The count is raised to two before submesh 1's triangles are set, so that index 1 is within
    // the count.
    mesh->SetSubMeshCount(2);
    EXPECT_TRUE(mesh->SetTriangles(first.data(), uint32_t(first.size()), 0, false));
    EXPECT_TRUE(mesh->SetTriangles(second.data(), uint32_t(second.size()), 1, false));
    // The bounds come from the positions set above, the box from -0.5 to 0.5 on each axis.
    mesh->RecalculateBounds();
    return mesh;
  }
  MeshRenderer* Cube(Mesh* mesh, const Vector3f& at, const std::vector<Material*>& materials) {
    // The component names form a list ended by nullptr; the renderer is added separately below.
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("cube", "Transform", "MeshFilter", nullptr);
    gameObjects.push_back(gameObject);
    gameObject->QueryComponent<Transform>()->SetPosition(at);
    gameObject->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, ClassID(MeshRenderer)));
    // The material slots are sized first, so each SetMaterial call below writes an index that
    // already exists.
    renderer->SetMaterialCount(int(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i) renderer->SetMaterial(PPtr<Material>(materials[i]), int(i));
    return renderer;
  }

  CameraFrameRig rig;
  // These references alias the rig's fields and are bound when the fixture is built. They are
  // declared after rig, so rig is constructed first, and the values that rig.SetUp assigns later
  // are seen through them.
  RenderManager*& manager = rig.manager;
  RenderSettings*& settings = rig.settings;
  Scene*& scene = rig.scene;
  Camera*& camera = rig.camera;
  std::unique_ptr<TestFramebuffer>& framebuffer = rig.framebuffer;
  std::vector<Korvo::GameObject*>& gameObjects = rig.gameObjects;
  std::vector<Object*>& objects = rig.objects;
};

TEST_F(MeshRendererFrameTest, TwoSubmeshesThreeMaterialsBatchedPerPass) {
  const float background[3] = {0.1f, 0.2f, 0.3f};
  const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0};
  const float overlay[4] = {0, 0, 1, 0.5f};
  camera->SetBackgroundColor(ColorRGBA(background[0], background[1], background[2], 1));
  Material* left = MaterialOf("Shader \"Left\" { SubShader { Pass { Cull Off Color (1, 0, 0, 1) } } }");
  Material* right = MaterialOf("Shader \"Right\" { SubShader { Pass { Cull Off Color (0, 1, 0, 1) } } }");
  Material* over = MaterialOf(
      "Shader \"Over\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { Cull Off ZWrite Off ZTest LEqual"
      " Blend SrcAlpha OneMinusSrcAlpha Color (0, 0, 1, 0.5) } } }");
  Mesh* mesh = TwoPartCube();
  // Each cube is centred at z = 6 with half-size 0.5, so its camera-facing side is at z = 5.5; the
  // probes below sit on that plane at x ± 0.25 from each centre.
  const Vector3f at[2] = {Vector3f(-1, 0, 6), Vector3f(1, 0, 6)};
  for (const Vector3f& p : at) Cube(mesh, p, {left, right, over});

  // Renderers enter the scene at the next pass.
  EXPECT_EQ(scene->GetNodeCount(), 0);
  // Both renderers are added to the scene here, which is why the node count goes from 0 to 2.
  UpdateDirtyRenderers();
  EXPECT_EQ(scene->GetNodeCount(), 2);
  // Resetting the stats means they count only the render below.
  GetGfxDevice().GetFrameStats().ResetFrame();
  camera->Cull();
  camera->Render(kRenderFlagSetRenderTarget);
  const GfxDeviceStats::DrawStats& stats = GetGfxDevice().GetFrameStats().GetDraw();
  // Per pass, both cubes in one merged draw: submesh 0, submesh 1, and the
  // third material's pass over submesh 1 again.
  EXPECT_EQ(stats.batches, 3);
  // Three merged batches of two cubes each give six batched objects.
  EXPECT_EQ(stats.batchedObjects, 6);

  const std::vector<unsigned char> pixels = framebuffer->Read();
  struct Probe {
    const char* what;
    Vector3f at;
    float expected[3];
  };
  float blended[3];
  // The overlay's alpha is 0.5, so the result is half blue plus half green, which is (0, 0.5,
  // 0.5).
  for (int c = 0; c < 3; ++c) blended[c] = overlay[c] * overlay[3] + green[c] * (1 - overlay[3]);
  const Probe probes[] = {
      {"left half of the first cube", Vector3f(-1.25f, 0, 5.5f), {red[0], red[1], red[2]}},
      {"right half of the first cube", Vector3f(-0.75f, 0, 5.5f), {blended[0], blended[1], blended[2]}},
      {"left half of the second cube", Vector3f(0.75f, 0, 5.5f), {red[0], red[1], red[2]}},
      {"right half of the second cube", Vector3f(1.25f, 0, 5.5f), {blended[0], blended[1], blended[2]}},
      {"background", Vector3f(0, 2, 6), {background[0], background[1], background[2]}},
  };
  // This allows up to three 8-bit steps of error per channel.
  const float tolerance = 3.0f / 255;
  for (const Probe& probe : probes) {
    const Vector3f screen = camera->WorldToScreenPoint(probe.at);
    // Truncating the screen coordinates selects the pixel that contains the projected point.
    const int x = int(screen.x), y = int(screen.y);
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << probe.what;
    const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c] / 255.0f, probe.expected[c], tolerance) << probe.what << " " << c;
  }
}

TEST_F(MeshRendererFrameTest, MultiPassObjectsAreDrawnOneByOne) {
  Material* twoPass = MaterialOf(
      "Shader \"Two\" { SubShader { Pass { Cull Off Color (1, 0, 0, 1) }"
      " Pass { Cull Off ZTest LEqual Blend SrcAlpha OneMinusSrcAlpha Color (0, 0, 1, 0.25) } } }");
  Mesh* mesh = TwoPartCube();
  Cube(mesh, Vector3f(-1, 0, 6), {twoPass});
  Cube(mesh, Vector3f(1, 0, 6), {twoPass});
  UpdateDirtyRenderers();
  GetGfxDevice().GetFrameStats().ResetFrame();
  camera->Cull();
  camera->Render(kRenderFlagSetRenderTarget);
  const GfxDeviceStats::DrawStats& stats = GetGfxDevice().GetFrameStats().GetDraw();
  // No batches are expected, because the material has two passes.
  EXPECT_EQ(stats.batches, 0);
  // Two cubes, two passes each, one draw per pass.
  EXPECT_EQ(stats.calls, 4);
  const std::vector<unsigned char> pixels = framebuffer->Read();
  // The second pass blends a quarter of blue over the first's red.
  const float expected[3] = {0.75f, 0, 0.25f};
  // The probes land on the left half of the first cube and on the right half of the second.
  for (const Vector3f& at : {Vector3f(-1.25f, 0, 5.5f), Vector3f(1.25f, 0, 5.5f)}) {
    const Vector3f screen = camera->WorldToScreenPoint(at);
    const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, int(screen.x), int(screen.y));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c] / 255.0f, expected[c], 3.0f / 255) << c;
  }
}

}  // namespace
