#pragma once
// The text mesh layout of screen text: y grows upward, the block is placed
// by an anchor point and each line aligned inside it; lines break only at
// line feeds; four vertices per code unit and two triangles per glyph, written
// straight into the caller's vertex memory. A long text is laid out in
// slices (GenerateMesh's cursor) so that 16-bit indices never wrap.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Font;

// The 20-byte vertex of a text mesh: position, then first texture coordinates.
struct TextMeshVertex {
  Vector3f position;
  Vector2f uv;
};
static_assert(sizeof(TextMeshVertex) == 20, "text mesh vertices are 20 bytes");

// floor as the layouts' tab stops take it: truncation, moved down just
// short of one for negative quotients.
inline float TextLayoutFloor(float q) { return q >= 0.0f ? std::trunc(q) : std::trunc(q - 0.99999994f); }

// The default font of every layout given none: the built-in "Arial.ttf",
// looked up on first need and kept; a miss is looked up again next time.
Font* GetDefaultFont();

class TextMeshSettings {
 public:
  // Where GenerateMesh goes on from: the pen and the line state between slices.
  struct Cursor {
    int index = 0;
    float penX = 0, penY = 0;
    bool lineStart = true;
    bool started = false;
  };

  TextMeshSettings() = default;

  // Invalid UTF-8 gives an empty text.
  void SetText(const std::string& utf8);
  void SetUnits(std::vector<uint16_t> units) { m_Text = std::move(units); }
  const std::vector<uint16_t>& GetText() const { return m_Text; }
  int GetLength() const { return static_cast<int>(m_Text.size()); }
  uint16_t GetChar(int index) const { return m_Text[static_cast<size_t>(index)]; }
  void SetFont(Font* font);
  // The font, else the default font; null when neither exists.
  Font* GetFont() const;

  float NextTabStop(float x) const;
  // Width of the line starting at start, and the index after its end.
  float GetLineWidth(int start, int& next) const;
  float GetLineHeight() const;
  AABB GetBounds() const;

  // Lays out up to maxUnits code units from the cursor into vertices (4 per
  // unit) and indices (6 per unit, relative to the slice's first vertex).
  // Returns whether the text is done; counts and bounds are the slice's.
  bool GenerateMesh(TextMeshVertex* vertices, uint16_t* indices, int maxUnits, Cursor& cursor, int& vertexCount,
                    int& indexCount, AABB& bounds) const;
  // The whole text at once (at most 16383 units are laid out).
  void GenerateMesh(TextMeshVertex* vertices, uint16_t* indices, int& vertexCount, int& indexCount,
                    AABB& bounds) const;

  float z = 0.0f;
  int16_t alignment = 0;  // 0 left, 1 centre, 2 right
  int16_t anchor = 0;     // 0 upper left .. 8 lower right
  float characterSize = 1.0f;
  float characterSpacing = 0.0f;
  float lineSpacing = 0.0f;
  float tabWidth = 0.0f;
  bool pixelCorrect = false;
  int fontSize = 0;
  int fontStyle = 0;

  static constexpr int kMaxUnitsPerSlice = 16383;

 private:
  void BlockSize(const Font& font, float& width, float& height) const;
  void Origin(float width, float height, float& x0, float& y0) const;
  float Advance(const Font& font, int unit) const;

  std::vector<uint16_t> m_Text;
  int m_Font = 0;  // instance id
};
