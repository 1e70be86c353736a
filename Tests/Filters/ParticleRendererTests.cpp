// The particle renderer's quads read back from the device's dynamic buffer
// (size limits, sorting, streaks, plane quads), and a headless frame of a
// skinned arm and additive particles checked at pixels placed by this
// file's own skinning and projection, in colours computed from the keys and
// the texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/ParticleRandom.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/GLSupport/CameraFrameRig.h"

namespace {

// Size of the rig's framebuffer; Screen and the size-limit test use the same aspect, 64 / 48.
const int kWidth = 64, kHeight = 48;
const float kPi = 3.14159265f;

// One vertex as the renderer writes it for the channel mask 0xF; Draw copies the chunk bytes
// straight into these, so field order and sizes must match the writer.
struct QuadVertex {
  Vector3f position;
  Vector3f normal;
  uint8_t color[4];
  float u, v;
};

class ParticleRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMeshTestClassesRegistered();
    // Reseeding makes every random draw repeat from run to run.
    ReseedParticleRandomGenerators();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
    rig.camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
  }
  void TearDown() override { rig.TearDown([] { UpdateDirtyRenderers(); }); }

  Korvo::GameObject* MakeObject(const char* name, const Vector3f& at) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    // Objects are listed in the rig so that its teardown destroys them.
    rig.gameObjects.push_back(gameObject);
    gameObject->QueryComponent<Transform>()->SetPosition(at);
    return gameObject;
  }

  // A system whose particles are set by the test.
  ParticleRenderer* MakeSystem(ParticleEmitter*& emitter) {
    Korvo::GameObject* gameObject = MakeObject("particles", Vector3f(0, 0, 0));
    emitter = static_cast<ParticleEmitter*>(AddComponent(*gameObject, ClassID(EllipsoidParticleEmitter)));
    // With emission off, the emitter's particle array holds only what the test pushes.
    emitter->m_Emit = false;
    ParticleRenderer* renderer = static_cast<ParticleRenderer*>(AddComponent(*gameObject, ClassID(ParticleRenderer)));
    return renderer;
  }

  // Draws the renderer as the camera would and reads the quads back.
  std::vector<QuadVertex> Draw(ParticleRenderer& renderer, size_t particles) {
    rig.manager->SetCurrentCamera(rig.camera);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(rig.camera->GetWorldToCameraMatrix());
    ChannelBindingSet channels;
    // The same mask 0xF is passed to GetChunk below, so the chunk read back has the layout the
    // renderer wrote.
    channels.sourceMask = 0xF;
    renderer.Render(0, channels);
    // The chunk memory still holds what was written last.
    void* vertices = nullptr;
    void* indices = nullptr;
    // Asking for a chunk of the same size, 4 vertices per particle, returns the memory Render just
    // filled.
    EXPECT_TRUE(device.GetDynamicVBO().GetChunk(0xF, uint32_t(4 * particles), 0, kPrimitiveQuads, &vertices, &indices));
    std::vector<QuadVertex> out(4 * particles);
    std::memcpy(out.data(), vertices, out.size() * sizeof(QuadVertex));
    // Releasing with zero vertices and zero indices draws nothing from the re-fetched chunk.
    device.GetDynamicVBO().ReleaseChunk(0, 0);
    return out;
  }

  // Energy equals startEnergy, so the particle is at the start of its life; it is white, and
  // unrotated because every other field is zero.
  static Particle At(const Vector3f& position, float size) {
    Particle p = {};
    p.position = position;
    p.size = size;
    p.energy = p.startEnergy = 1;
    p.color = ColorRGBA32(255, 255, 255, 255);
    return p;
  }

  CameraFrameRig rig;
};

