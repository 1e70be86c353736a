/*
 * Lays out UTF-16 text as four vertices per code unit in a hidden mesh and caches each layout
 * globally by text, font instance id, alignment, wrap width, tab size, size and style. Get finds
 * an equal key through a hash index or builds, generates and stores a new generator; Render draws
 * the mesh and stamps the frame. GarbageCollect deletes generators idle 6 frames and Flush deletes
 * all, so a reference from Get lasts only until then. The cursor queries map between layout
 * positions and points in a caller's rectangle.
 */
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

enum { kGeneratorMeshHideFlags = 13 };

// Halves round up: -0.5 gives 0, 2.5 gives 3.
float Round(float value) { return std::floor(value + 0.5f); }

int CurrentFrame() {
  const TimeManager* time = GetTimeManager();
  return time ? time->GetFrameCount() : 0;
}

size_t Mix(size_t hash, size_t value) { return hash ^ (value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2)); }

// Everything of the key but the alignment, which a request of 9 ignores.
size_t KeyHash(const uint16_t* text, size_t length, int font, float wrap, float tab, int size, int style) {
  // Each code unit is folded in by xor then multiply; the floats enter by their bit patterns.
  size_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < length; ++i) hash = (hash ^ text[i]) * 1099511628211ull;
  uint32_t bits[2];
  std::memcpy(&bits[0], &wrap, 4);
  std::memcpy(&bits[1], &tab, 4);
  hash = Mix(hash, static_cast<size_t>(font));
  hash = Mix(hash, bits[0]);
  hash = Mix(hash, bits[1]);
  hash = Mix(hash, static_cast<size_t>(static_cast<uint32_t>(size)));
  return Mix(hash, static_cast<size_t>(static_cast<uint32_t>(style)));
}

}  // namespace

// The cache: generators in creation order, and the same generators by key.
struct TextMeshCache {
  // ordered owns the generators, oldest first; byKey indexes the same set by hash, holding
  // colliding keys side by side, so every insert and delete must touch both.
  std::vector<TextMeshGenerator2*> ordered;
  std::unordered_multimap<size_t, TextMeshGenerator2*> byKey;
  // Strictly increasing from 1, letting Get prefer the earliest-made match.
  uint64_t nextSequence = 1;

  // Removes only the index entry pointing at this generator, sparing others with the same hash;
  // the caller drops it from ordered.
  void Forget(TextMeshGenerator2* generator) {
    auto range = byKey.equal_range(generator->m_Hash);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == generator) {
        byKey.erase(it);
        break;
      }
  }
};

namespace {
TextMeshCache gCache;
}

TextMeshGenerator2::TextMeshGenerator2(const uint16_t* text, size_t length, int font, int alignment, float wrap,
                                       float tab, int size, int style)
    : m_Text(text, text + length),
      m_Font(font),
      m_Alignment(alignment),
      m_WordWrapWidth(wrap),
      m_TabSize(tab),
      m_FontSize(size),
      m_FontStyle(style) {}

TextMeshGenerator2::~TextMeshGenerator2() {
  if (m_Mesh) DestroySingleObject(m_Mesh);
}

// m_Font is an instance id; when it no longer resolves to a font, the default font is used, which
// may be null.
Font* TextMeshGenerator2::GetFont() const {
  Object* object = PPtr<Object>(m_Font).Deref();
  if (object && object->IsDerivedFrom(ClassID(Font))) return static_cast<Font*>(object);
  return GetDefaultFont();
}

