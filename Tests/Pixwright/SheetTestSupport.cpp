/*
 * Sets up the property-sheet fixture on the shared GL test context with a GLES device from the
 * fixture's own host, and hands out textures that it records. TearDown undoes everything SetUp and
 * the tests left behind: the shader library's global sheet and default environments, the
 * per-dimension default textures, the recorded textures, then the device, its host and the GL
 * state.
 */
#include "Tests/Pixwright/SheetTestSupport.h"

#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DefaultTextureTable.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"

IMPLEMENT_CLASS(SheetTestTexture)

namespace {

void RegisterSheetTestClasses() { RegisterClass_SheetTestTexture(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterSheetTestClasses);

}  // namespace

GfxDevice* SheetTest::Host::CreateMainWindowAndDevice() { return CreateGfxDeviceGLES(); }

void SheetTest::SetUp() {
  ASSERT_TRUE(EnsureTestGLContext());
  EnsureGfxTestClassesRegistered();
  ConsoleCapture quiet;
  SetGfxDeviceHost(&host);
  ASSERT_TRUE(InitializeGfxDevice());
}

void SheetTest::TearDown() {
  Pixwright::CleanupGlobalProperties();
  Pixwright::ResetDefaultTexEnvs();
  // Each of dimensions 0 to 5 gets default texture id 0 again, so a later test starts with no
  // default left bound from this one.
  for (int d = 0; d < 6; ++d) SetDefaultTextureIDForDimension(d, 0);
  for (SheetTestTexture* texture : textures) DestroySingleObject(texture);
  textures.clear();
  DestroyGfxDevice();
  SetGfxDeviceHost(nullptr);
  ResetTestGLState();
}

SheetTestTexture* SheetTest::MakeTexture(int dimension, int width, int height) {
  SheetTestTexture* texture = static_cast<SheetTestTexture*>(Object::CreateInstance(ClassID(SheetTestTexture)));
  texture->Reset();
  texture->dimension = dimension;
  texture->width = width;
  texture->height = height;
  // The texel size is the reciprocal of the size: the default 4 x 4 texture gets 0.25 by 0.25.
  texture->SetTexel(1.0f / width, 1.0f / height);
  textures.push_back(texture);
  return texture;
}
