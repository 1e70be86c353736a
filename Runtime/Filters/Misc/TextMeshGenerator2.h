#pragma once
// The GUI text layout and its cache: a generator lays a text out once in
// whole pixels (y downward, word wrap, a cursor position before every code
// unit) into its own mesh; generators are kept by text, font and style and
// deleted when unused for 6 frames (GarbageCollect, once a frame) or all at
// once (Flush). Lookups go through a hash of the key, so a frame that draws
// many labels does not walk the whole cache per label. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Mesh;
struct ChannelBindingSet;

class TextMeshGenerator2 {
 public:
  static constexpr int kAnyAlignment = 9;
  static constexpr int kMaxUnits = 16382;

  // The cached generator for the text (made and laid out on a miss);
  // alignment 9 takes a cached one of any alignment, else makes alignment 0.
  static TextMeshGenerator2& Get(const uint16_t* text, size_t length, Font* font, int alignment,
                                 float wordWrapWidth, float tabSize, int fontSize, int fontStyle);
  static void Flush();
  static void GarbageCollect();
  // Ageing against a given frame count (the player passes the current one).
  static void GarbageCollect(int frameCount);
  static size_t GetCacheSizeForTests();

  const Rectf& GetRect() const { return m_Rect; }
  int GetAlignment() const { return m_Alignment; }
  Font* GetFont() const;
  Mesh* GetMesh() const { return m_Mesh; }
  int GetLastUsedFrame() const { return m_LastUsedFrame; }
  void SetLastUsedFrame(int frameCount) { m_LastUsedFrame = frameCount; }
  const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
  const std::vector<uint16_t>& GetText() const { return m_Text; }

  // Whole-pixel origin of the text inside rect.
  Vector2f GetTextOffset(const Rectf& rect) const;
  Vector2f GetCursorPosition(const Rectf& rect, int index) const;
  int GetCursorIndex(const Rectf& rect, const Vector2f& point) const;
  // Draws the mesh with the pass's channels and marks the generator used.
  void Render(const ChannelBindingSet& channels);

  ~TextMeshGenerator2();
  TextMeshGenerator2(const TextMeshGenerator2&) = delete;
  TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

 private:
  TextMeshGenerator2(const uint16_t* text, size_t length, int font, int alignment, float wrap, float tab, int size,
                     int style);
  void Generate();
  void AlignLine(int first, int last, float width, std::vector<Vector3f>& positions);
  void Offset(int first, int last, float dx, float dy, std::vector<Vector3f>& positions);
  int Compare(int index, const Vector2f& point, float lineHeight) const;

  friend struct TextMeshCache;
  std::vector<uint16_t> m_Text;
  int m_Font;
  int m_Alignment;
  float m_WordWrapWidth;
  float m_TabSize;
  int m_FontSize;
  int m_FontStyle;
  Rectf m_Rect{0, 0, 0, 0};
  Mesh* m_Mesh = nullptr;
  std::vector<Vector2f> m_CursorPositions;
  int m_LastUsedFrame = 0;
  size_t m_Hash = 0;
  uint64_t m_Sequence = 0;
};