TextMeshGenerator2& TextMeshGenerator2::Get(const uint16_t* text, size_t length, Font* font, int alignment,
                                            float wordWrapWidth, float tabSize, int fontSize, int fontStyle) {
  if (!font) font = GetDefaultFont();
  bool overridden = false;
  // Without a dynamic font, size and style are forced to 0 before hashing, so overridden requests
  // share one entry; the warning is issued only when a new generator gets made.
  if (!font || !font->IsDynamic()) {
    overridden = fontSize != 0 || fontStyle != 0;
    fontSize = fontStyle = 0;
  }
  const int fontID = font ? font->GetInstanceID() : 0;
  const size_t hash = KeyHash(text, length, fontID, wordWrapWidth, tabSize, fontSize, fontStyle);
  TextMeshGenerator2* found = nullptr;
  auto range = gCache.byKey.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it) {
    TextMeshGenerator2& g = *it->second;
    // kAnyAlignment matches any stored alignment; the full key is compared because distinct keys
    // can share a hash.
    if (g.m_Font != fontID || (alignment != kAnyAlignment && g.m_Alignment != alignment) ||
        g.m_WordWrapWidth != wordWrapWidth || g.m_TabSize != tabSize || g.m_FontSize != fontSize ||
        g.m_FontStyle != fontStyle || g.m_Text.size() != length ||
        (length && std::memcmp(g.m_Text.data(), text, length * sizeof(uint16_t)) != 0))
      continue;
    // The earliest made wins, as a scan of the cache in order would find.
    if (!found || g.m_Sequence < found->m_Sequence) found = &g;
  }
  if (found) {
    found->m_LastUsedFrame = CurrentFrame();
    return *found;
  }
  if (overridden) WarningString("Font size and style overrides are only supported for dynamic fonts.");
  // A generator made for any alignment is stored as alignment 0.
  if (alignment == kAnyAlignment) alignment = 0;
  TextMeshGenerator2* made =
      new TextMeshGenerator2(text, length, fontID, alignment, wordWrapWidth, tabSize, fontSize, fontStyle);
  made->m_Hash = hash;
  made->m_Sequence = gCache.nextSequence++;
  made->Generate();
  gCache.ordered.push_back(made);
  gCache.byKey.emplace(hash, made);
  return *made;
}

void TextMeshGenerator2::Flush() {
  while (!gCache.ordered.empty()) {
    TextMeshGenerator2* last = gCache.ordered.back();
    gCache.ordered.pop_back();
    delete last;
  }
  gCache.byKey.clear();
}

void TextMeshGenerator2::GarbageCollect() { GarbageCollect(CurrentFrame()); }

void TextMeshGenerator2::GarbageCollect(int frame) {
  std::vector<TextMeshGenerator2*>& list = gCache.ordered;
  size_t kept = 0;
  bool any = false;
  for (TextMeshGenerator2* g : list) {
    // A signed 32-bit difference, wrapping like the frame counter would.
    const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(frame) - static_cast<uint32_t>(g->m_LastUsedFrame));
    // A first pass only looks for an entry idle 6 or more frames, so the common case changes
    // nothing; frame 10 and last use 4 give age 6.
    any = any || age >= 6;
  }
  if (!any) return;
  // Stale entries are unindexed, deleted and nulled from the back, then the survivors are
  // compacted in creation order.
  for (size_t i = list.size(); i-- > 0;) {
    TextMeshGenerator2* g = list[i];
    const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(frame) - static_cast<uint32_t>(g->m_LastUsedFrame));
    if (age >= 6) {
      gCache.Forget(g);
      delete g;
      list[i] = nullptr;
    }
  }
  for (TextMeshGenerator2* g : list)
    if (g) list[kept++] = g;
  list.resize(kept);
}

size_t TextMeshGenerator2::GetCacheSizeForTests() { return gCache.ordered.size(); }

// Shifts quads first to last inclusive, four vertices each, with their cursor positions; last
// below first moves nothing.
void TextMeshGenerator2::Offset(int first, int last, float dx, float dy, std::vector<Vector3f>& positions) {
  for (int k = first; k <= last; ++k) {
    for (int j = 0; j < 4; ++j) {
      Vector3f& p = positions[static_cast<size_t>(k) * 4 + j];
      p.x += dx;
      p.y += dy;
    }
    m_CursorPositions[static_cast<size_t>(k)].x += dx;
    m_CursorPositions[static_cast<size_t>(k)].y += dy;
  }
}

