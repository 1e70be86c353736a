#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>
#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Hidden and never saved: the copy material lives for the whole run.
constexpr int kBlitCopyHideFlags = 13;
constexpr float kBlitQuadZ = 0.1f;
// Depth formats of the pool: 0 none, 2 twenty-four-bit.
constexpr int kFirstTargetDepth = 2;
constexpr int kSpareDepth = 0;

bool gReportedUnsupported = false;
BlitRecorder* gBlitRecorder = nullptr;

void RecordBlit(Texture* source, RenderTexture* destination, Material& material, int pass, int count,
                const Vector2f* offsets) {
  if (!gBlitRecorder) return;
  BlitRecord record;
  if (source) {
    record.sourceID = source->GetInstanceID();
    record.sourceWidth = source->GetDataWidth();
    record.sourceHeight = source->GetDataHeight();
    record.sourceAnisoLevel = source->GetSettings().m_Aniso;
  }
  if (destination) {
    record.destinationID = destination->GetInstanceID();
    record.destinationWidth = destination->GetWidth();
    record.destinationHeight = destination->GetHeight();
  }
  record.materialID = material.GetInstanceID();
  if (Shader* shader = material.GetShader()) record.shaderName = shader->GetName();
  record.pass = pass;
  record.taps.assign(offsets, offsets + count);
  for (const std::string& name : gBlitRecorder->watchedFloats)
    record.floats[name] = material.GetFloat(GetPropertyNameID(name.c_str()));
  for (const std::string& name : gBlitRecorder->watchedColors)
    record.colors[name] = material.GetColor(GetPropertyNameID(name.c_str()));
  for (const std::string& name : gBlitRecorder->watchedTextures) {
    Texture* texture = material.GetTexture(GetPropertyNameID(name.c_str()));
    record.textureIDs[name] = texture ? texture->GetInstanceID() : 0;
  }
  for (const std::string& name : gBlitRecorder->watchedMatrices) {
    const Matrix4x4f* matrix = material.GetProperties().GetMatrix(GetPropertyNameID(name.c_str()));
    record.matrices[name] = matrix ? *matrix : Matrix4x4f::identity;
  }
  gBlitRecorder->records.push_back(std::move(record));
}

RenderTexture* GetImageFilterTemporaryRT(int depthFormat) {
  RenderBufferManager* pool = GetRenderBufferManager();
  return pool ? pool->GetTempBuffer(-1, -1, depthFormat, 0, false) : nullptr;
}

void ReleaseTemporary(RenderTexture* texture) {
  RenderBufferManager* pool = GetRenderBufferManager();
  if (pool && texture) pool->ReleaseTempBuffer(texture);
}

// Makes the destination current and hands the source to the material;
// whether the source is stored upside down.
bool SetupBlit(Texture* source, RenderTexture* destination, Material& material) {
  RenderTexture::SetActive(destination, -1);
  if (!source) return false;
  // Looked up by name: the name registry starts again from 0 whenever the
  // shader library is cleaned up, so a cached id could name another property.
  const int mainTex = GetPropertyNameID("_MainTex");
  if (material.HasProperty(mainTex)) material.SetTexture(mainTex, source);
  return source->GetTexelSizeY() < 0;
}

void DrawBlitQuad(GfxDevice& device, bool flipped) {
  const float vLow = flipped ? 1.0f : 0.0f, vHigh = flipped ? 0.0f : 1.0f;
  device.ImmediateBegin(kImmediateQuads);
  device.ImmediateColor(1, 1, 1, 1);
  device.ImmediateTexCoordAll(0, vLow);
  device.ImmediateVertex(0, 0, kBlitQuadZ);
  device.ImmediateTexCoordAll(0, vHigh);
  device.ImmediateVertex(0, 1, kBlitQuadZ);
  device.ImmediateTexCoordAll(1, vHigh);
  device.ImmediateVertex(1, 1, kBlitQuadZ);
  device.ImmediateTexCoordAll(1, vLow);
  device.ImmediateVertex(1, 0, kBlitQuadZ);
  device.ImmediateEnd();
}

