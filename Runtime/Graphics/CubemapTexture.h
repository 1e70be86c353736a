#pragma once
// Cubemap: a Texture2D of six square power-of-two faces (in the order the
// data gives them), with the stored form of Texture2D. Devices without cube
// maps (this one) keep the faces in memory and make no device texture.
#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D {
  REGISTER_DERIVED_CLASS(Cubemap, Texture2D)
  DECLARE_OBJECT_SERIALIZE(Cubemap)

 public:
  Cubemap(BaseAllocator* allocator, ObjectCreationMode mode) : Texture2D(allocator, mode) {}
  ~Cubemap() override = default;

  int GetDimension() const override { return 4; }
  // Six faces of width x width; false, with a report, for faces that are
  // not square powers of two. The image count given is ignored.
  bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 6) override;
  // Nothing on a device without cube maps.
  void UploadTexture(bool replace) override;
};

// The stored form is that of Texture2D, under the cube map's class name.
template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