TEST_F(ParticleRendererTest, SizeLimitPerspectiveAndOrthographic) {
  ParticleEmitter* emitter = nullptr;
  ParticleRenderer* renderer = MakeSystem(emitter);
  renderer->m_MaxParticleSize = 0.1f;
  const float depths[3] = {rig.camera->GetNear(), 5.0f, 20.0f};
  // Size 1000 is far over the limit, so every quad is clamped.
  for (float d : depths) emitter->GetParticles().push_back(At(Vector3f(0, 0, d), 1000.0f));
  const float aspect = float(kWidth) / float(kHeight);
  const float tanHalf = std::tan(rig.camera->GetFov() * 0.5f * kPi / 180.0f);
  // Width of the view at the near plane is 2 × near × tan(fov/2) × aspect, with the fov converted
  // from degrees.
  const float nearWidth = 2.0f * rig.camera->GetNear() * tanHalf * aspect;
  std::vector<QuadVertex> quads = Draw(*renderer, 3);
  for (int i = 0; i < 3; ++i) {
    // The test measures each quad's width as the x distance from its vertex 0 to its vertex 1.
    const float width = quads[size_t(4 * i + 1)].position.x - quads[size_t(4 * i)].position.x;
    // At the near plane a tenth of its width, growing with the distance.
    EXPECT_NEAR(width, nearWidth * 0.1f * depths[i] / rig.camera->GetNear(), 1e-3f * depths[i]) << depths[i];
  }
  rig.camera->SetOrthographic(true);
  rig.camera->SetOrthographicSize(2.0f);
  quads = Draw(*renderer, 3);
  for (int i = 0; i < 3; ++i) {
    const float width = quads[size_t(4 * i + 1)].position.x - quads[size_t(4 * i)].position.x;
    // Orthographic size 2 makes the view 4 high and 4 × 64 / 48 ≈ 5.33 wide, so every quad is
    // 0.533 wide whatever its depth.
    EXPECT_NEAR(width, 2.0f * 2.0f * aspect * 0.1f, 1e-4f) << depths[i];
  }
}

TEST_F(ParticleRendererTest, SortedModeIsAStableSortByDepth) {
  ParticleEmitter* emitter = nullptr;
  ParticleRenderer* renderer = MakeSystem(emitter);
  renderer->m_StretchParticles = ParticleRenderer::kSortedBillboard;
  // Reversed depth, with runs of equal depths told apart by size.
  ParticleArray& particles = emitter->GetParticles();
  // x cycles through -1, 0, 1 and z = 4 + i / 4, so four neighbours share a depth; size i names
  // each particle.
  for (int i = 0; i < 40; ++i) particles.push_back(At(Vector3f(float(i % 3) - 1, 0, 4.0f + float(i / 4)), float(i)));
  std::reverse(particles.begin(), particles.end());
  const Matrix4x4f view = rig.camera->GetWorldToCameraMatrix();
  std::vector<Particle> expected = particles;
  // View-space depth of a point uses row 2 of the column-major view matrix; the translation is
  // left out because a constant does not change the order.
  auto depth = [&](const Particle& p) { return view[2] * p.position.x + view[6] * p.position.y + view[10] * p.position.z; };
  // stable_sort keeps equal-depth particles in their reversed input order, which the sorted
  // renderer must reproduce in the emitter's own array.
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const Particle& a, const Particle& b) { return depth(a) < depth(b); });
  Draw(*renderer, particles.size());
  ASSERT_EQ(particles.size(), expected.size());
  // Render reorders the emitter's array in place, so the particles themselves are compared, each
  // identified by its size.
  for (size_t i = 0; i < particles.size(); ++i) EXPECT_EQ(particles[i].size, expected[i].size) << i;
  // Farthest first.
  EXPECT_GT(particles.front().position.z, particles.back().position.z);
}

TEST_F(ParticleRendererTest, StreakTowardTheCameraFallsBackToTheScreenX) {
  ParticleEmitter* emitter = nullptr;
  ParticleRenderer* renderer = MakeSystem(emitter);
  renderer->m_StretchParticles = ParticleRenderer::kStretched;
  renderer->m_MaxParticleSize = 10.0f;
  Particle p = At(Vector3f(0, 0, 5), 0.5f);
  // A velocity straight at the camera leaves no screen-space direction to stretch along.
  p.velocity = Vector3f(0, 0, -3);
  emitter->GetParticles().push_back(p);
  const std::vector<QuadVertex> quads = Draw(*renderer, 1);
  // Head and tail on the axis; d = (1, 0), so the offset is (0, h).
  const Vector3f head = rig.camera->GetWorldToCameraMatrix().MultiplyPoint3(p.position);
  // The head corners sit half the size, 0.25, above and below the head's camera-space position in
  // y.
  EXPECT_NEAR(quads[0].position.x, head.x, 1e-6f);
  EXPECT_NEAR(quads[0].position.y, head.y + 0.25f, 1e-6f);
  EXPECT_NEAR(quads[3].position.y, head.y - 0.25f, 1e-6f);
  // The tail is m_LengthScale x size nearer the camera.
  EXPECT_NEAR(quads[1].position.z - quads[0].position.z, 2.0f * 0.5f, 1e-5f);
}

