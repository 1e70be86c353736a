// Meshes drawn through their shared vertex buffer on the real context: the
// frame read back against colours computed here from the interpolation of
// the vertex colours, and the choice of the submesh drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/GLSupport/GLCallRecorder.h"

namespace {

ChannelBindingSet PositionAndColor() {
  ChannelBindingSet channels;
  channels.Bind(kVertexChannelPosition, kShaderChannelVertex);
  channels.Bind(kVertexChannelColor, kShaderChannelColor);
  return channels;
}

class MeshDrawTest : public MeshDeviceTest {};

TEST_F(MeshDrawTest, QuadWithVertexColoursReadsBackAsTheirInterpolation) {
  const int size = 16;
  Mesh* mesh = MakeMesh();
  FillQuad(*mesh, -1, -1, 1, 1);
  // Left edge red, right edge blue; alpha opaque.
  const ColorRGBA32 colors[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                                 ColorRGBA32(0, 0, 255, 255), ColorRGBA32(0, 0, 255, 255)};
  ASSERT_TRUE(mesh->SetColors(colors, 4));
  GfxDevice& device = GetGfxDevice();
  device.SetViewport(0, 0, size, size);
  device.SetProjectionMatrix(Matrix4x4f::identity);
  device.SetViewMatrix(Matrix4x4f::identity);
  device.SetWorldMatrix(Matrix4x4f::identity);
  device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  DrawMeshSubset(PositionAndColor(), *mesh, 0);
  const std::vector<unsigned char> pixels = framebuffer->Read();
  for (int y : {1, 8, 14}) {
    for (int x = 0; x < size; ++x) {
      // Colours are interpolated linearly across the quad: at the pixel's
      // centre the weight of the right edge is its distance from the left.
      const float t = (x + 0.5f) / size;
      const int red = static_cast<int>(255 * (1 - t) + 0.5f), blue = static_cast<int>(255 * t + 0.5f);
      const unsigned char* p = TestFramebuffer::Pixel(pixels, size, x, y);
      EXPECT_NEAR(p[0], red, 2) << x << "," << y;
      EXPECT_EQ(p[1], 0);
      EXPECT_NEAR(p[2], blue, 2) << x << "," << y;
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST_F(MeshDrawTest, SubmeshIndexIsClampedToTheLast) {
  Mesh* mesh = MakeMesh();
  FillQuad(*mesh, -1, -1, 1, 1);
  mesh->SetSubMeshCount(2);
  const uint16_t triangle[3] = {0, 1, 2};
  ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(triangle, 3, 1, false));
  struct Case {
    int submesh;
    double indexCount;
  } cases[] = {{0, 6}, {1, 3}, {5, 3}, {-1, 3}};
  for (const Case& c : cases) {
    GLCallRecorder recorder;
    DrawMeshSubset(PositionAndColor(), *mesh, c.submesh);
    std::vector<GLCall> draws = recorder.Named("DrawElements");
    ASSERT_EQ(draws.size(), 1u) << c.submesh;
    EXPECT_EQ(draws[0].args[1], c.indexCount) << c.submesh;
  }
  // A mesh without any submesh has no record to draw.
  uint32_t missing = 0;
  VBO* vbo = mesh->GetSharedVBO(kVertexMaskPosition, missing);
  ASSERT_NE(vbo, nullptr);
  mesh->SetSubMeshCount(0);
  GLCallRecorder recorder;
  DrawVBOSubset(*vbo, *mesh, PositionAndColor(), 0, kVertexMaskAll);
  DrawMeshSubset(PositionAndColor(), *mesh, 0);
  EXPECT_EQ(recorder.Count("DrawElements"), 0);
}

}  // namespace
