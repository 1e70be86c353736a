/*
 * Keeps the global enabled flag and the three GUI colours, and picks the style state to draw. A
 * state counts only when its background id resolves to a live Texture2D.
 */
#include "Runtime/GUI/GUIStyle.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

namespace {

bool gEnabled = true;
ColorRGBA gColor(1, 1, 1, 1), gBackgroundColor(1, 1, 1, 1), gContentColor(1, 1, 1, 1);

}  // namespace

bool GUIStyle::IsStateUsable(int state) const {
  // Only indices 0 to 7 are valid, and a background of 0 means none.
  if (state < 0 || state >= 8 || !m_States[state].background) return false;
  Object* object = PPtr<Object>(m_States[state].background).Deref();
  return object && object->IsDerivedFrom(ClassID(Texture2D));
}

int GUIStyle::GetStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const {
  // The on-states are the plain ones plus 4: base + 1 is hover, + 2 active, + 3 focused.
  const int base = on ? kOnNormal : kNormal;
  int candidate = -1;
  if (isHover && IsStateUsable(base + 1)) candidate = base + 1;
  // Keyboard focus overrides hover and falls back to the hover look without a focused background.
  // Active while hovered overrides both.
  if (hasKeyboardFocus) {
    if (IsStateUsable(base + 3))
      candidate = base + 3;
    else if (IsStateUsable(base + 1))
      candidate = base + 1;
  }
  if (isActive && isHover && IsStateUsable(base + 2)) candidate = base + 2;
  // A disabled "on" control still reaches onNormal through the final fallback when onNormal is
  // usable.
  if (!gEnabled) candidate = kNormal;
  // An off control gets kNormal even when kNormal has no usable background.
  if (!on) return candidate != -1 && IsStateUsable(candidate) ? candidate : kNormal;
  if (candidate != -1 && IsStateUsable(candidate) && gEnabled) return candidate;
  return IsStateUsable(kOnNormal) ? kOnNormal : kNormal;
}

bool GetGUIEnabled() { return gEnabled; }
void SetGUIEnabled(bool enabled) { gEnabled = enabled; }

void SetGUIColors(const ColorRGBA& color, const ColorRGBA& backgroundColor, const ColorRGBA& contentColor) {
  gColor = color;
  gBackgroundColor = backgroundColor;
  gContentColor = contentColor;
}
const ColorRGBA& GetGUIColor() { return gColor; }
const ColorRGBA& GetGUIBackgroundColor() { return gBackgroundColor; }
const ColorRGBA& GetGUIContentColor() { return gContentColor; }
