#pragma once
// A unit box at a fixed place, for benchmarks that fill a scene with many
// renderers; it draws nothing and counts the calls to draw it.
#include "Runtime/Camera/BaseRenderer.h"

class BenchmarkBoxRenderer : public BaseRenderer {
 public:
  explicit BenchmarkBoxRenderer(const Vector3f& position) : BaseRenderer(kRendererMesh), m_Position(position) {}
  void Render(int, const ChannelBindingSet&) override { ++draws; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
  void GetPositionAndRotation(Vector3f& p, Quaternionf& r) const override {
    p = m_Position;
    r = Quaternionf(0, 0, 0, 1);
  }
  void GetLocalAABB(AABB& out) const override { out = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  Matrix4x4f GetTransformWorldMatrix() const override {
    Matrix4x4f m;
    m.SetTranslate(m_Position);
    return m;
  }
  Matrix4x4f GetTransformWorldToLocalNoScale() const override {
    Matrix4x4f m;
    m.SetTranslate(-m_Position);
    return m;
  }

  inline static int draws = 0;

 private:
  Vector3f m_Position;
};
