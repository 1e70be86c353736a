#pragma once
// The native side of a GUI style: the cache a managed style copies its
// fields into (so drawing and measuring read plain values), the choice of
// the state to draw, and the global GUI drawing state the managed GUI sets:
// the enabled flag and the three GUI colours. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Material;
class Texture;
class TextMeshGenerator2;

// UTF-16 text handed to drawing and measuring: a view of the caller's
// characters (a managed string's own), empty for none.
struct WideText {
  const uint16_t* text = nullptr;
  int length = 0;
  WideText() = default;
  WideText(const uint16_t* characters, int count) : text(characters), length(characters ? count : 0) {}
  bool empty() const { return length <= 0; }
};

// One state's look: a background texture (instance id, 0 for none) and the
// text colour.
struct StyleAppearance {
  int background = 0;
  ColorRGBA textColor = ColorRGBA(0, 0, 0, 1);
};

struct RectInsets {
  int left = 0, right = 0, top = 0, bottom = 0;
};

class GUIStyle {
 public:
  enum State {
    kNormal = 0,
    kHover = 1,
    kActive = 2,
    kFocused = 3,
    kOnNormal = 4,
    kOnHover = 5,
    kOnActive = 6,
    kOnFocused = 7,
  };
  enum ImagePosition { kImageLeft = 0, kImageAbove = 1, kImageOnly = 2, kTextOnly = 3 };
  enum TextClipping { kOverflow = 0, kClip = 1 };

  // The state whose look to draw. A state whose background does not resolve
  // to a live texture is never chosen; a disabled GUI draws normal (onNormal
  // for an "on" control when it has a background).
  int GetStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
  bool IsStateUsable(int state) const;

  // The style's font when it resolves, else the default font, else the
  // built-in "Arial.ttf"; logs and answers null when there is none.
  Font* GetFont() const;
  // The position with the fixed sizes put in where they are set.
  Rectf GetDrawRect(const Rectf& position) const;
  static Rectf ContentRect(const Rectf& r, const RectInsets& padding);
  static Rectf OverflowRect(const Rectf& r, const RectInsets& overflow);
  // The laid-out text for rect (wrapped to the content width with word
  // wrap), or null when nothing is laid out.
  TextMeshGenerator2* GetTextMesh(const Rectf& rect, const WideText& text, Texture* image) const;
  float GetLineHeight() const;

  Vector2f CalcSize(const WideText& text, Texture* image) const;
  float CalcHeight(const WideText& text, Texture* image, float width) const;
  void CalcMinMaxWidth(const WideText& text, Texture* image, float& minWidth, float& maxWidth) const;
  Vector2f GetCursorPixelPosition(const Rectf& position, const WideText& text, Texture* image, int index) const;
  int GetCursorStringIndex(const Rectf& position, const WideText& text, Texture* image,
                           const Vector2f& point) const;

  // Where the content of the (already snapped) rectangle r goes.
  struct ContentPlacement {
    TextMeshGenerator2* mesh = nullptr;
    Rectf textRect;   // placed position and text size
    Rectf imageRect;  // placed position and scaled size; width 0 for none
    bool clips = false;
    Rectf clipRect;   // the clip rectangle while drawing, when clips
  };
  ContentPlacement PlaceContent(const Rectf& r, const WideText& text, Texture* image) const;

  // The rectangles of a cursor (first == last) or a selection, from the
  // content rectangle c and the drawing rectangle r.
  std::vector<Rectf> GetSelectionRects(const Rectf& r, const Rectf& c, const WideText& text, Texture* image,
                                       int first, int last) const;
  std::vector<Rectf> GetCompositionUnderline(const Rectf& r, const Rectf& c, const WideText& text,
                                             Texture* image, int first, int last) const;

  void Draw(const Rectf& position, const WideText& text, Texture* image, bool isHover, bool isActive, bool on,
            bool hasKeyboardFocus) const;
  void DrawWithTextSelection(const Rectf& position, const WideText& text, Texture* image, bool isHover,
                             bool isActive, bool on, bool hasKeyboardFocus, bool drawAsComposition, int first,
                             int last, const ColorRGBA& cursorColor, const ColorRGBA& selectionColor) const;
  void DrawCursor(const Rectf& position, const WideText& text, Texture* image, int index,
                  const ColorRGBA& color) const;

  StyleAppearance m_States[8];
  RectInsets m_Border;
  RectInsets m_Margin;
  RectInsets m_Padding;
  RectInsets m_Overflow;
  int m_Font = 0;
  int m_Alignment = 0;
  bool m_WordWrap = false;
  int m_TextClipping = 0;
  int m_ImagePosition = 0;
  Vector2f m_ContentOffset;
  Vector2f m_ClipOffset;
  float m_FixedWidth = 0.0f;
  float m_FixedHeight = 0.0f;
  int m_FontSize = 0;
  int m_FontStyle = 0;
};

// The style snapping of Draw (both edges rounded) and of
// DrawWithTextSelection (position and size rounded separately).
Rectf SnapRectEdges(const Rectf& r);
Rectf SnapRectValues(const Rectf& r);

bool GetGUIEnabled();
void SetGUIEnabled(bool enabled);
// The GUI colour tints everything, the background colour the backgrounds,
// the content colour text and images; all start opaque white.
void SetGUIColors(const ColorRGBA& color, const ColorRGBA& backgroundColor, const ColorRGBA& contentColor);
const ColorRGBA& GetGUIColor();
const ColorRGBA& GetGUIBackgroundColor();
const ColorRGBA& GetGUIContentColor();

// The font styles fall back to before the built-in one (null selects it).
void SetGUIDefaultFont(Font* font);
// The three GUI materials over the built-in clip, clip-text and blit
// shaders, made on first use (each also makes the clip texture); null while
// the shader is missing.
Material* GetGUIClipMaterial();
Material* GetGUIClipTextMaterial();
Material* GetGUIBlitMaterial();