void TextMeshGenerator2::AlignLine(int first, int last, float width, std::vector<Vector3f>& positions) {
  if (m_Alignment < 0 || m_Alignment > 8) return;
  const int column = m_Alignment % 3;
  if (column == 2)
    Offset(first, last, -width, 0, positions);
  else if (column == 1)
    Offset(first, last, std::floor(0.5f - width * 0.5f), 0, positions);
}

void TextMeshGenerator2::Generate() {
  Font* font = GetFont();
  // Units past kMaxUnits are not laid out.
  const int n = static_cast<int>(std::min(m_Text.size(), static_cast<size_t>(kMaxUnits)));
  if (font) font->CacheFontForText(m_Text.data(), n, m_FontSize, m_FontStyle);
  if (!m_Mesh) {
    m_Mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
    m_Mesh->Reset();
    m_Mesh->PostLoad(kPostLoadCreated);
    m_Mesh->SetHideFlags(kGeneratorMeshHideFlags);
  } else {
    m_Mesh->Clear();
  }
  // Spaces and line breaks get a zero-size quad at the pen, plus one quad for the closing line
  // break; only glyphs get indices.
  const size_t vertexTotal = static_cast<size_t>(n + 1) * 4;
  std::vector<Vector3f> positions(vertexTotal, Vector3f(0, 0, 0));
  std::vector<Vector2f> uvs(vertexTotal, Vector2f(0, 0));
  m_CursorPositions.assign(static_cast<size_t>(n) + 1, Vector2f(0, 0));
  // Small texts keep their indices on the stack.
  uint16_t stackIndices[996];
  std::vector<uint16_t> heapIndices;
  uint16_t* indices = stackIndices;
  // 996 indices hold 166 quads: a 166-unit text stays on the stack, 167 units move to the heap.
  if (static_cast<size_t>(n) * 6 > sizeof(stackIndices) / sizeof(stackIndices[0])) {
    heapIndices.resize(static_cast<size_t>(n) * 6);
    indices = heapIndices.data();
  }

  const float h = font ? Round(font->GetLineSpacing(m_FontSize)) : 0.0f;
  const bool kerning = font && font->HasKerning();
  // pending sums the spaces since the last glyph and joins lineWidth only when a glyph follows, so
  // trailing spaces don't widen a line; lineEndX is the pen before those spaces, the width a line
  // gets if it wraps there.
  float penX = 0, penY = 0, lineWidth = 0, maxWidth = 0, pending = 0, wordWidth = 0, wordStartX = 0, lineEndX = 0;
  int lineStart = 0, wordStart = 0, indexCount = 0;
  uint16_t v = 0;
  auto put = [&](float x, float y) {
    for (int k = 0; k < 4; ++k) positions[size_t(v) + k] = Vector3f(x, y, 0);
  };
  // Runs one past the text with a synthetic line break, so the last line is aligned and measured
  // like the others.
  for (int i = 0; i <= n; ++i) {
    const uint16_t c = i < n ? m_Text[static_cast<size_t>(i)] : '\n';
    m_CursorPositions[static_cast<size_t>(i)] = Vector2f(penX, penY);
    if (c == '\n') {
      put(penX, penY);
      penY += h;
      wordStart = i + 1;
      AlignLine(lineStart, i, lineWidth, positions);
      lineStart = i + 1;
      penX = 0;
      pending = 0;
      maxWidth = std::max(maxWidth, lineWidth);
      lineWidth = 0;
    } else if (c == ' ') {
      put(penX, penY);
      if (pending == 0) lineEndX = penX;
      const float space = font ? font->GetCharacterWidth(' ', m_FontSize, m_FontStyle) : 0.0f;
      penX += space;
      pending += space;
      wordStartX = penX;
      wordStart = i + 1;
      wordWidth = 0;
    } else if (c == '\t') {
      // The next stop past the pen: tab size 40 and pen 50 give k = 2, stop 80. If that stop
      // passes the wrap width, the line breaks and the tab starts the next line one tab size in.
      const float k = m_TabSize != 0.0f ? TextLayoutFloor(penX / m_TabSize) + 1.0f : 0.0f;
      if (pending == 0) lineEndX = penX;
      if (m_WordWrapWidth != 0.0f && m_TabSize * k > m_WordWrapWidth) {
        AlignLine(lineStart, i - 1, lineWidth, positions);
        maxWidth = std::max(maxWidth, lineWidth);
        penY += h;
        penX = m_TabSize;
        lineWidth = m_TabSize;
        wordStart = lineStart = i + 1;
        pending = 0;
        put(penX, penY);
      } else {
        // A tab size of 0 has no stops: the tab advances nothing.
        if (m_TabSize != 0.0f) penX = m_TabSize * k;
        put(penX, penY);
        lineWidth = penX;
        wordStartX = penX;
        pending = 0;
        wordWidth = 0;
        wordStart = i + 1;
      }
    } else {
      Rectf vert{0, 0, 0, 0}, uv{0, 0, 0, 0};
      bool flipped = false;
      float a = 0;
      if (font) {
        font->GetCharacterRenderInfo(c, m_FontSize, m_FontStyle, vert, uv, flipped);
        a = Round(font->GetCharacterWidth(c, m_FontSize, m_FontStyle));
      }
      vert = Rectf{Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height)};
      float pair = 0;
      // Kerning pairs with the previous raw code unit, even a space or line break.
      if (kerning && i > 0 && font->FindKerningPair(m_Text[static_cast<size_t>(i) - 1], c, pair)) penX += pair;
      const size_t q = v;
      // Corners run 0 to 3 around the quad from (x, y); a flipped glyph swaps the UVs of corners 0
      // and 2.
      positions[q + 0] = Vector3f(penX + vert.x, penY - vert.y, 0);
      positions[q + 1] = Vector3f(penX + vert.x + vert.width, penY - vert.y, 0);
      positions[q + 2] = Vector3f(penX + vert.x + vert.width, penY - vert.y - vert.height, 0);
      positions[q + 3] = Vector3f(penX + vert.x, penY - vert.y - vert.height, 0);
      uvs[q + 1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
      uvs[q + 3] = Vector2f(uv.x, uv.y);
      uvs[q + 0] = Vector2f(uv.x, uv.y + uv.height);
      uvs[q + 2] = Vector2f(uv.x + uv.width, uv.y);
      if (flipped) std::swap(uvs[q + 0], uvs[q + 2]);
      // Two triangles, 1-2-0 and 2-3-0; written now, but indexCount advances only after the wrap
      // check.
      const uint16_t quad[6] = {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v};
      std::copy(quad, quad + 6, indices + indexCount);
      if (m_WordWrapWidth != 0.0f && penX + a > m_WordWrapWidth) {
        // A word that began the line can't move whole, so it is cut before this glyph, which
        // starts the new line alone.
        if (wordStart == lineStart) {
          wordStart = i;
          lineEndX = penX;
          wordStartX = penX;
          wordWidth = 0;
        }
        // The finished line is aligned to lineEndX and the word moves to the next line's start.
        // Example, wrap 100, glyph width 25: in "ab cd" the word starts at 60 and 'd' at 85 would
        // end at 110, so "cd" shifts by -60 and the pen ends at 50.
        AlignLine(lineStart, wordStart - 1, lineEndX, positions);
        Offset(wordStart, i, -wordStartX, h, positions);
        penY += h;
        penX -= wordStartX;
        maxWidth = std::max(maxWidth, lineWidth);
        lineWidth = wordWidth;
        lineStart = wordStart;
        wordStartX = 0;
        pending = 0;
      }
      penX += a;
      lineWidth += pending + a;
      wordWidth += a;
      pending = 0;
      indexCount += 6;
    }
    v = static_cast<uint16_t>(v + 4);
  }
  // Width is the widest line rounded, height penY including the closing break, and x follows the
  // alignment's column as AlignLine did.
  const float w = Round(maxWidth);
  const int column = m_Alignment >= 0 && m_Alignment <= 8 ? m_Alignment % 3 : 0;
  m_Rect = Rectf{column == 0 ? 0.0f : (column == 1 ? -std::floor(0.5f + maxWidth * 0.5f) : -w), 0, w, penY};

  m_Mesh->SetVertices(positions.data(), static_cast<int>(vertexTotal));
  m_Mesh->SetUV(uvs.data(), static_cast<int>(vertexTotal));
  m_Mesh->SetIndices(indices, static_cast<uint32_t>(indexCount), 0, Mesh::kIndicesAre16Bit);
  m_Mesh->SetChannelsDirty(true, true);
}