TEST_F(ParticleRendererTest, RotatedPlaneQuadAtRotationZeroIsThePlaneQuad) {
  ParticleEmitter* emitter = nullptr;
  ParticleRenderer* renderer = MakeSystem(emitter);
  renderer->m_StretchParticles = ParticleRenderer::kHorizontalBillboard;
  renderer->m_MaxParticleSize = 10.0f;
  ParticleArray& particles = emitter->GetParticles();
  // Particles 0 and 2 are identical; particle 1, with a nonzero rotation, sits between them, so
  // particle 2 is drawn after the renderer has met a rotated particle.
  particles.push_back(At(Vector3f(0.5f, -1, 6), 1.0f));
  particles.push_back(At(Vector3f(-1, -1, 7), 1.0f));
  particles.back().rotation = kPi / 2;
  particles.push_back(At(Vector3f(0.5f, -1, 6), 1.0f));  // after the switch to the rotated form
  const std::vector<QuadVertex> quads = Draw(*renderer, 3);
  // Quad 2 (vertices 8..11) must match quad 0 corner for corner, so the rotated form at rotation 0
  // gives the plain plane quad.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(quads[size_t(8 + k)].position, quads[size_t(k)].position) << k;
  // The plane quad itself: corners at +-h along x and z in the emitter's axes.
  const Matrix4x4f view = rig.camera->GetWorldToCameraMatrix();
  // Corner 0 of particle 0 is (0.5 - 0.5, -1, 6 + 0.5) with half size 0.5; only x and z are
  // compared.
  const Vector3f expected0 = view.MultiplyPoint3(Vector3f(0.0f, -1, 6.5f));
  EXPECT_NEAR(quads[0].position.x, expected0.x, 1e-5f);
  EXPECT_NEAR(quads[0].position.z, expected0.z, 1e-5f);
  // A quarter turn moves the first corner to where the second was.
  const Vector3f second = view.MultiplyPoint3(Vector3f(-0.5f, -1, 7.5f));
  // Particle 1 at (-1, -1, 7), turned a quarter, has its first corner at (-1 + 0.5, -1, 7 + 0.5).
  EXPECT_NEAR(quads[4].position.x, second.x, 1e-5f);
  EXPECT_NEAR(quads[4].position.z, second.z, 1e-5f);
}

TEST_F(ParticleRendererTest, InvisibleWithoutParticles) {
  ParticleEmitter* emitter = nullptr;
  ParticleRenderer* renderer = MakeSystem(emitter);
  // Scene membership only changes when UpdateDirtyRenderers handles a renderer flagged by
  // SetPendingSceneUpdate; each step below flags, flushes, then checks.
  UpdateDirtyRenderers();
  renderer->SetPendingSceneUpdate(true);
  UpdateDirtyRenderers();
  EXPECT_FALSE(renderer->IsInScene());
  emitter->GetParticles().push_back(At(Vector3f(0, 0, 5), 1));
  renderer->SetPendingSceneUpdate(true);
  UpdateDirtyRenderers();
  EXPECT_TRUE(renderer->IsInScene());
  emitter->GetParticles().clear();
  renderer->SetPendingSceneUpdate(true);
  UpdateDirtyRenderers();
  EXPECT_FALSE(renderer->IsInScene());
}

// ---- The frame.

// A channel c0 + floor((c1 - c0) w / 256).
uint8_t Lerp(int c0, int c1, int w) {
  // Rounds toward negative infinity in both directions: Lerp(50, 200, 255) gives 50 + 38250 / 256
  // = 199, and Lerp(250, 100, 255) gives 250 - ceil(38250 / 256) = 250 - 150 = 100.
  const int d = (c1 - c0) * w;
  return uint8_t(c0 + (d >= 0 ? d / 256 : -((-d + 255) / 256)));
}

