#pragma once
// ParticleRenderer: draws the particles of the emitter on its game object,
// one quad per particle written in view space into the device's dynamic
// vertex buffer and drawn with one call per camera. Six shapes: camera-
// facing billboards (0; 2 sorted back to front), streaks along the velocity
// (1 forward; 3 backward, its bounds include the streaks) and quads in the
// emitter's horizontal (4) or a vertical (5) plane. On-screen sizes are
// clamped to a fraction of the screen width, texture coordinates step
// through a grid of frames over each particle's life. Visible exactly while
// the emitter has particles. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Rect.h"

class Camera;
class ParticleEmitter;

struct UVAnimation {
  DECLARE_SERIALIZE_RECORD(UVAnimation)

  int32_t xTile = 1;
  int32_t yTile = 1;
  float cycles = 1.0f;
};

template <class TransferFunction>
void UVAnimation::Transfer(TransferFunction& transfer) {
  transfer.Transfer(xTile, "x Tile", kMetaSetting);
  transfer.Transfer(yTile, "y Tile", kMetaSetting);
  transfer.Transfer(cycles, "cycles", kMetaSetting);
}

class ParticleRenderer : public Renderer {
  REGISTER_DERIVED_CLASS(ParticleRenderer, Renderer)
  DECLARE_OBJECT_SERIALIZE(ParticleRenderer)

 public:
  enum StretchMode {
    kBillboard = 0,
    kStretched = 1,
    kSortedBillboard = 2,
    kStretchedBackward = 3,
    kHorizontalBillboard = 4,
    kVerticalBillboard = 5,
  };
  // Tiles and cycles are bounded so that the frame count and the frames
  // over a life fit an int and the frame table stays small.
  enum { kMaxTiles = 256 };

  ParticleRenderer(BaseAllocator* allocator, ObjectCreationMode mode);
  ~ParticleRenderer() override = default;

  void Reset() override;
  void PostLoad(int mode) override;
  // Besides the documented repairs, a shape outside 0..5 becomes 0 and
  // tiles and cycles are bounded (one message for all of them).
  void CheckConsistency() override;
  void UpdateSceneNode() override;
  void Render(int subsetIndex, const ChannelBindingSet& channels) override;
  void GetLocalAABB(AABB& out) const override;
  void GetWorldAABB(AABB& out) const override;

  // Rebuilds the frame table from the tiles.
  void UpdateUVTiles();
  const std::vector<Rectf>& GetUVFrames() const { return m_UVFrames; }

  float m_CameraVelocityScale = 0.0f;
  int32_t m_StretchParticles = kBillboard;
  float m_LengthScale = 2.0f;
  float m_VelocityScale = 0.0f;
  float m_MaxParticleSize = 0.25f;
  UVAnimation m_UVAnimation;

 private:
  ParticleEmitter* GetEmitter() const;
  // The frame state's box (with the streaks in mode 3), padded.
  void GetPaddedMinMax(const ParticleEmitter& emitter, Vector3f& min, Vector3f& max) const;

  std::vector<Rectf> m_UVFrames;
};

// The frame a particle shows: its life's fraction t = energy / startEnergy
// (clamped to 0..1) stepped through framesTotal frames, wrapped at frames.
unsigned GetParticleUVFrame(float energy, float startEnergy, int framesTotal, int frames);

// The world distance across the near plane between the left and right ends
// of the camera's pixel rectangle.
float GetNearPlaneWorldWidth(Camera& camera);

template <class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 2);
  transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
  transfer.Transfer(m_StretchParticles, "m_StretchParticles", kMetaSetting);
  transfer.Transfer(m_LengthScale, "m_LengthScale", kMetaSetting);
  transfer.Transfer(m_VelocityScale, "m_VelocityScale");
  transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
  transfer.Transfer(m_UVAnimation, "UV Animation");
}
