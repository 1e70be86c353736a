// Drawing the visible renderers with a replacement shader: which materials
// find a subshader by their own shader's tag, and the order of the draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/Support/TestStartUp.h"

KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

namespace {

// Logs "name:material index" for every pass drawn; draws nothing itself.
class LogRenderer : public BaseRenderer {
 public:
  LogRenderer(const std::string& name, float z, std::vector<Material*> materials, std::vector<std::string>* log)
      : BaseRenderer(kRendererMesh), name(name), z(z), materials(materials), log(log) {}
  void Render(int submesh, const ChannelBindingSet&) override { log->push_back(name + ":" + std::to_string(submesh)); }
  void GetPositionAndRotation(Vector3f& p, Quaternionf& r) const override {
    p = Vector3f(0, 0, z);
    r = Quaternionf(0, 0, 0, 1);
  }
  void GetLocalAABB(AABB& out) const override { out = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return int(materials.size()); }
  PPtr<Material> GetMaterial(int index) const override { return PPtr<Material>(materials[size_t(index)]); }
  Matrix4x4f GetTransformWorldMatrix() const override {
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0, 0, z));
    return m;
  }
  Matrix4x4f GetTransformWorldToLocalNoScale() const override {
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0, 0, -z));
    return m;
  }
  std::string name;
  float z;
  std::vector<Material*> materials;
  std::vector<std::string>* log;
};

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

class ReplacementRenderLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGfxTestClassesRegistered();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(32, 32));
  }
  void TearDown() override {
    renderers.clear();
    rig.TearDown();
  }
  Material* Tagged(const char* renderType) {
    std::string tags = renderType ? std::string("Tags { \"RenderType\" = \"") + renderType + "\" } " : "";
    return rig.MaterialOf("Shader \"Own\" { SubShader { " + tags + "Pass { } } }");
  }
  void Add(const std::string& name, float z, std::vector<Material*> materials) {
    renderers.emplace_back(new LogRenderer(name, z, materials, &log));
    rig.scene->AddRenderer(*renderers.back());
  }
  std::string Draw(const std::string& tag) {
    log.clear();
    rig.manager->SetCurrentCamera(rig.camera);
    rig.camera->Cull();
    RenderWithReplacementShader(rig.camera->GetVisibleList(), replacement->GetShader(), tag);
    return Join(log);
  }

  CameraFrameRig rig;
  std::vector<std::unique_ptr<LogRenderer>> renderers;
  std::vector<std::string> log;
  Material* replacement = nullptr;
};

TEST_F(ReplacementRenderLoopTest, MaterialsFindTheSubshaderOfTheirRenderTypeOrAreNotDrawn) {
  // Subshader 0 ("Transparent") has one pass, subshader 1 ("Opaque") two, so
  // a renderer's count of draws tells the subshader it was given.
  replacement = rig.MaterialOf(
      "Shader \"Replace\" { SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } }"
      " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } Pass { } } }");
  Material* opaque = Tagged("Opaque");
  Material* transparent = Tagged("Transparent");
  Material* untagged = Tagged(nullptr);
  Material* unknown = Tagged("Sky");
  Add("far", 20, {opaque, untagged});
  Add("near", 5, {unknown, opaque, transparent});
  Add("mid", 10, {transparent});
  // All of subshader 0 before subshader 1; nearer first within each.
  EXPECT_EQ(Draw("RenderType"), "near:2 mid:0 near:1 near:1 far:0 far:0");
  // Without a tag every material is drawn with subshader 0, nearest first.
  const std::string all = Draw("");
  EXPECT_EQ(all.substr(0, 4), "near");
  EXPECT_EQ(log.size(), 6u);
  EXPECT_EQ(log.back().substr(0, 3), "far");
}

// A camera given a replacement shader draws its culled list with it and
// skips the image filters; without one it draws through its own loop.
TEST_F(ReplacementRenderLoopTest, ACameraGivenAReplacementShaderDrawsWithItAndRunsNoFilters) {
  replacement = rig.MaterialOf(
      "Shader \"Replace\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } Pass { } Pass { } } }");
  Add("box", 5, {Tagged("Opaque"), Tagged(nullptr)});
  static int filterRuns = 0;
  filterRuns = 0;
  ImageFilter filter;
  filter.owner = rig.camera;
  filter.render = [](Object*, RenderTexture*, RenderTexture*) { ++filterRuns; };
  filter.order = [](Object*) { return 0; };
  rig.camera->AddImageFilter(filter);

  log.clear();
  rig.camera->RenderExplicit(kRenderFlagSetRenderTarget, replacement->GetShader(), "RenderType");
  EXPECT_EQ(Join(log), "box:0 box:0 box:0");  // the tagged material, once per replacement pass
  EXPECT_EQ(filterRuns, 0);

  log.clear();
  rig.camera->RenderExplicit(kRenderFlagSetRenderTarget);
  EXPECT_EQ(Join(log), "box:0 box:1");  // each material's own one-pass shader
  EXPECT_EQ(filterRuns, 1);
  rig.camera->RemoveImageFilter(filter);
}

}  // namespace
