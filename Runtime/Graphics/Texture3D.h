#pragma once
// Texture3D: a Texture2D whose images are the slices of a volume, all sizes
// powers of two. Not registered with the class registry, so it never comes
// from stored data: it is only made directly (Texture3D::Produce). Devices
// without volume textures (this one) make no device texture.
#include "Runtime/Graphics/Texture2D.h"

class Texture3D : public Texture2D {
  REGISTER_DERIVED_CLASS(Texture3D, Texture2D)

 public:
  Texture3D(BaseAllocator* allocator, ObjectCreationMode mode) : Texture2D(allocator, mode) {}
  ~Texture3D() override = default;

  int GetDimension() const override { return 3; }
  int GetDepth() const { return m_ImageCount; }
  // depth slices of width x height; false, with a report, unless all three
  // are powers of two.
  bool InitTexture(int width, int height, int format, int flags = 0, int depth = 1) override;
  // Hands the slices to the device (which reports that it has no volumes).
  void UploadTexture(bool replace) override;
};
