// Drawing and measuring with a GUI style: the background with its borders,
// the content (image and laid-out text) placed by image position and
// alignment and clipped to the content rectangle when asked, the cursor,
// selection and composition underline of text fields, and the sizes
// layouts ask for. Coordinates are GUI pixels, y downward.
#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Misc/TextMeshSettings.h"
#include "Runtime/GUI/GUIClipRect.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"

namespace {

enum { kHideAndDontSave = 13 };

// Instance ID of the font set by SetGUIDefaultFont, or 0 when none is set. GetFont checks it after
// the style's own font.
int gDefaultFontID = 0;
// Kept between calls. BuiltinMaterial makes a material again whenever its reference no longer
// dereferences.
PPtr<Material> gClipMaterial, gClipTextMaterial, gBlitMaterial;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// An ID of 0 gives null without a lookup, and so does an object that is gone or is not a Font,
// which lets GetFont fall through to its next choice.
Font* ResolveFont(int instanceID) {
  if (!instanceID) return nullptr;
  Object* object = PPtr<Object>(instanceID).Deref();
  return object && object->IsDerivedFrom(ClassID(Font)) ? static_cast<Font*>(object) : nullptr;
}

// A null image gives (0, 0), so the measuring code adds nothing for it.
Vector2f ImageSize(Texture* image) {
  return image ? Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight()))
               : Vector2f();
}

