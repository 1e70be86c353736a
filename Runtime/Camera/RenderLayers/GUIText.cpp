/*
 * Draws a text string for a screen element and reports the rectangle it covers. RenderGUIElement
 * and GetScreenRect both fill a TextMeshSettings from the element's fields through
 * SetupTextMeshSettings. They then place the layout in one of two ways: in viewport units under an
 * orthographic 0..1 projection, or, when m_PixelCorrect is set, in whole pixels scaled by the
 * font's units per pixel. RenderGUIElement resolves font and material through GetFontAndMaterial's
 * fallbacks and streams the layout in slices through the dynamic VBO, drawing each slice once per
 * material pass. PostLoad repairs an anchor outside 0..8.
 */
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(GUIText)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)

namespace {

constexpr uint32_t kTextChannels = kVertexMaskPosition | kVertexMaskTexCoord0;
const char kSourceFile[] = "Runtime/Camera/RenderLayers/GUIText";

void PlainLog(const char* message, int line) { ReportLogMessage(message, 0, kSourceFile, line, kLog); }

Material* DefaultMaterialOf(const Font& font) { return font.GetMaterial(); }

}  // namespace

GUIText::GUIText(BaseAllocator* allocator, ObjectCreationMode mode) : GUIElement(allocator, mode) {}

void GUIText::Reset() {
  GUIElement::Reset();
  m_PixelCorrect = true;
  m_Anchor = 0;
  m_Alignment = 0;
  m_LineSpacing = 1.0f;
  m_TabSize = 4.0f;
  m_PixelOffset = Vector2f(0, 0);
}

void GUIText::PostLoad(int mode) {
  GUIElement::PostLoad(mode);
  if (m_Anchor < 0 || m_Anchor > 8) {
    ReportLogMessageString("GUIText anchor " + std::to_string(m_Anchor) + " is not 0..8; the upper left is used.", 0,
                           kSourceFile, __LINE__, kError, GetInstanceID());
    m_Anchor = 0;
  }
}

void GUIText::SetMaterial(Material* material) {
  // Keeps only the instance ID (0 for null); the object is looked up again on each use.
  m_Material = MaterialReference(material ? material->GetInstanceID() : 0);
}

void GUIText::SetFont(Font* font) { m_Font = FontReference(font ? font->GetInstanceID() : 0); }

void GUIText::GetFontAndMaterial(Font*& font, Material*& material) {
  Object* fontObject = m_Font.Deref();
  Object* materialObject = m_Material.Deref();
  font = fontObject && fontObject->IsDerivedFrom(ClassID(Font)) ? static_cast<Font*>(fontObject) : nullptr;
  material = materialObject && materialObject->IsDerivedFrom(ClassID(Material)) ? static_cast<Material*>(materialObject)
                                                                                 : nullptr;
  // A font without a usable m_Material takes the font's own material before any default is tried.
  if (font && !material) material = DefaultMaterialOf(*font);
  // Example: a font whose material is null, with no m_Material, keeps that font and takes the
  // default font's material.
  if (font && material) return;
  Font* defaultFont = GetDefaultFont();
  // When the default font or its material is missing, both outputs are null even if one was found
  // above.
  if (!defaultFont) {
    PlainLog("Couldn't load default font!", __LINE__);
    font = nullptr;
    material = nullptr;
    return;
  }
  Material* defaultMaterial = DefaultMaterialOf(*defaultFont);
  if (!defaultMaterial) {
    PlainLog("Couldn't load default font material!", __LINE__);
    font = nullptr;
    material = nullptr;
    return;
  }
  if (!font) font = defaultFont;
  if (!material) material = defaultMaterial;
}

Material* GUIText::GetMaterial() {
  Font* font = nullptr;
  Material* material = nullptr;
  GetFontAndMaterial(font, material);
  return material;
}

Font* GUIText::GetFont() {
  // Unlike GetFontAndMaterial, this ignores materials and falls back to the default font alone.
  Object* object = m_Font.Deref();
  if (object && object->IsDerivedFrom(ClassID(Font))) return static_cast<Font*>(object);
  return GetDefaultFont();
}

void GUIText::SetupTextMeshSettings(TextMeshSettings& settings, Font& font) const {
  settings.SetFont(&font);
  settings.SetText(m_Text);
  settings.z = 0;
  settings.alignment = m_Alignment;
  settings.anchor = m_Anchor;
  // 0.1 for fonts that are not grid fonts outside pixel-correct mode, 1 otherwise.
  settings.characterSize = !m_PixelCorrect && !font.IsGridFont() ? 0.1f : 1.0f;
  settings.lineSpacing = m_LineSpacing;
  // m_TabSize counts font tab widths: 4 with a font tab width of 10 gives 40.
  settings.tabWidth = m_TabSize * font.GetTabWidth();
  settings.pixelCorrect = m_PixelCorrect;
  settings.fontSize = m_FontSize;
  settings.fontStyle = m_FontStyle;
  settings.characterSpacing = 0;
}

