/*
 * Keeps the level's halo records in ascending id order and draws them all in one call. Halo
 * components add, update and delete records by id; PostLoad registers the manager as a renderable
 * and makes the shared material that Render needs. Render moves each record into the current
 * camera's space, culls and fades it by depth, writes its 21 vertices into one dynamic vertex
 * buffer chunk and draws that chunk with the view matrix set to identity.
 */
#include "Runtime/Camera/HaloManager.h"

#include <algorithm>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

IMPLEMENT_CLASS(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

namespace {

const int kHaloQueue = 3000;
const uint32_t kHaloChannels = 0x01 | 0x04 | 0x08;  // position, colour, first texture coordinate
// 1 + 9 × 2 + 2 vertices, as WriteHalo writes them.
const int kVerticesPerHalo = 21;
const int kBuiltinHideFlags = 13;

// Shared by every level's manager and never freed; held by id, so a
// material destroyed with everything else is simply made again.
PPtr<Material> gHaloMaterial;

struct HaloVertex {
  float x, y, z;
  ColorRGBA32 color;
  float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "the interleaved layout of position, colour and texture coordinate");

// Once around the square of half-size r, every rim point followed by the
// centre; the doubled centres at both ends keep the halos of one strip apart.
HaloVertex* WriteHalo(HaloVertex* out, const Vector3f& p, float r, const ColorRGBA32& color) {
  // The centre is pulled a third of r towards the camera (+z in camera space); for r = 3 it sits
  // about 1 unit nearer than the rim.
  const float cz = p.z + 0.333f * r;
  auto centre = [&](HaloVertex* v) { *v = {p.x, p.y, cz, color, 0.5f, 0.5f}; };
  auto rim = [&](HaloVertex* v, float dx, float dy) {
    *v = {p.x + dx * r, p.y + dy * r, p.z, color, 0.5f + 0.5f * dx, 0.5f + 0.5f * dy};
  };
  static const float kRim[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  // Alternating centre and rim makes a fan: each (rim, centre, next rim) is one of eight
  // triangles, and the (centre, rim, centre) triangles between them have zero area.
  centre(out++);
  for (const auto& offset : kRim) {
    centre(out++);
    rim(out++, offset[0], offset[1]);
  }
  centre(out++);
  centre(out++);
  return out;
}

}  // namespace

HaloManager* GetHaloManager() { return static_cast<HaloManager*>(GetManagerFromContext(ManagerContext::kHaloManager)); }

HaloManager::~HaloManager() {
  if (RenderManager* manager = GetRenderManager()) manager->RemoveRenderable(this);
}

Material* HaloManager::GetHaloMaterial() { return gHaloMaterial.Deref(); }

void HaloManager::PostLoad(int mode) {
  LevelGameManager::PostLoad(mode);
  if (RenderManager* manager = GetRenderManager()) {
    manager->RemoveRenderable(this);
    manager->AddRenderable(this, kHaloQueue);
  }
  if (gHaloMaterial.Deref()) return;
  Object* shader = GetBuiltinShader("Internal-Halo.shader");
  if (shader && shader->IsDerivedFrom(ClassID(Shader)))
    gHaloMaterial = PPtr<Material>(Material::CreateMaterial(static_cast<Shader*>(shader), kBuiltinHideFlags));
}

int HaloManager::AddHalo() {
  Record record;
  // Records stay in ascending id order (appended, erased without reordering), so the last id is
  // the largest and the new one is unused; an id comes back only when the last record was deleted:
  // with ids 1, 2, 3, deleting 3 and adding returns 3 again.
  record.id = m_Records.empty() ? 1 : m_Records.back().id + 1;
  m_Records.push_back(record);
  return record.id;
}

void HaloManager::UpdateHalo(int id, const Vector3f& position, const ColorRGBA32& color, float size,
                             uint32_t layerBit) {
  for (Record& record : m_Records) {
    if (record.id != id) continue;
    record.position = position;
    record.color = color;
    record.size = size;
    record.layerBit = layerBit;
    return;
  }
}

void HaloManager::DeleteHalo(int id) {
  auto found = std::find_if(m_Records.begin(), m_Records.end(), [id](const Record& r) { return r.id == id; });
  if (found != m_Records.end()) m_Records.erase(found);
}

void HaloManager::Render() {
  if (m_Records.empty()) return;
  Material* material = gHaloMaterial.Deref();
  if (!material) return;
  RenderManager* manager = GetRenderManager();
  Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
  if (!camera) return;
  const int count = std::min(static_cast<int>(m_Records.size()), kMaxHalos);
  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* memory = nullptr;
  // The chunk is sized for every considered halo; only the halos actually written are released
  // below.
  if (!vbo.GetChunk(kHaloChannels, kVerticesPerHalo * count, 0, kPrimitiveTriangleStripDeprecated, &memory, nullptr))
    return;
  const uint32_t cullingMask = camera->GetCullingMask();
  const Matrix4x4f view = camera->GetWorldToCameraMatrix();
  HaloVertex* out = static_cast<HaloVertex*>(memory);
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const Record& record = m_Records[i];
    const Vector3f p = view.MultiplyPoint3(record.position);
    const float r = record.size;
    // The centre must lie at least r in front of the camera (looking along -z).
    if (!(p.z <= -r) || (record.layerBit & cullingMask) == 0) continue;
    ColorRGBA32 color = record.color;
    if (!(p.z <= -2.0f * r)) {
      // From nothing at distance r to the full colour at 2r.
      const int g = static_cast<int>((p.z * -255.0f) / r - 255.0f + 0.5f);
      auto scale = [g](uint8_t byte) { return static_cast<uint8_t>((byte * g) >> 8); };
      color = ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
    }
    out = WriteHalo(out, p, r, color);
    ++written;
  }
  vbo.ReleaseChunk(kVerticesPerHalo * written, 0);

  const Matrix4x4f savedView = device.GetViewMatrix();
  const Matrix4x4f savedWorld = device.GetWorldMatrix();
  // The vertices are already in camera space, so the view transform must not apply a second time;
  // both matrices are put back for the renderables drawn afterwards.
  device.SetViewMatrix(Matrix4x4f::identity);
  if (const ChannelBindingSet* channels = material->SetPassWithShader(0, material->GetShader(), 0))
    vbo.DrawChunk(*channels, 19 * written);
  device.SetViewMatrix(savedView);
  device.SetWorldMatrix(savedWorld);
}
