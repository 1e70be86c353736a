#pragma once
// The native side of a GUI style: the cache a managed style copies its
// fields into (so drawing and measuring read plain values), the choice of
// the state to draw, and the global GUI drawing state the managed GUI sets:
// the enabled flag and the three GUI colours. Main thread.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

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

bool GetGUIEnabled();
void SetGUIEnabled(bool enabled);
// The GUI colour tints everything, the background colour the backgrounds,
// the content colour text and images; all start opaque white.
void SetGUIColors(const ColorRGBA& color, const ColorRGBA& backgroundColor, const ColorRGBA& contentColor);
const ColorRGBA& GetGUIColor();
const ColorRGBA& GetGUIBackgroundColor();
const ColorRGBA& GetGUIContentColor();