// Projects camera-space points to pixels with the camera's fov and aspect; every expected colour
// is placed through it.
struct Screen {
  float fov, aspect;
  // The pixel of a camera-space point (the camera at the origin looking
  // along +z), bottom row first.
  void Pixel(const Vector3f& p, int& x, int& y) const {
    const float t = std::tan(fov * 0.5f * kPi / 180.0f);
    // x / (z tan(fov/2) aspect) runs from -1 to 1 across the view; halving and shifting maps it to
    // 0..1 before scaling, and int() truncates to a column.
    x = int((p.x / (p.z * t * aspect) * 0.5f + 0.5f) * float(kWidth));
    y = int((p.y / (p.z * t) * 0.5f + 0.5f) * float(kHeight));
  }
};

TEST_F(ParticleRendererTest, SkinnedArmAndAdditiveParticlesFrame) {
  // The arm: root at R, bone 0 at R, bone 1 at R + (1, 0, 0) turned 90
  // degrees about z. Local x 0..2, y -0.3..0.3; red on bone 0 (x < 1),
  // green on bone 1.
  const Vector3f root(-1, -0.5f, 6);
  Korvo::GameObject* arm = MakeObject("arm", root);
  Transform* bone0 = MakeObject("bone0", root)->QueryComponent<Transform>();
  Transform* bone1 = MakeObject("bone1", root + Vector3f(1, 0, 0))->QueryComponent<Transform>();
  bone1->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2));
  // The mesh is made directly rather than through a fixture helper and is handed to rig.objects
  // for destruction.
  Mesh* mesh = NewTestMesh();
  rig.objects.insert(rig.objects.begin(), mesh);
  std::vector<Vector3f> positions;
  std::vector<ColorRGBA32> colors;
  std::vector<BoneInfluence> skin;
  // Nine columns x = 0, 0.25 … 2, with two vertices each (y -0.3 and 0.3), so vertex 2i is the
  // lower one of column i; the column at x = 1 already belongs to bone 1.
  for (int i = 0; i <= 8; ++i) {
    const float x = 0.25f * float(i);
    for (float y : {-0.3f, 0.3f}) {
      positions.push_back(Vector3f(x, y, 0));
      colors.push_back(x < 1.0f ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 255, 0, 255));
      BoneInfluence b;
      b.weight[0] = 1;
      b.boneIndex[0] = x < 1.0f ? 0 : 1;
      skin.push_back(b);
    }
  }
  ASSERT_TRUE(mesh->SetVertices(positions.data(), int(positions.size())));
  ASSERT_TRUE(mesh->SetColors(colors.data(), int(colors.size())));
  ASSERT_TRUE(mesh->SetBoneWeights(skin.data(), int(skin.size())));
  std::vector<uint16_t> indices;
  for (uint16_t i = 0; i < 8; ++i) {
    const uint16_t a = uint16_t(2 * i);
    // Each cell between column pairs (a, a+1) and (a+2, a+3) gets two triangles: 8 cells make 48
    // indices.
    for (uint16_t k : {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3), uint16_t(a + 2)}) indices.push_back(k);
  }
  ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(indices.data(), uint32_t(indices.size()), 0, false));
  Matrix4x4f poses[2];
  poses[0].SetIdentity();
  // Bind pose 1 moves the mesh into bone 1's space, so local x 1.75 becomes 0.75 from the joint.
  poses[1].SetTranslate(Vector3f(-1, 0, 0));
  mesh->SetBindposes(poses, 2);
  SkinnedMeshRenderer* skinned =
      static_cast<SkinnedMeshRenderer*>(AddComponent(*arm, ClassID(SkinnedMeshRenderer)));
  // The bone order matches boneIndex: 0 is bone0 and 1 is bone1.
  skinned->SetBones({PPtr<Transform>(bone0), PPtr<Transform>(bone1)});
  skinned->SetSharedMesh(PPtr<Mesh>(mesh));
  skinned->SetMaterialCount(1);
  skinned->SetMaterial(PPtr<Material>(rig.MaterialOf(
                           "Shader \"VertexColor\" { SubShader { Pass { Cull Off"
                           " BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color } } } }")),
                       0);

  // Two particle systems of one particle each, no randomness, additive.
  const ColorRGBA32 birth0(200, 150, 100, 255), birth1(50, 250, 100, 255);
  Texture2D* texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
  rig.objects.push_back(texture);
  texture->Reset();
  // A 4 by 4 texture of one colour, so the sampled texel is (255, 128, 64) wherever a quad is hit.
  ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
  const uint8_t texel[3] = {255, 128, 64};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      texture->SetPixel(0, x, y, ColorRGBA(texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, 1));
  texture->Apply(false, false);
  Material* additive = rig.MaterialOf(
      "Shader \"Additive\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }"
      " SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { ZWrite Off Cull Off Blend One One"
      " BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }"
      " SetTexture [_MainTex] { combine texture * primary } } } }");
  additive->SetTexture(GetPropertyNameID("_MainTex"), texture);
  const Vector3f centres[2] = {Vector3f(-1.5f, 1.2f, 6), Vector3f(1.6f, 1.0f, 6)};
  for (const Vector3f& at : centres) {
    Korvo::GameObject* system = MakeObject("system", at);
    EllipsoidParticleEmitter* emitter =
        static_cast<EllipsoidParticleEmitter*>(AddComponent(*system, ClassID(EllipsoidParticleEmitter)));
    // One-shot with exactly one particle, of size 0.8 and energy 2, spawned at the system's centre
    // by the zero ellipsoid.
    emitter->m_OneShot = true;
    emitter->m_MinEmission = emitter->m_MaxEmission = 1;
    emitter->m_MinSize = emitter->m_MaxSize = 0.8f;
    emitter->m_MinEnergy = emitter->m_MaxEnergy = 2;
    emitter->m_Ellipsoid = Vector3f(0, 0, 0);
    ParticleAnimator* animator = static_cast<ParticleAnimator*>(AddComponent(*system, ClassID(ParticleAnimator)));
    animator->m_ColorAnimation[0] = birth0;
    animator->m_ColorAnimation[1] = birth1;
    ParticleRenderer* renderer = static_cast<ParticleRenderer*>(AddComponent(*system, ClassID(ParticleRenderer)));
    renderer->m_MaxParticleSize = 1.0f;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(additive), 0);
  }

  // One frame of the player loop's steps (no time manager: dt 0).
  ParticleEmitter::UpdateAll();
  UpdateDirtyRenderers();
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes(nullptr);
  rig.camera->Cull();
  rig.camera->Render(kRenderFlagSetRenderTarget);
  const std::vector<unsigned char> pixels = rig.framebuffer->Read();

  const Screen screen{rig.camera->GetFov(), float(kWidth) / float(kHeight)};
  auto expectPixel = [&](const Vector3f& world, const uint8_t* rgb, const char* what) {
    int x = 0, y = 0;
    screen.Pixel(world, x, y);
    // A point projected off screen fails here rather than reading outside the pixel buffer.
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << what;
    const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(p[c]), int(rgb[c]), 3) << what << " channel " << c;
  };
  const uint8_t red[3] = {255, 0, 0}, green[3] = {0, 255, 0}, black[3] = {0, 0, 0};
  // Bone 0's part where it always was; bone 1's part stands up from its
  // joint: local (1.75, 0) is (0.75, 0) from bone 1, turned to (0, 0.75).
  expectPixel(root + Vector3f(0.375f, 0, 0), red, "bone 0");
  expectPixel(root + Vector3f(1, 0.75f, 0), green, "bone 1 turned");
  // Local x 1.75 would be drawn here without skinning; after the turn nothing covers it, so it
  // stays the black background.
  expectPixel(root + Vector3f(1.75f, 0, 0), black, "where bone 1 was");
  // The newborn particle's colour: key 1 towards key 0 at weight 255, times
  // the texel, added to black.
  const uint8_t born[3] = {Lerp(birth1.r, birth0.r, 255), Lerp(birth1.g, birth0.g, 255),
                           Lerp(birth1.b, birth0.b, 255)};
  uint8_t lit[3];
  // Texel times colour, rounded to nearest: born is (199, 150, 100), so (199 × 255, 150 × 128, 100
  // × 64) / 255 gives (199, 75, 25), and One One blending onto black leaves that unchanged.
  for (int c = 0; c < 3; ++c) lit[c] = uint8_t((int(born[c]) * int(texel[c]) + 127) / 255);
  // The zero ellipsoid puts each particle at its system's position, so the centre pixel lies
  // inside the quad.
  for (const Vector3f& at : centres) expectPixel(at, lit, "particle centre");
  // (0, 2, 6) lies between the two quads, which at size 0.8 reach only about 0.4 from their
  // centres.
  expectPixel(Vector3f(0, 2.0f, 6), black, "between the particles");
}

}  // namespace