// Places the layout in r: the column picks r's left, middle or right, the row its top, middle or
// bottom less the text height. Example, alignment 4, r.x 10, width 101: Round(60.5) = 61.
Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& r) const {
  const int alignment = m_Alignment >= 0 && m_Alignment <= 8 ? m_Alignment : 0;
  const int column = alignment % 3, row = alignment / 3;
  const float height = m_Rect.height;
  float x;
  if (column == 0)
    x = Round(r.x);
  else if (alignment == 7)
    x = std::floor(0.5f + (r.x + (r.x + r.width)) * 0.5f);
  else if (column == 1)
    x = Round(r.x + r.width * 0.5f);
  else
    x = Round(r.x + r.width);
  float y;
  if (row == 0)
    y = Round(r.y);
  else if (row == 1)
    y = std::floor(0.5f + (r.y + (r.y + r.height) - height) * 0.5f);
  else
    y = Round(r.y + r.height - height);
  return Vector2f(x, y);
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const {
  // Clamped to the positions laid out: a text cut at 16382 units has no more.
  const int last = static_cast<int>(m_CursorPositions.size()) - 1;
  index = std::max(0, std::min(index, last));
  const Vector2f offset = GetTextOffset(rect);
  const Vector2f& c = m_CursorPositions[static_cast<size_t>(index)];
  return Vector2f(c.x + offset.x, c.y + offset.y);
}

// Three-way test for the binary search: -1 when p lies on a later line or past the midpoint to the
// next position on its line, 1 when on an earlier line or before the midpoint to the previous one,
// else 0; a neighbour on another line counts as x = ±10000.
int TextMeshGenerator2::Compare(int mid, const Vector2f& p, float h) const {
  const int last = static_cast<int>(m_CursorPositions.size()) - 1;
  const Vector2f& c = m_CursorPositions[static_cast<size_t>(mid)];
  if (p.y - h >= c.y) return -1;
  if (p.y < c.y) return 1;
  const Vector2f& next = m_CursorPositions[static_cast<size_t>(mid < last ? mid + 1 : mid)];
  const float right = next.y == c.y ? next.x : 10000.0f;
  if ((right + c.x) * 0.5f < p.x) return -1;
  const Vector2f& previous = m_CursorPositions[static_cast<size_t>(mid > 0 ? mid - 1 : 0)];
  const float left = previous.y == c.y ? previous.x : -10000.0f;
  return p.x < (left + c.x) * 0.5f ? 1 : 0;
}

int TextMeshGenerator2::GetCursorIndex(const Rectf& rect, const Vector2f& point) const {
  const Vector2f offset = GetTextOffset(rect);
  const Vector2f p(point.x - offset.x, point.y - offset.y);
  const Font* font = GetFont();
  const float h = font ? Round(font->GetLineSpacing(m_FontSize)) : 0.0f;
  int lo = 0, hi = static_cast<int>(m_CursorPositions.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int order = Compare(mid, p, h);
    if (order == 0) return mid;
    if (order > 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return hi < 0 ? 0 : hi;
}

void TextMeshGenerator2::Render(const ChannelBindingSet& channels) {
  if (m_Mesh) DrawMeshSubset(channels, *m_Mesh, 0);
  // Drawing counts as use, keeping the generator from GarbageCollect.
  m_LastUsedFrame = CurrentFrame();
}
