#pragma once
// Property-sheet and texture-environment tests: a texture whose dimension,
// sizes, UV scale and mip bias a test chooses, and a fixture with the
// device on the shared headless context that leaves the shader library's
// globals (the global sheet, the default and built-in environments) fresh.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Graphics/Texture.h"

enum SheetTestClassID : int { CLASS_SheetTestTexture = 190 };

class SheetTestTexture : public Texture {
  REGISTER_DERIVED_CLASS(SheetTestTexture, Texture)

 public:
  SheetTestTexture(BaseAllocator* allocator, ObjectCreationMode mode) : Texture(allocator, mode) {}
  int GetDimension() const override { return dimension; }
  bool CopyImageInto(ImageReference&) const override { return false; }
  int GetDataWidth() const override { return width; }
  int GetDataHeight() const override { return height; }
  bool HasMipMap() const override { return false; }
  void ReuploadToDevice() override {}

  void SetTexel(float x, float y) { SetTexelSize(x, y); }
  void SetUVScaleAndNotify(float u, float v) {
    SetUVScale(u, v);
    NotifyUVScale();
  }

  int dimension = 2;
  int width = 4, height = 4;
};

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A texture destroyed at the end of the test.
  SheetTestTexture* MakeTexture(int dimension = 2, int width = 4, int height = 4);

  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override;
  } host;
  std::vector<SheetTestTexture*> textures;
};