void GUIText::RenderGUIElement(const Rectf& r) {
  if (m_Text.empty()) return;
  Font* font = nullptr;
  Material* material = nullptr;
  GetFontAndMaterial(font, material);
  if (!font || !material) return;
  Shader* shader = material->GetShader();
  TextMeshSettings settings;
  SetupTextMeshSettings(settings, *font);
  // A text that lays out to no units draws nothing.
  if (settings.GetLength() == 0) return;

  GfxDevice& device = GetGfxDevice();
  // Held until the method returns, around the projection and view changes below.
  DeviceMatrixState saved(device);
  Vector3f pos(0, 0, 0), scale(1, 1, 1);
  if (const Transform* transform = GetGameObject().QueryComponent<Transform>()) {
    pos = transform->GetPosition();
    scale = transform->GetLossyScale();
  }
  Matrix4x4f model, scaling;
  // Outside pixel-correct mode the screen spans 0..1, so the pixel offset is divided by the rect
  // size: 10 pixels on a 200-wide rect move the text by 0.05.
  if (!m_PixelCorrect) {
    Matrix4x4f projection;
    projection.SetOrtho(0, 1, 0, 1, -1, 100);
    device.SetProjectionMatrix(projection);
    model.SetTranslate(Vector3f(pos.x + m_PixelOffset.x / r.width, pos.y + m_PixelOffset.y / r.height, 0));
    scaling.SetScale(Vector3f(scale.x * 0.05f, scale.y * 0.05f, 1));
  } else {
    LoadPixelMatrix(Rectf{0, 0, r.width, r.height}, device, false);
    const float u = font->GetUnitsPerPixel();
    // The position is rounded to whole pixels: pos.x 0.5 on an 801-wide rect with no offset gives
    // floor(400.5 + 0.5) = 401.
    model.SetTranslate(Vector3f(std::floor(m_PixelOffset.x + pos.x * r.width + 0.5f),
                                std::floor(m_PixelOffset.y + pos.y * r.height + 0.5f), 0));
    scaling.SetScale(Vector3f(1 / u, 1 / u, 1));
  }
  model *= scaling;
  device.SetViewMatrix(model);

  // Slices of at most 16383 units, so that no index wraps.
  DynamicVBO& vbo = device.GetDynamicVBO();
  TextMeshSettings::Cursor cursor;
  bool done = false;
  while (!done) {
    // Each unit takes 4 vertices and 6 indices; GenerateMesh continues from the cursor and reports
    // when the last unit is written.
    const int units = std::min(settings.GetLength() - cursor.index, TextMeshSettings::kMaxUnitsPerSlice);
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kTextChannels, static_cast<uint32_t>(4 * units), static_cast<uint32_t>(6 * units),
                      kPrimitiveTriangles, &vertices, &indices))
      return;
    int vertexCount = 0, indexCount = 0;
    AABB bounds;
    done = settings.GenerateMesh(static_cast<TextMeshVertex*>(vertices), static_cast<uint16_t*>(indices), units,
                                 cursor, vertexCount, indexCount, bounds);
    // The chunk is released with the counts GenerateMesh wrote, which may be fewer than were
    // reserved.
    vbo.ReleaseChunk(static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount));
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
      if (const ChannelBindingSet* channels = material->SetPassWithShader(pass, shader, 0))
        vbo.DrawChunk(*channels, indexCount / 3);
  }
}

Rectf GUIText::GetScreenRect(const Rectf& r) {
  if (m_Text.empty()) return Rectf{0, 0, 0, 0};
  Font* font = GetFont();
  if (!font) return Rectf{0, 0, 0, 0};
  TextMeshSettings settings;
  SetupTextMeshSettings(settings, *font);
  const AABB bounds = settings.GetBounds();
  const Vector3f& c = bounds.GetCenter();
  const Vector3f& e = bounds.GetExtent();
  Vector3f pos(0, 0, 0), scale(1, 1, 1);
  if (const Transform* transform = GetGameObject().QueryComponent<Transform>()) {
    pos = transform->GetPosition();
    scale = transform->GetLossyScale();
  }
  // Sizes come from the render manager's window rect when there is one, else from the passed rect.
  float W = r.width, H = r.height;
  if (const RenderManager* manager = GetRenderManager()) {
    W = manager->GetWindowRect().width;
    H = manager->GetWindowRect().height;
  }
  if (!m_PixelCorrect) {
    const float sx = scale.x * 0.05f, sy = scale.y * 0.05f;
    const float cx = m_PixelOffset.x / r.width + pos.x + c.x * sx;
    const float cy = m_PixelOffset.y / r.height + pos.y + c.y * sy;
    // The same placement as the non-pixel-correct draw, scaled by the window size. Example: c.x 0,
    // e.x 10, scale 1 and pos.x 0.5 give sx 0.05, x = (0.5 - 0.5) * W = 0 and width 2 * 10 * 0.05
    // * W = W.
    return Rectf{(cx - e.x * sx) * W, (cy - e.y * sy) * H, 2 * e.x * sx * W, 2 * e.y * sy * H};
  }
  // Font units to pixels: 0.5 units per pixel gives k = 2, doubling the layout's bounds.
  const float k = 1 / font->GetUnitsPerPixel();
  const float px = std::floor(m_PixelOffset.x + W * pos.x + 0.5f);
  const float py = std::floor(m_PixelOffset.y + H * pos.y + 0.5f);
  return Rectf{c.x * k + px - e.x * k, c.y * k + py - e.y * k, 2 * e.x * k, 2 * e.y * k};
}
