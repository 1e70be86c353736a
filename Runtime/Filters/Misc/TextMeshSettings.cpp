/*
 * Lays out screen text as a mesh. The font comes from an instance id, or from the built-in default
 * when that id gives no font. Line widths give the block size, and the anchor gives its origin.
 * GenerateMesh writes four vertices for every code unit but indices only for glyphs, so whitespace
 * and line feeds become invisible quads. The caller's Cursor carries the pen between slices, and
 * each call measures every line again.
 */
#include "Runtime/Filters/Misc/TextMeshSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/UTF8.h"

namespace {

// Holds an instance id that is dereferenced again on each call, so a font that has gone is noticed
// and looked up anew.
int gDefaultFont = 0;  // instance id of the built-in font once found

float Snap(float value) { return std::floor(value + 0.5f); }

}  // namespace

Font* GetDefaultFont() {
  if (gDefaultFont != 0) {
    Object* kept = PPtr<Object>(gDefaultFont).Deref();
    if (kept && kept->IsDerivedFrom(ClassID(Font))) return static_cast<Font*>(kept);
  }
  Object* found = GetBuiltinFont("Arial.ttf");
  if (!found || !found->IsDerivedFrom(ClassID(Font))) {
    gDefaultFont = 0;
    return nullptr;
  }
  gDefaultFont = found->GetInstanceID();
  return static_cast<Font*>(found);
}

void TextMeshSettings::SetText(const std::string& utf8) {
  if (!UTF8ToUTF16String(utf8, m_Text)) m_Text.clear();
}

void TextMeshSettings::SetFont(Font* font) { m_Font = font ? font->GetInstanceID() : 0; }

Font* TextMeshSettings::GetFont() const {
  if (m_Font != 0) {
    Object* object = PPtr<Object>(m_Font).Deref();
    // A stale id, or one naming an object that is not a font, falls back to the default font.
    if (object && object->IsDerivedFrom(ClassID(Font))) return static_cast<Font*>(object);
  }
  return GetDefaultFont();
}

float TextMeshSettings::NextTabStop(float x) const {
  // A tab width of 0 has no stops: the tab advances nothing.
  if (!(tabWidth != 0.0f) || !std::isfinite(tabWidth)) return x;
  // The negated test also rejects NaN. Example: width 4 and x 5 give floor(1.25) + 1 = 2, so the
  // stop is 8; a pen already on 8 moves to 12.
  return tabWidth * (TextLayoutFloor(x / tabWidth) + 1.0f);
}

float TextMeshSettings::Advance(const Font& font, int unit) const {
  return font.GetCharacterWidth(unit, fontSize, fontStyle);
}

float TextMeshSettings::GetLineWidth(int start, int& next) const {
  const int length = GetLength();
  const Font* font = GetFont();
  float width = 0.0f, pending = 0.0f;
  int i = start;
  // Spaces and tabs wait in pending and count only when a visible character follows, so trailing
  // whitespace adds no width. Pending is scaled by characterSize together with that character.
  for (; i < length && GetChar(i) != '\n'; ++i) {
    const uint16_t c = GetChar(i);
    if (!font) continue;
    if (c == '\t')
      pending += NextTabStop(width + pending);
    else if (c == ' ')
      pending += Advance(*font, ' ');
    else {
      width += (Advance(*font, c) + pending) * characterSize;
      pending = 0.0f;
    }
  }
  // next skips the line feed: "ab\ncd" from 0 gives next 3. At the end of the text next is length
  // + 1, so a final line feed adds no empty line.
  next = i + 1;
  return width;
}

float TextMeshSettings::GetLineHeight() const {
  const Font* font = GetFont();
  return font ? lineSpacing * font->GetLineSpacing(fontSize) * characterSize : 0.0f;
}

void TextMeshSettings::BlockSize(const Font&, float& width, float& height) const {
  int lines = 0;
  width = 0.0f;
  for (int i = 0; i < GetLength();) {
    int next = i;
    width = std::max(width, GetLineWidth(i, next));
    i = next;
    ++lines;
  }
  height = GetLineHeight() * static_cast<float>(lines);
}

void TextMeshSettings::Origin(float width, float height, float& x0, float& y0) const {
  // Anchors outside 0..8 place nothing: the block's upper left at the origin.
  const int column = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
  const int row = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
  // y grows upward, so a lower anchor row moves the origin up. Example: anchor 5 gives column 2
  // and row 1, so x0 = -width and y0 = height / 2.
  x0 = column == 0 ? 0.0f : (column == 1 ? -width / 2 : -width);
  y0 = row == 0 ? 0.0f : (row == 1 ? height / 2 : height);
}

AABB TextMeshSettings::GetBounds() const {
  const Font* font = GetFont();
  float width = 0, height = 0, x0 = 0, y0 = 0;
  if (font) BlockSize(*font, width, height);
  Origin(width, height, x0, y0);
  return AABB(Vector3f(x0 + width * 0.5f, y0 - height * 0.5f, z), Vector3f(width * 0.5f, height * 0.5f, 0));
}

