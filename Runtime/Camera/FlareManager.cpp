/*
 * Keeps one record per lens flare in a slot vector addressed by integer handles. Each registered
 * camera has a fade vector with one value per slot; AddFlare and AddCamera keep all of these the
 * same length as the records. Each RenderFlares call for the current camera first advances that
 * camera's fades through Update, using a viewport test and a physics raycast. It then draws every
 * faded-in flare as one quad per element through the builtin flare material. The device's view and
 * world matrices are restored afterwards.
 */
#include "Runtime/Camera/FlareManager.h"

#include <algorithm>
#include <cmath>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraTimeSource.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/PhysicsRaycastHost.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace {

const uint32_t kFlareChannels = 0x01 | 0x04 | 0x08;  // position, colour, first texture coordinate
const int kBuiltinHideFlags = 13;

static_assert(sizeof(FlareVertex) == 24, "the interleaved layout of position, colour and texture coordinate");

int32_t FlareTexturePropertyID() {
  // The property name is looked up once, on first use.
  static const int32_t id = GetPropertyNameID("_FlareTexture");
  return id;
}

Flare* ResolveFlare(int instanceID) {
  // Handle 0 gives null without dereferencing; anything that is not a Flare is also treated as no
  // flare.
  Object* object = instanceID ? PPtr<Object>(instanceID).Deref() : nullptr;
  return object && object->IsDerivedFrom(ClassID(Flare)) ? static_cast<Flare*>(object) : nullptr;
}

Camera* CurrentCamera() {
  RenderManager* manager = GetRenderManager();
  return manager ? manager->GetCurrentCamera() : nullptr;
}

bool IsFlareVisible(const FlareManager::Record& record, Camera& camera, const Vector3f& cameraPosition) {
  // For directional records the stored vector is an offset added to the camera position, not a
  // world point.
  const Vector3f target = record.directional ? cameraPosition + record.position : record.position;
  const Vector3f v = camera.WorldToViewportPoint(target);
  // Only point flares are cut by the far plane; the negated test also rejects a NaN depth.
  if (!record.directional && !(v.z < camera.GetFar())) return false;
  // The bounds are strict, so a source exactly on the viewport's edge counts as off-screen.
  if (!(v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f)) return false;
  Vector3f direction;
  float length;
  if (record.directional) {
    direction = -record.position;
    // Directional records cast a fixed 10000-unit ray along the negated stored vector, while point
    // records cast exactly up to the source.
    length = 10000.0f;
  } else {
    const Vector3f offset = record.position - cameraPosition;
    length = Magnitude(offset);
    // A source at the camera position gets an arbitrary unit direction instead of a division by
    // zero.
    direction = length > 0.0f ? offset / length : Vector3f(0, 0, 1);
  }
  // Layers in ignoreLayers are left out of the raycast mask; the flare is visible when nothing is
  // hit.
  return !GetPhysicsRaycastHost().RaycastTest(cameraPosition, direction, length, ~record.ignoreLayers);
}

}  // namespace

FlareManager& GetFlareManager() {
  // Created once and never deleted, so it is not destroyed at program exit.
  static FlareManager* const manager = new FlareManager;
  // Every access retries material creation, for the case where it failed before or the material
  // was destroyed.
  manager->GetMaterial();
  return *manager;
}

Material* FlareManager::GetMaterial() {
  if (Material* material = m_Material.Deref()) return material;
  Object* shader = GetBuiltinShader("Internal-Flare.shader");
  // Without the builtin shader there is no material; RenderFlares then draws nothing.
  if (!shader || !shader->IsDerivedFrom(ClassID(Shader))) return nullptr;
  Material* material = Material::CreateMaterial(static_cast<Shader*>(shader), kBuiltinHideFlags);
  m_Material = PPtr<Material>(material);
  return material;
}

int FlareManager::AddFlare() {
  // The first free slot is reused, so handles stay small and existing handles keep their index.
  for (size_t i = 0; i < m_Records.size(); ++i) {
    if (m_Records[i].used) continue;
    m_Records[i].used = true;
    // A reused slot must not inherit the previous flare's fade in any camera.
    for (auto& fades : m_Fades) fades.second[i] = 0.0f;
    return static_cast<int>(i);
  }
  m_Records.push_back(Record());
  // Every camera's fade vector grows in step with the records.
  for (auto& fades : m_Fades) fades.second.push_back(0.0f);
  return static_cast<int>(m_Records.size() - 1);
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& positionOrDirection, bool directional,
                               float brightness, const ColorRGBA& color, uint32_t layerBit, uint32_t ignoreLayers) {
  // Handles out of range are ignored silently.
  if (handle < 0 || static_cast<size_t>(handle) >= m_Records.size()) return;
  Record& record = m_Records[handle];
  // Only the instance ID is kept; it is resolved on every draw, and null becomes 0, which is
  // skipped.
  record.flare = flare ? flare->GetInstanceID() : 0;
  record.position = positionOrDirection;
  record.directional = directional;
  record.brightness = brightness;
  record.color = color;
  record.layerBit = layerBit;
  record.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= m_Records.size()) return;
  // Records are never removed, so handles stay valid; the slot waits for AddFlare to reuse it.
  m_Records[handle].used = false;
}