// The share of the free space placed before the content, read from a 3x3 table in rows: 4 gives
// (0.5, 0.5), centred, and 8 gives (1, 1), right and bottom. Any value outside 0..8 gives (0, 0),
// top left.
Vector2f Anchor(int alignment) {
  static const float kAnchors[9][2] = {{0, 0},   {0.5f, 0},   {1, 0},   {0, 0.5f}, {0.5f, 0.5f},
                                       {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
  if (alignment < 0 || alignment > 8) return Vector2f();
  return Vector2f(kAnchors[alignment][0], kAnchors[alignment][1]);
}

ColorRGBA Multiply(const ColorRGBA& a, const ColorRGBA& b) { return ColorRGBA(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

ColorRGBA32 To32(const ColorRGBA& c) {
  // Each channel is clamped to 0..1, scaled to 255 and rounded to nearest: 0.5 gives 128 and 1.2
  // gives 255.
  auto byte = [](float v) { return static_cast<uint8_t>(std::floor(Clamp01(v) * 255.0f + 0.5f)); };
  return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// The clip shaders declare the clip texture as a property with a "white"
// default, which a material would sample instead of the global texture
// once the built-in textures are bound: the clip materials carry the clip
// texture themselves, generated from positions like the global one.
void BindClipTexture(Material& material) {
  InitializeGUIClipTexture();
  Texture2D* clip = GetGUIClipTexture();
  if (!clip) return;
  const int32_t id = GetPropertyNameID("_GUIClipTexture");
  Pixwright::PropertySheet& sheet = material.GetProperties();
  const Pixwright::TexEnv* current = sheet.GetTexEnv(id);
  // The material already holds this texture, so the repeated calls from GetGUIClipMaterial leave
  // its environment as it is.
  if (current && current->textureName == clip->GetTextureID()) return;
  Pixwright::TexEnv& env = sheet.SetTexture(id, clip);
  // The environment's matrix comes from the _GUIClipTextureMatrix property, which is also a
  // built-in matrix name, instead of being identity.
  env.matrixProperty = GetPropertyNameID("_GUIClipTextureMatrix");
  env.matrixIsIdentity = false;
  env.texGenMode = 3;
}

// Makes the material from the named built-in shader on first use or after it was destroyed. A
// missing shader, or an object that is not a Shader, returns null and keeps nothing, so the next
// call tries again. With clips set, the clip texture is checked on every call.
Material* BuiltinMaterial(PPtr<Material>& kept, const char* shaderName, bool clips) {
  Material* material = kept.Deref();
  if (!material) {
    Object* shader = GetBuiltinShader(shaderName);
    if (!shader || !shader->IsDerivedFrom(ClassID(Shader))) return nullptr;
    InitializeGUIClipTexture();
    material = Material::CreateMaterial(static_cast<Shader*>(shader), kHideAndDontSave);
    kept = PPtr<Material>(material);
  }
  if (clips) BindClipTexture(*material);
  return material;
}

// The text mesh drawn at the text rectangle with the clip text material.
void DrawTextMesh(const Rectf& textRect, TextMeshGenerator2& mesh, const ColorRGBA& color) {
  Material* material = GetGUIClipTextMaterial();
  Font* font = mesh.GetFont();
  if (!material || !font || !IsGfxDevice()) return;
  material->SetColor(GetPropertyNameID("_Color"), color);
  Texture* texture = font->GetTexture();
  // A font without its own texture falls back to the _MainTex of its material, which may still be
  // null.
  if (!texture && font->GetMaterial()) texture = font->GetMaterial()->GetTexture(GetPropertyNameID("_MainTex"));
  material->SetTexture(GetPropertyNameID("_MainTex"), texture);
  GfxDevice& device = GetGfxDevice();
  // Both matrices are saved so that they can be restored after the passes.
  const Matrix4x4f view = device.GetViewMatrix();
  const Matrix4x4f world = device.GetWorldMatrix();
  // The view becomes a move to the text offset plus a scale from font units to pixels; with 2
  // units per pixel the scale is 0.5.
  const Vector2f offset = mesh.GetTextOffset(textRect);
  Matrix4x4f m;
  m.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
  const float scale = 1.0f / font->GetUnitsPerPixel();
  m.Scale(Vector3f(scale, scale, 1.0f));
  device.SetViewMatrix(m);
  Shader* shader = material->GetShader();
  // Each pass renders the mesh once; a pass whose setup returns no channel bindings is skipped.
  for (int pass = 0; pass < material->GetPassCount(); ++pass)
    if (const ChannelBindingSet* channels = material->SetPassWithShader(pass, shader, 0)) mesh.Render(*channels);
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
}

// Fills r with the white texture tinted by color, through the clip material so that the current
// GUI clip applies. Without a material, texture or device it draws nothing.
void DrawWhite(const Rectf& r, const ColorRGBA& color) {
  Material* material = GetGUIClipMaterial();
  Texture2D* white = GetBuiltinWhiteTexture();
  if (!material || !white || !IsGfxDevice()) return;
  DrawGUITextureBordered(r, white, 0, 0, 0, 0, To32(color), material);
}

void DrawBackground(const GUIStyle& style, const Rectf& r, int state) {
  if (!style.IsStateUsable(state)) return;
  Material* material = GetGUIClipMaterial();
  if (!material) return;
  // The tint is the GUI colour times the background colour. While the GUI is disabled the alpha is
  // halved, so 0.8 becomes 0.4.
  ColorRGBA color = Multiply(GetGUIColor(), GetGUIBackgroundColor());
  if (!GetGUIEnabled()) color.a *= 0.5f;
  const RectInsets& b = style.m_Border;
  // The texture covers r grown by the overflow, with the style's border insets passed for its
  // edges.
  DrawGUITextureBordered(GUIStyle::OverflowRect(r, style.m_Overflow),
                         static_cast<Texture*>(PPtr<Object>(style.m_States[state].background).Deref()), b.left,
                         b.right, b.top, b.bottom, To32(color), material);
}

void DrawContent(const GUIStyle& style, const Rectf& r, const WideText& text, Texture* image, int state) {
  const GUIStyle::ContentPlacement placed = style.PlaceContent(r, text, image);
  // Text uses the state's text colour times the GUI and content colours, while the image leaves
  // out the state colour.
  ColorRGBA textColor = Multiply(Multiply(style.m_States[state].textColor, GetGUIColor()), GetGUIContentColor());
  ColorRGBA imageColor = Multiply(GetGUIColor(), GetGUIContentColor());
  if (!GetGUIEnabled()) {
    textColor.a *= 0.5f;
    imageColor.a *= 0.5f;
  }
  const Rectf saved = GetGUIClipRect();
  // The clip is narrowed only when the placement asks for it, and the saved clip is restored after
  // both draws.
  if (placed.clips) SetGUIClipRect(placed.clipRect);
  // A zero-width rectangle skips that part; this is how empty text, a missing mesh or kTextOnly's
  // image draw nothing.
  if (placed.mesh && placed.textRect.width != 0.0f) DrawTextMesh(placed.textRect, *placed.mesh, textColor);
  if (image && placed.imageRect.width != 0.0f)
    if (Material* material = GetGUIClipMaterial())
      DrawGUITextureBordered(placed.imageRect, image, 0, 0, 0, 0, To32(imageColor), material);
  if (placed.clips) SetGUIClipRect(saved);
}

}  // namespace

// Rounds both edges and takes the size between them, so rectangles that share an edge stay
// touching: x 0.4 with width 0.4 gives x 0 and width 1.
Rectf SnapRectEdges(const Rectf& r) {
  const float x0 = std::floor(r.x + 0.5f), y0 = std::floor(r.y + 0.5f);
  const float x1 = std::floor(r.x + r.width + 0.5f), y1 = std::floor(r.y + r.height + 0.5f);
  return Rectf(x0, y0, x1 - x0, y1 - y0);
}

// Rounds position and size separately: x 0.4 with width 0.4 gives x 0 and width 0.
Rectf SnapRectValues(const Rectf& r) {
  return Rectf(std::floor(r.x + 0.5f), std::floor(r.y + 0.5f), std::floor(r.width + 0.5f),
               std::floor(r.height + 0.5f));
}

// Only the ID is kept, so a destroyed font just stops resolving; null clears the choice.
void SetGUIDefaultFont(Font* font) { gDefaultFontID = font ? font->GetInstanceID() : 0; }

Material* GetGUIClipMaterial() { return BuiltinMaterial(gClipMaterial, "Internal-GUITextureClip.shader", true); }
Material* GetGUIClipTextMaterial() {
  return BuiltinMaterial(gClipTextMaterial, "Internal-GUITextureClipText.shader", true);
}
Material* GetGUIBlitMaterial() { return BuiltinMaterial(gBlitMaterial, "Internal-GUITextureBlit.shader", false); }

// The style's own font comes first, then the chosen default, then the built-in default. An error
// is logged only when all three fail.
Font* GUIStyle::GetFont() const {
  if (Font* own = ResolveFont(m_Font)) return own;
  if (Font* chosen = ResolveFont(gDefaultFontID)) return chosen;
  if (Font* builtin = GetDefaultFont()) return builtin;
  ErrorString("Couldn't load default font or font material!");
  return nullptr;
}

Rectf GUIStyle::GetDrawRect(const Rectf& position) const {
  Rectf r = position;
  // A value of 0 means not fixed, and the position is always kept.
  if (m_FixedWidth != 0.0f) r.width = m_FixedWidth;
  if (m_FixedHeight != 0.0f) r.height = m_FixedHeight;
  return r;
}

Rectf GUIStyle::ContentRect(const Rectf& r, const RectInsets& p) {
  // There is no clamping: padding wider than r gives a negative width.
  return Rectf(r.x + p.left, r.y + p.top, r.width - p.left - p.right, r.height - p.top - p.bottom);
}

Rectf GUIStyle::OverflowRect(const Rectf& r, const RectInsets& o) {
  return Rectf(r.x - o.left, r.y - o.top, r.width + o.left + o.right, r.height + o.top + o.bottom);
}

// Null without a font. Without word wrap the wrap width is 0 and the style's size and font style
// are always passed. With word wrap, image-only styles get no mesh, and size and font style are
// passed only when the style has its own font, otherwise 0.
TextMeshGenerator2* GUIStyle::GetTextMesh(const Rectf& rect, const WideText& text, Texture* image) const {
  Font* font = GetFont();
  if (!font) return nullptr;
  const size_t length = static_cast<size_t>(std::max(text.length, 0));
  if (!m_WordWrap)
    return &TextMeshGenerator2::Get(text.text, length, font, m_Alignment, 0.0f, 16.0f, m_FontSize, m_FontStyle);
  if (m_ImagePosition == kImageOnly) return nullptr;
  const Rectf c = ContentRect(rect, m_Padding);
  float wrap = c.width;
  if (m_ImagePosition == kImageLeft && image) {
    const Vector2f i = ImageSize(image);
    // An image on the left takes away its width, shrunk to fit the content but never enlarged.
    // Content 100x20 with a 40x40 image scales it by min(2.5, 0.5) = 0.5, leaving a wrap width of
    // 80.
    if (i.x > 0.0f && i.y > 0.0f) wrap -= std::floor(0.5f + i.x * Clamp01(std::min(c.width / i.x, c.height / i.y)));
  }
  const bool own = ResolveFont(m_Font) != nullptr;
  return &TextMeshGenerator2::Get(text.text, length, font, m_Alignment, wrap, 16.0f, own ? m_FontSize : 0,
                                  own ? m_FontStyle : 0);
}

float GUIStyle::GetLineHeight() const {
  Font* font = GetFont();
  return font ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

Vector2f GUIStyle::CalcSize(const WideText& text, Texture* image) const {
  // When both sizes are fixed they are returned without measuring.
  if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f) return Vector2f(m_FixedWidth, m_FixedHeight);
  Vector2f t, i;
  if (!text.empty() && m_ImagePosition != kImageOnly)
    if (TextMeshGenerator2* mesh = GetTextMesh(Rectf(), text, image))
      t = Vector2f(mesh->GetRect().width, mesh->GetRect().height);
  if (image && m_ImagePosition != kTextOnly) i = ImageSize(image);
  Vector2f content;
  // Image left adds the widths, image above adds the heights. With padding 4 on each side, 50x16
  // text and a 20x20 image on the left give 70x20 content and 78x28 overall.
  switch (m_ImagePosition) {
    case kImageLeft: content = Vector2f(i.x + t.x, std::max(i.y, t.y)); break;
    case kImageAbove: content = Vector2f(std::max(i.x, t.x), i.y + t.y); break;
    case kImageOnly: content = i; break;
    default: content = t; break;
  }
  // Empty text with no image still gets one line's height, so an empty field keeps its size.
  if (text.empty() && !image && m_ImagePosition != kImageOnly) content.y = GetLineHeight();
  return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : m_Padding.left + m_Padding.right + content.x,
                  m_FixedHeight != 0.0f ? m_FixedHeight : m_Padding.top + m_Padding.bottom + content.y);
}

float GUIStyle::CalcHeight(const WideText& text, Texture* image, float width) const {
  if (m_FixedHeight != 0.0f) return m_FixedHeight;
  float t = 0.0f;
  if (!text.empty())
    if (TextMeshGenerator2* mesh = GetTextMesh(Rectf(0, 0, width, 1000), text, image)) t = mesh->GetRect().height;
  const float i = image ? ImageSize(image).y : 0.0f;
  float content;
  switch (m_ImagePosition) {
    case kImageLeft: content = std::max(t, i); break;
    case kImageAbove: content = t + i; break;
    case kImageOnly: content = i; break;
    default: content = t; break;
  }
  return m_Padding.top + content + m_Padding.bottom;
}

void GUIStyle::CalcMinMaxWidth(const WideText& text, Texture* image, float& minWidth, float& maxWidth) const {
  if (m_FixedWidth != 0.0f) {
    minWidth = maxWidth = m_FixedWidth;
    return;
  }
  float w = 0.0f;
  // The unwrapped text width; it is 0 without a font.
  if (Font* font = GetFont()) {
    const bool own = ResolveFont(m_Font) != nullptr;
    w = TextMeshGenerator2::Get(text.text, static_cast<size_t>(std::max(text.length, 0)), font, m_Alignment, 0.0f,
                                16.0f, own ? m_FontSize : 0, own ? m_FontStyle : 0)
            .GetRect()
            .width;
  }
  maxWidth = w;
  // Word wrap lets the minimum shrink to at most 32: 100-pixel text gives min 32 and max 100,
  // while 20-pixel text keeps 20 for both.
  minWidth = m_WordWrap ? std::min(w, 32.0f) : w;
  // The image widens both values when above, replaces them when image-only and adds to them when
  // on the left; kTextOnly ignores it.
  if (image) {
    const float iw = ImageSize(image).x;
    if (m_ImagePosition == kImageAbove) {
      minWidth = std::max(minWidth, iw);
      maxWidth = std::max(maxWidth, iw);
    } else if (m_ImagePosition == kImageOnly) {
      minWidth = maxWidth = iw;
    } else if (m_ImagePosition == kImageLeft) {
      minWidth += iw;
      maxWidth += iw;
    }
  }
  minWidth += m_Padding.left + m_Padding.right;
  maxWidth += m_Padding.left + m_Padding.right;
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& position, const WideText& text, Texture* image,
                                          int index) const {
  TextMeshGenerator2* mesh = GetTextMesh(position, text, image);
  // With no mesh (no font, or an image-only style with word wrap) the answer is (0, 0).
  if (!mesh) return Vector2f();
  const Vector2f p = mesh->GetCursorPosition(ContentRect(position, m_Padding), index);
  return Vector2f(p.x + m_ContentOffset.x + m_ClipOffset.x, p.y + m_ContentOffset.y + m_ClipOffset.y);
}

int GUIStyle::GetCursorStringIndex(const Rectf& position, const WideText& text, Texture* image,
                                   const Vector2f& point) const {
  TextMeshGenerator2* mesh = GetTextMesh(position, text, image);
  if (!mesh) return 0;
  // Removes the offsets that GetCursorPixelPosition adds before the mesh is asked; with no mesh
  // the answer is 0.
  const Vector2f p(point.x - m_ContentOffset.x - m_ClipOffset.x, point.y - m_ContentOffset.y - m_ClipOffset.y);
  return mesh->GetCursorIndex(ContentRect(position, m_Padding), p);
}

// Measures the text, shrinks the image to the room that is left, sizes the block by image
// position, anchors it by alignment, places both parts inside it and decides on clipping.
GUIStyle::ContentPlacement GUIStyle::PlaceContent(const Rectf& r, const WideText& text, Texture* image) const {
  ContentPlacement out;
  const Rectf c = ContentRect(r, m_Padding);
  Vector2f t;
  if (m_ImagePosition != kImageOnly && !text.empty()) {
    out.mesh = GetTextMesh(r, text, image);
    if (out.mesh) t = Vector2f(out.mesh->GetRect().width, out.mesh->GetRect().height);
  }
  Vector2f i;
  if (image && m_ImagePosition != kTextOnly) i = ImageSize(image);
  Vector2f s = t;
  // A zero image width skips scaling, so there is no division by it.
  if (i.x > 0.0f) {
    float f = 1.0f;
    switch (m_ImagePosition) {
      // For content 100x30, text 60x16 and a 64x64 image, f = min(40/64, 30/64) ≈ 0.47, so the
      // image becomes 30x30 and the block 90x30.
      case kImageLeft: f = Clamp01(std::min((c.width - t.x) / i.x, c.height / i.y)); break;
      case kImageAbove: f = Clamp01(std::min(c.width / i.x, (c.height - t.y) / i.y)); break;
      case kImageOnly: f = std::min(std::min(c.width / i.x, c.height / i.y), 1.0f); break;
      default: break;
    }
    if (m_ImagePosition != kTextOnly) i = Vector2f(std::floor(f * i.x + 0.5f), std::floor(f * i.y + 0.5f));
  }
  switch (m_ImagePosition) {
    case kImageLeft: s = Vector2f(i.x + t.x, std::max(i.y, t.y)); break;
    case kImageAbove: s = Vector2f(std::max(i.x, t.x), i.y + t.y); break;
    case kImageOnly: s = i; break;
    default: s = t; break;
  }
  const Vector2f a = Anchor(m_Alignment);
  // The block's top-left corner, rounded: the 90x30 block centred in 100x30 content sits 5 pixels
  // in.
  const Vector2f o(std::floor(c.x + (c.width - s.x) * a.x + m_ContentOffset.x + 0.5f),
                   std::floor(c.y + (c.height - s.y) * a.y + m_ContentOffset.y + 0.5f));
  Vector2f textAt = o, imageAt = o;
  switch (m_ImagePosition) {
    case kImageLeft:
      imageAt = Vector2f(o.x, o.y + (s.y - i.y) * 0.5f);
      // Both parts are centred vertically, and the text starts one pixel past the image when there
      // is one.
      textAt = Vector2f(i.x > 0.0f ? o.x + i.x + 1.0f : o.x, o.y + (s.y - t.y) * 0.5f);
      break;
    case kImageAbove:
      imageAt = Vector2f(std::floor(o.x + (s.x - i.x) * 0.5f + 0.5f), o.y);
      textAt = Vector2f(std::floor(o.x + (s.x - t.x) * 0.5f + 0.5f), o.y + i.y);
      break;
    case kImageOnly: imageAt = Vector2f(std::floor(o.x + (s.x - i.x) * 0.5f + 0.5f), o.y); break;
    default: break;
  }
  out.textRect = Rectf(textAt.x, textAt.y, t.x, t.y);
  out.imageRect = Rectf(imageAt.x, imageAt.y, m_ImagePosition == kTextOnly ? 0.0f : i.x, i.y);
  // Clipping happens only when the style clips and the block overflows. The content rectangle is
  // moved by both offsets and clamped to the current clip.
  if (m_TextClipping == kClip && (s.x > c.width || s.y > c.height)) {
    out.clips = true;
    out.clipRect = Rectf(c.x + m_ContentOffset.x + m_ClipOffset.x, c.y + m_ContentOffset.y + m_ClipOffset.y,
                         c.width, c.height);
    out.clipRect.Clamp(GetGUIClipRect());
  }
  return out;
}

// Rectangles one line high covering first..last in either order, in the drawn cursor's
// coordinates; c is the caller's content rectangle.
std::vector<Rectf> GUIStyle::GetSelectionRects(const Rectf& r, const Rectf& c, const WideText& text,
                                               Texture* image, int first, int last) const {
  std::vector<Rectf> rects;
  const float line = GetLineHeight();
  const Vector2f clip = m_ClipOffset;
  auto at = [&](int index) {
    const Vector2f p = GetCursorPixelPosition(r, text, image, index);
    return Vector2f(p.x - clip.x, p.y - clip.y);
  };
  if (first == last) {
    Vector2f p = at(first);
    // A caret past the end of the text that reaches r's right edge moves left one pixel, so it
    // stays inside r.
    if (first >= text.length && p.x >= r.x + r.width) p.x -= 1.0f;
    rects.push_back(Rectf(p.x, p.y, 1.0f, line));
    return rects;
  }
  const Vector2f a = at(std::min(first, last)), b = at(std::max(first, last));
  if (a.y == b.y) {
    // Same line: one pixel is added so that b's column is included.
    rects.push_back(Rectf(a.x, a.y, b.x - a.x + 1.0f, line));
    return rects;
  }
  rects.push_back(Rectf(a.x, a.y, c.x + c.width - a.x, line));
  rects.push_back(Rectf(c.x, a.y + line, c.width, b.y - a.y - line));
  if (b.x != c.x) rects.push_back(Rectf(c.x, b.y, b.x - c.x + 1.0f, line));
  return rects;
}

std::vector<Rectf> GUIStyle::GetCompositionUnderline(const Rectf& r, const Rectf& c, const WideText& text,
                                                     Texture* image, int first, int last) const {
  std::vector<Rectf> rects;
  const float line = GetLineHeight();
  auto at = [&](int index) {
    const Vector2f p = GetCursorPixelPosition(r, text, image, index);
    return Vector2f(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y);
  };
  const Vector2f a = at(std::min(first, last)), b = at(std::max(first, last));
  // At least 1 pixel thick: a 20-pixel line gives 1 and a 50-pixel line gives 1.5. The bottom sits
  // at 95% of the line, at 19 for 20.
  const float thickness = std::max(1.0f, line * 0.03f);
  const float down = line * 0.95f - thickness;
  float x = a.x, y = a.y;
  // One piece per line; the lines are at most as many as the text has units.
  for (int guard = 0; y < b.y - 0.01f && guard <= text.length; ++guard) {
    // Each line before b's line runs one pixel past the content's right edge; the next line starts
    // at the left edge, a whole number of pixels lower.
    rects.push_back(Rectf(x, y + down, c.x + c.width + 1.0f - x, thickness));
    y += std::ceil(line);
    x = c.x;
  }
  rects.push_back(Rectf(x, y + down, b.x + 1.0f - x, thickness));
  return rects;
}

void GUIStyle::Draw(const Rectf& position, const WideText& text, Texture* image, bool isHover, bool isActive,
                    bool on, bool hasKeyboardFocus) const {
  // Edges are snapped so that background and content fall on whole pixels.
  const Rectf r = SnapRectEdges(GetDrawRect(position));
  const int state = GetStyleState(isHover, isActive, on, hasKeyboardFocus);
  DrawBackground(*this, r, state);
  DrawContent(*this, r, text, image, state);
}

void GUIStyle::DrawWithTextSelection(const Rectf& position, const WideText& text, Texture* image, bool isHover,
                                     bool isActive, bool on, bool hasKeyboardFocus, bool drawAsComposition,
                                     int first, int last, const ColorRGBA& cursorColor,
                                     const ColorRGBA& selectionColor) const {
  // Values are snapped here, so a fractional rectangle can land a pixel off from Draw's edge
  // snapping.
  const Rectf r = SnapRectValues(GetDrawRect(position));
  const int state = GetStyleState(isHover, isActive, on, hasKeyboardFocus);
  DrawBackground(*this, r, state);
  // Caret, selection and underline are drawn only with keyboard focus and the GUI enabled.
  if (hasKeyboardFocus && GetGUIEnabled()) {
    Rectf c = ContentRect(r, m_Padding);
    const Rectf saved = GetGUIClipRect();
    const bool clip = m_TextClipping == kClip;
    if (clip) {
      // Clamped to the current clip before the offsets move it; c then serves both as the clip and
      // as the edge for the multi-line pieces.
      c.Clamp(saved);
      c.x += m_ContentOffset.x + m_ClipOffset.x;
      c.y += m_ContentOffset.y + m_ClipOffset.y;
      SetGUIClipRect(c);
    }
    if (drawAsComposition) {
      const ColorRGBA underline =
          Multiply(Multiply(m_States[state].textColor, GetGUIColor()), GetGUIContentColor());
      // Drawn before the selection, so the selection covers it.
      for (const Rectf& piece : GetCompositionUnderline(r, c, text, image, first, last)) DrawWhite(piece, underline);
    }
    // An empty range draws a caret in the cursor colour.
    const ColorRGBA color = Multiply(first == last ? cursorColor : selectionColor, GetGUIColor());
    for (const Rectf& piece : GetSelectionRects(r, c, text, image, first, last)) DrawWhite(piece, color);
    // Restored before the content, which sets its own clipping.
    if (clip) SetGUIClipRect(saved);
  }
  // The content last, over the selection.
  DrawContent(*this, r, text, image, state);
}

void GUIStyle::DrawCursor(const Rectf& position, const WideText& text, Texture* image, int index,
                          const ColorRGBA& color) const {
  // Draws nothing while the GUI is disabled; focus is not checked. The caret is one pixel wide and
  // one line high.
  if (!GetGUIEnabled()) return;
  const Vector2f p = GetCursorPixelPosition(position, text, image, index);
  DrawWhite(Rectf(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1.0f, GetLineHeight()),
            Multiply(color, GetGUIColor()));
}
