#pragma once
// The managed GUI style's bridge to its native cache: the managed records
// as the runtime lays them out (after the object header), read when a
// style applies itself to its cache.
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoIncludes.h"

struct MonoStyleAppearance {
  MonoObject header;
  MonoObject* background;
  ColorRGBA textColor;
  MonoObject* owner;
};

struct MonoRectInsets {
  MonoObject header;
  int left, right, top, bottom;
  MonoObject* owner;
};

struct MonoGUIStyle {
  MonoObject header;
  GUIStyle* cache;
  MonoString* name;
  MonoStyleAppearance* states[8];
  // border, padding, margin, overflow
  MonoRectInsets* insets[4];
  MonoObject* font;
  int imagePosition;
  int alignment;
  bool wordWrap;
  int textClipping;
  Vector2f contentOffset;
  Vector2f clipOffset;
  float fixedWidth;
  float fixedHeight;
  int fontSize;
  int fontStyle;
  bool stretchWidth;
  bool stretchHeight;
};

// The drawing calls' argument records (value types: no object header).
struct DrawArguments {
  MonoString* text;
  MonoObject* image;
  void* style;
  Rectf position;
};

struct DrawWithTextSelectionArguments {
  void* style;
  MonoString* text;
  MonoObject* image;
  Rectf position;
  int firstPos;
  int lastPos;
  ColorRGBA cursorColor;
  ColorRGBA selectionColor;
};

void GUIStyle_Init(MonoGUIStyle* self);
void GUIStyle_Cleanup(MonoGUIStyle* self);
void GUIStyle_Internal_ApplyToCache(MonoGUIStyle* self);