// operator[] creates the entry when it is missing; adding a camera again resets all its fades to
// 0.
void FlareManager::AddCamera(int cameraInstanceID) { m_Fades[cameraInstanceID].assign(m_Records.size(), 0.0f); }

void FlareManager::RemoveCamera(int cameraInstanceID) { m_Fades.erase(cameraInstanceID); }

float FlareManager::GetFade(const Camera& camera, int handle) const {
  auto found = m_Fades.find(camera.GetInstanceID());
  // -1 marks an unknown camera or handle, apart from the real range of 0 to 1.
  if (found == m_Fades.end() || handle < 0 || static_cast<size_t>(handle) >= found->second.size()) return -1.0f;
  return found->second[handle];
}

void FlareManager::Update() {
  Camera* camera = CurrentCamera();
  if (!camera) return;
  auto found = m_Fades.find(camera->GetInstanceID());
  if (found == m_Fades.end()) return;
  std::vector<float>& fades = found->second;
  // While playing, a fade rises 3 per second: a deltaTime of 0.02 gives 0.06 per update, about 17
  // updates to reach full. Otherwise a step of 3 reaches 0 or 1 at once.
  const float speed = IsWorldPlaying() ? 3.0f * GetCameraFrameTime().deltaTime : 3.0f;
  const Vector3f cameraPosition = camera->GetPosition();
  for (size_t i = 0; i < m_Records.size(); ++i) {
    const Record& record = m_Records[i];
    // Flares whose layer bit lies wholly in ignoreLayers are skipped, and their fade stays where
    // it was.
    if (!record.used || (record.layerBit & ~record.ignoreLayers) == 0) continue;
    const float target = IsFlareVisible(record, *camera, cameraPosition) ? 1.0f : 0.0f;
    float& fade = fades[i];
    if (target > fade) fade = std::min(1.0f, fade + speed);
    // Fading out runs at half the fade-in speed, and both directions are clamped to 0..1.
    if (target < fade) fade = std::max(0.0f, fade - speed * 0.5f);
  }
}

void FlareManager::RenderFlares() {
  Material* material = GetMaterial();
  if (!material || !material->GetShader()) return;
  Camera* camera = CurrentCamera();
  if (!camera) return;
  // Directional flares are placed at twice the near plane distance in front of the camera.
  const float nearDistance = 2.0f * camera->GetNear();
  Update();
  auto found = m_Fades.find(camera->GetInstanceID());
  if (found == m_Fades.end()) return;
  const std::vector<float>& fades = found->second;

  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f savedView = device.GetViewMatrix();
  const Matrix4x4f savedWorld = device.GetWorldMatrix();
  // Vertices are built in camera space by multiplying by the view matrix here, so the device view
  // becomes identity.
  device.SetViewMatrix(Matrix4x4f::identity);
  const Matrix4x4f view = camera->GetWorldToCameraMatrix();

  // The pass is applied for the first drawn flare even when it has no
  // texture, and again whenever the texture changes.
  bool applied = false;
  Texture* lastTexture = nullptr;
  const ChannelBindingSet* channels = nullptr;
  for (size_t i = 0; i < m_Records.size(); ++i) {
    const Record& record = m_Records[i];
    if (!record.used || !(fades[i] > 0.0f)) continue;
    Flare* flare = ResolveFlare(record.flare);
    if (!flare) continue;
    // A direction is only rotated by the view, with no translation; a point source takes the full
    // transform.
    const Vector3f p = record.directional ? view.MultiplyVector3(record.position * -nearDistance)
                                          : view.MultiplyPoint3(record.position);
    Texture* texture = flare->GetTexture();
    if (!applied || texture != lastTexture) {
      applied = true;
      lastTexture = texture;
      // The texture goes into the global properties before SetPass, so the pass picks it up.
      Pixwright::GetGlobalProperties().SetTexture(FlareTexturePropertyID(), texture);
      channels = material->SetPassWithShader(0, material->GetShader(), 0);
    }
    DrawFlare(*flare, p, fades[i] * record.brightness, record.color, channels);
  }
  device.SetViewMatrix(savedView);
  // The view is restored before the world, because setting the view resets the world matrix, as
  // Restore in CameraUtil relies on.
  device.SetWorldMatrix(savedWorld);
}

