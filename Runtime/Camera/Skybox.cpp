/*
 * Draws a skybox material as a box centred on the camera, and stores a Skybox component's optional
 * custom material. DrawSkybox saves the device's matrices and installs a projection whose depth is
 * pushed to the far plane. It scales the world to ten times the far distance and draws either six
 * faces or one eye-space face through DrawFace, then restores the matrices.
 */
#include "Runtime/Camera/Skybox.h"

#include <cstring>

#include "External/pixwright/Library/IntShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"

IMPLEMENT_CLASS(Skybox)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)

namespace {

// A corner of a sky face: position, then texture coordinate. DrawFace copies one row of four of
// these verbatim into the vertex buffer.
struct SkyVertex {
  float x, y, z, u, v;
};

// Six faces (+z, -z, +x, -x, +y, -y) and a seventh, the -z face again, for
// single-pass shaders.
const SkyVertex kFaces[7][4] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
};

const uint32_t kSkyChannels = 0x01 | 0x08;  // position and first texture coordinate

// Fills a four-vertex quad chunk of the dynamic buffer with one face and draws it with the given
// pass. If no chunk is available or the pass cannot be set, the face is skipped without any
// report.
void DrawFace(int face, Material& material, int pass, Shader* shader) {
  DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  if (!vbo.GetChunk(kSkyChannels, 4, 0, kPrimitiveQuads, &vertices, &indices)) return;
  std::memcpy(vertices, kFaces[face], sizeof(kFaces[face]));
  vbo.ReleaseChunk(4, 0);
  const ChannelBindingSet* channels = material.SetPassWithShader(pass, shader, 0);
  if (channels) vbo.DrawChunk(*channels, 2);
}

// The depth range pushed to just inside the far plane, so the box never
// hides scene geometry nor is clipped by the far plane.
void PushToFarPlane(Matrix4x4f& projection, float nearPlane) {
  projection[10] = -0.999999f;
  projection[11] = -1.0f;
  projection[14] = -1.999999f * nearPlane * 0.01f;
}

}  // namespace

// Returns null when the reference does not resolve, or when it resolves to an object that is not a
// material.
Material* Skybox::GetMaterial() const {
  Object* object = m_CustomSkybox.Deref();
  return object && object->IsDerivedFrom(ClassID(Material)) ? static_cast<Material*>(object) : nullptr;
}

void Skybox::SetMaterial(Material* material) {
  m_CustomSkybox = ClassIDPPtr<ClassID(Material)>(material ? material->GetInstanceID() : 0);
}

void DrawSkybox(Material* material, Camera& camera) {
  if (!material) return;
  Shader* shader = material->GetShader();
  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f savedWorld = device.GetWorldMatrix();
  const Matrix4x4f savedView = device.GetViewMatrix();
  const Matrix4x4f savedProjection = device.GetProjectionMatrix();
  const float nearPlane = camera.GetNear();
  const float farPlane = camera.GetFar();
  Matrix4x4f projection = Matrix4x4f::identity;
  // An orthographic camera keeps the identity projection, apart from the depth entries
  // PushToFarPlane writes.
  if (!camera.GetOrthographic()) projection = camera.GetSkyboxProjectionMatrix(nearPlane * 0.01f);
  PushToFarPlane(projection, nearPlane);
  Matrix4x4f world;
  // For a far plane of 1000 the scale is 10000, so the ±1 cube corners lie 10000 units out from
  // the camera position set below.
  world.SetScale(Vector3f(farPlane * 10, farPlane * 10, farPlane * 10));
  const Vector3f position = camera.GetPosition();
  world[12] = position.x;
  world[13] = position.y;
  world[14] = position.z;
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(projection);
  Pixwright::IntShader* intShader = shader ? shader->GetIntShader() : nullptr;
  // Only a shader whose first subshader has exactly six passes is drawn face by face.
  const bool sixPasses = intShader && intShader->GetSubShaderCount() > 0 && intShader->GetSubShader(0).passes.size() == 6;
  if (sixPasses) {
    for (int face = 0; face < 6; ++face) DrawFace(face, *material, face, shader);
  } else {
    // Here the -z face is drawn in eye space with a scale-only world matrix, so it sits fixed in
    // front of the camera.
    device.SetViewMatrix(Matrix4x4f::identity);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(farPlane * 10, farPlane * 10, farPlane * 10));
    device.SetWorldMatrix(scale);
    DrawFace(6, *material, 0, shader);
  }
  device.SetViewMatrix(savedView);
  device.SetWorldMatrix(savedWorld);
  device.SetProjectionMatrix(savedProjection);
}