void SetMultiTapTexCoords(GfxDevice& device, float u, float v, float sx, float sy, bool flipped, int count,
                          const Vector2f* offsets) {
  for (int k = 0; k < count; ++k) {
    const float oy = flipped ? -offsets[k].y : offsets[k].y;
    device.ImmediateTexCoord(k, u + sx * offsets[k].x, v + sy * oy);
  }
}

}  // namespace

void SetBlitRecorder(BlitRecorder* recorder) { gBlitRecorder = recorder; }

ImageFilters::~ImageFilters() { ReleaseFirstTarget(); }

void ImageFilters::ReleaseFirstTarget() {
  ReleaseTemporary(m_FirstTarget);
  m_FirstTarget = nullptr;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter) {
  const int key = filter.order(filter.owner);
  for (size_t i = m_Filters.size(); i-- > 0;) {
    if (m_Filters[i].order(m_Filters[i].owner) <= key) {
      m_Filters.insert(m_Filters.begin() + static_cast<std::ptrdiff_t>(i) + 1, filter);
      return;
    }
  }
  m_Filters.insert(m_Filters.begin(), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter) {
  m_Filters.erase(std::remove(m_Filters.begin(), m_Filters.end(), filter), m_Filters.end());
}

// An entry of the running chain is still to be run while it is listed and
// its owner is the object it was when the chain started.
bool ImageFilters::IsStillListed(const RunningEntry& entry) const {
  if (std::find(m_Filters.begin(), m_Filters.end(), entry.filter) == m_Filters.end()) return false;
  return entry.ownerID != 0 && IDToPointer(entry.ownerID) == entry.filter.owner;
}

bool ImageFilters::AreSupported() { return RenderTexture::IsEnabled() && GetGraphicsCaps().npotSupport > 0; }

void ImageFilters::Prepare() {
  if (m_Filters.empty()) return;
  if (!AreSupported()) {
    if (!gReportedUnsupported) {
      gReportedUnsupported = true;
      ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
    }
    return;
  }
  // A first target left from a render that never reached DoRender goes back.
  ReleaseFirstTarget();
  m_FirstTarget = GetImageFilterTemporaryRT(kFirstTargetDepth);
}

void ImageFilters::DoRender(RenderTexture* destination) {
  if (!AreSupported()) return;
  // Filters may disable or destroy themselves or each other from their
  // script: the chain runs over the entries listed now, skipping those that
  // left, and the last one still listed writes the destination.
  // Taken out of the member while it runs: a filter that renders this
  // camera again gets a snapshot of its own.
  std::vector<RunningEntry> chain;
  chain.swap(m_Running);
  chain.clear();
  for (const ImageFilter& filter : m_Filters)
    chain.push_back(RunningEntry{filter, filter.owner ? filter.owner->GetInstanceID() : 0});
  // Held here from now on, so that a filter rendering this camera again
  // takes a first target of its own instead of releasing this one.
  RenderTexture* source = m_FirstTarget;
  m_FirstTarget = nullptr;
  RenderTexture* spare = nullptr;
  bool wroteDestination = false;
  for (size_t i = 0; i < chain.size(); ++i) {
    if (!IsStillListed(chain[i])) continue;
    bool last = true;
    for (size_t j = i + 1; j < chain.size() && last; ++j) last = !IsStillListed(chain[j]);
    RenderTexture* target = destination;
    if (!last) {
      if (!spare) spare = GetImageFilterTemporaryRT(kSpareDepth);
      target = spare;
    }
    chain[i].filter.render(chain[i].filter.owner, source, target);
    if (last) {
      wroteDestination = true;
      break;
    }
    std::swap(source, spare);
  }
  // Every later filter went away while an earlier one ran: what the chain
  // made so far still reaches the destination.
  if (!wroteDestination && source && !chain.empty()) Blit(source, destination);
  // What draws after the chain (the GUI layer) goes to the destination, never
  // into a temporary that is about to go back to the pool.
  RenderTexture* const active = RenderTexture::GetActive();
  if (active && (active == source || active == spare)) RenderTexture::SetActive(destination, -1);
  ReleaseTemporary(source);
  ReleaseTemporary(spare);
  chain.swap(m_Running);
}

Material* ImageFilters::GetBlitCopyMaterial() {
  // Held by id: a test or a shutdown that destroys every object must not
  // leave a dangling copy material behind.
  static PPtr<Material> copyMaterial;
  if (Material* material = copyMaterial.Deref()) return material;
  Object* shader = GetBuiltinShader("Internal-BlitCopy.shader");
  if (!shader || !shader->IsDerivedFrom(ClassID(Shader))) return nullptr;
  Material* material = Material::CreateMaterial(static_cast<Shader*>(shader), kBlitCopyHideFlags);
  copyMaterial = PPtr<Material>(material);
  return material;
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination) {
  Material* material = GetBlitCopyMaterial();
  if (!material) return;
  BlitMaterial(source, destination, material, -1);
}

void ImageFilters::BlitMaterial(Texture* source, RenderTexture* destination, Material* material, int pass) {
  if (!material) return;
  RecordBlit(source, destination, *material, pass, 0, nullptr);
  GfxDevice& device = GetGfxDevice();
  const bool flipped = SetupBlit(source, destination, *material);
  DeviceMatrixState saved(device);
  LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
  const int passCount = material->GetPassCount();
  if (pass == -1) {
    for (int i = 0; i < passCount; ++i) {
      material->SetPass(i);
      DrawBlitQuad(device, flipped);
    }
  } else if (pass >= 0 && pass < passCount) {
    material->SetPass(pass);
    DrawBlitQuad(device, flipped);
  } else {
    ErrorString("Invalid pass number for Graphics.Blit");
  }
}

void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int count,
                                const Vector2f* offsets) {
  if (!material) return;
  if (count < 1 || !offsets) {
    ErrorString("Graphics.BlitMultiTap: no offsets given");
    return;
  }
  // One offset per texture unit: more would only report a bad unit for
  // every vertex of every pass.
  if (count > GfxDevice::kImmediateTexCoordUnits) {
    ErrorString("Graphics.BlitMultiTap: more offsets than texture units; only the first " +
                std::to_string(GfxDevice::kImmediateTexCoordUnits) + " are used");
    count = GfxDevice::kImmediateTexCoordUnits;
  }
  RecordBlit(source, destination, *material, -1, count, offsets);
  GfxDevice& device = GetGfxDevice();
  const bool flipped = SetupBlit(source, destination, *material);
  DeviceMatrixState saved(device);
  LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
  const float vLow = flipped ? 1.0f : 0.0f, vHigh = flipped ? 0.0f : 1.0f;
  float sx = 0, sy = 0;
  if (source) {
    sx = 1.0f / static_cast<float>(source->GetDataWidth());
    sy = 1.0f / static_cast<float>(source->GetDataHeight());
  }
  const int passCount = material->GetPassCount();
  for (int i = 0; i < passCount; ++i) {
    material->SetColor(GetPropertyNameID("_BlurOffsets"), ColorRGBA(offsets[0].x, offsets[0].y, 0, vLow));
    material->SetPass(i);
    device.ImmediateBegin(kImmediateQuads);
    const float corners[4][2] = {{0, vLow}, {0, vHigh}, {1, vHigh}, {1, vLow}};
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int c = 0; c < 4; ++c) {
      SetMultiTapTexCoords(device, corners[c][0], corners[c][1], sx, sy, flipped, count, offsets);
      device.ImmediateVertex(positions[c][0], positions[c][1], kBlitQuadZ);
    }
    device.ImmediateEnd();
  }
}