void BuildFlareVertices(Flare& flare, const Vector3f& p, float brightness, const ColorRGBA& sourceColor,
                        FlareVertex* vertex) {
  float hx, hy;
  flare.GetHalfTexelSize(hx, hy);
  // A source near the screen axis, with its squared length at or below 0.00001, keeps the
  // direction (1, 0).
  float dx = 1.0f, dy = 0.0f;
  const float lengthSquared = p.x * p.x + p.y * p.y;
  if (lengthSquared > 0.00001f) {
    const float length = std::sqrt(lengthSquared);
    dx = p.x / length;
    dy = p.y / length;
  }
  float b = brightness;
  if (flare.GetUseFog())
    if (const RenderSettings* settings = GetRenderSettings()) b *= 1.0f - settings->CalcFogFactor(p.z);

  for (const FlareElement& element : flare.GetElements()) {
    const FlareCell cell = GetFlareLayoutCell(flare.GetTextureLayout(), element.m_ImageIndex);
    const float u0 = cell.insetX0 ? cell.x0 + hx : cell.x0;
    const float u1 = cell.x1 - hx;
    // v counts from the bottom while cell y counts from the top. Cell y 0.5..0.75 with hy 0.001
    // and a top inset gives v0 0.499 and v1 0.251.
    const float v0 = 1.0f - (cell.insetY0 ? cell.y0 + hy : cell.y0);
    const float v1 = 1.0f - (cell.y1 - hy);

    // The half size scales with the source's camera-space z: a size of 0.5 at z 20 gives 0.1.
    float s = element.m_Size * p.z * 0.01f;
    if (element.m_Zoom) s *= b;
    // 1.4 is about the square root of 2, so a rotated quad's corners sit as far from the centre as
    // an unrotated quad's corners do (s times the square root of 2), turned toward (dx, dy).
    const float ex = element.m_Rotate ? 1.4f * s * dx : s;
    const float ey = element.m_Rotate ? 1.4f * s * dy : s;
    // m_Position of the way from the source to the screen centre at its depth.
    const Vector3f q = p + (Vector3f(0, 0, p.z) - p) * element.m_Position;

    ColorRGBA color = element.m_Color;
    // m_Fade matters only together with the light colour; without the light colour, brightness is
    // always applied.
    if (element.m_UseLightColor) {
      color = ColorRGBA(color.r * sourceColor.r, color.g * sourceColor.g, color.b * sourceColor.b,
                        color.a * sourceColor.a);
      if (element.m_Fade) color = color * b;
    } else {
      color = color * b;
    }
    const ColorRGBA32 bytes = color.ToColorRGBA32();
    // The corners run around the quad, each one rotated a quarter turn from the previous one.
    const FlareVertex corners[4] = {
        {q.x - ex, q.y - ey, q.z, bytes, u1, v0},
        {q.x + ey, q.y - ex, q.z, bytes, u0, v0},
        {q.x + ex, q.y + ey, q.z, bytes, u0, v1},
        {q.x - ey, q.y + ex, q.z, bytes, u1, v1},
    };
    std::copy(corners, corners + 4, vertex);
    // Each element writes four vertices, so the buffer must hold 4 times the element count.
    vertex += 4;
  }
}

void DrawFlare(Flare& flare, const Vector3f& p, float brightness, const ColorRGBA& sourceColor,
               const ChannelBindingSet* channels) {
  const size_t elements = flare.GetElements().size();
  // A flare with no elements requests no chunk at all.
  if (elements == 0) return;
  const uint32_t vertexCount = static_cast<uint32_t>(elements * 4);
  DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
  void* memory = nullptr;
  // When no chunk is available, the flare is skipped for this draw.
  if (!vbo.GetChunk(kFlareChannels, vertexCount, 0, kPrimitiveQuads, &memory, nullptr)) return;
  BuildFlareVertices(flare, p, brightness, sourceColor, static_cast<FlareVertex*>(memory));
  vbo.ReleaseChunk(vertexCount, 0);
  // Two primitives are counted per quad; without channels the chunk is released but not drawn.
  if (channels) vbo.DrawChunk(*channels, static_cast<int>(elements * 2));
}