bool TextMeshSettings::GenerateMesh(TextMeshVertex* vertices, uint16_t* indices, int maxUnits, Cursor& cursor,
                                    int& vertexCount, int& indexCount, AABB& bounds) const {
  vertexCount = indexCount = 0;
  Font* font = GetFont();
  const int length = GetLength();
  // One pass over the lines gives the block, its bounds and each line's
  // width for its alignment.
  std::vector<std::pair<int, float>> lines;  // (first unit, width)
  float width = 0, height = 0, x0 = 0, y0 = 0;
  if (font) {
    for (int i = 0; i < length;) {
      int next = i;
      lines.emplace_back(i, GetLineWidth(i, next));
      width = std::max(width, lines.back().second);
      i = next;
    }
    height = GetLineHeight() * static_cast<float>(lines.size());
  }
  Origin(width, height, x0, y0);
  bounds = AABB(Vector3f(x0 + width * 0.5f, y0 - height * 0.5f, z), Vector3f(width * 0.5f, height * 0.5f, 0));
  // With no font, or nothing left to lay out, the counts stay 0 and true is returned, but bounds
  // are still set.
  if (!font || cursor.index >= length) return true;
  if (!cursor.started) {
    font->CacheFontForText(m_Text.data(), length, fontSize, fontStyle);
    cursor.penX = x0;
    cursor.penY = y0;
    cursor.lineStart = true;
    cursor.started = true;
  }
  const bool snap = pixelCorrect && !font->IsGridFont();
  const bool kerning = font->HasKerning();
  const float lineHeight = GetLineHeight();
  // A slice holds at most 16383 units, so its vertices stay below 65536, and a negative maxUnits
  // lays out nothing. Example: a text of 20000 units takes units 0 to 16382, then 16383 to 19999.
  const int end = std::min(length, cursor.index + std::min(std::max(maxUnits, 0), kMaxUnitsPerSlice));
  float& penX = cursor.penX;
  float& penY = cursor.penY;
  // Writes four vertices at one point with zero texture coordinates and no indices, so every unit
  // keeps its four vertices without drawing anything.
  auto put = [&](float x, float y) {
    TextMeshVertex* v = vertices + vertexCount;
    for (int k = 0; k < 4; ++k) v[k] = TextMeshVertex{Vector3f(x, y, z), Vector2f(0, 0)};
    vertexCount += 4;
  };
  for (int& i = cursor.index; i < end; ++i) {
    const uint16_t c = GetChar(i);
    if (cursor.lineStart) {
      auto at = std::lower_bound(lines.begin(), lines.end(), i,
                                 [](const std::pair<int, float>& l, int unit) { return l.first < unit; });
      int next = i;
      // Each line's width is taken from the list by its first unit. Example: centring a line of 60
      // inside a block of 100 moves the pen right by 20.
      const float line = at != lines.end() && at->first == i ? at->second : GetLineWidth(i, next);
      if (alignment == 1) penX += (width - line) * 0.5f;
      else if (alignment == 2) penX += width - line;
      cursor.lineStart = false;
    }
    if (c == ' ') {
      put(penX, penY);
      penX += Advance(*font, ' ') * characterSize;
    } else if (c == '\t') {
      // Tab stops count from the block's left edge x0. Example: tab width 4, x0 -10 and pen -5
      // give offset 5, stop 8, and a pen of -2.
      penX = x0 + NextTabStop(penX - x0);
      put(penX, penY);
    } else if (c == '\n') {
      penY -= lineHeight;
      penX = x0;
      put(x0, penY);
      cursor.lineStart = true;
    } else {
      Rectf vert, uv;
      bool flipped = false;
      font->GetCharacterRenderInfo(c, fontSize, fontStyle, vert, uv, flipped);
      vert.x *= characterSize;
      vert.y *= characterSize;
      vert.width *= characterSize;
      vert.height *= characterSize;
      float pair = 0.0f;
      if (kerning && i > 0 && font->FindKerningPair(GetChar(i - 1), c, pair)) penX += characterSize * pair;
      const int n = vertexCount;
      auto position = [&](float x, float y) {
        return snap ? Vector3f(Snap(x), Snap(y), z) : Vector3f(x, y, z);
      };
      TextMeshVertex* v = vertices + n;
      v[0].position = position(penX + vert.x, penY + vert.y);
      v[1].position = position(penX + vert.x + vert.width, penY + vert.y);
      v[2].position = position(penX + vert.x + vert.width, penY + vert.y + vert.height);
      v[3].position = position(penX + vert.x, penY + vert.y + vert.height);
      v[1].uv = Vector2f(uv.x + uv.width, uv.y + uv.height);
      v[3].uv = Vector2f(uv.x, uv.y);
      v[0].uv = Vector2f(uv.x, uv.y + uv.height);
      v[2].uv = Vector2f(uv.x + uv.width, uv.y);
      // Exchanging the texture coordinates of v0 and v2 mirrors the glyph image across the
      // diagonal through v1 and v3.
      if (flipped) std::swap(v[0].uv, v[2].uv);
      // Indices count from the slice's first vertex. With at most 65532 vertices, base + 3 still
      // fits in 16 bits. The quad is drawn as triangles (1, 2, 0) and (2, 3, 0).
      const uint16_t base = static_cast<uint16_t>(n);
      const uint16_t quad[6] = {uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3),
                                base};
      std::copy(quad, quad + 6, indices + indexCount);
      vertexCount += 4;
      indexCount += 6;
      penX += characterSize * characterSpacing + Advance(*font, c) * characterSize;
      if (snap) penX = Snap(penX);
    }
  }
  return cursor.index >= length;
}

void TextMeshSettings::GenerateMesh(TextMeshVertex* vertices, uint16_t* indices, int& vertexCount, int& indexCount,
                                    AABB& bounds) const {
  Cursor cursor;
  // Lays out one slice from a fresh cursor, so only the first 16383 units appear.
  GenerateMesh(vertices, indices, kMaxUnitsPerSlice, cursor, vertexCount, indexCount, bounds);
}
