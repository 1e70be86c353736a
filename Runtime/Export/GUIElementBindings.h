#pragma once
// The screen-element calls that belong to other classes' binding tables
// (GameObject, Component, Graphics); defined in GUIElementBindings.cpp.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

struct MonoObject;

MonoObject* GameObject_get_guiText(MonoObject* self);
MonoObject* GameObject_get_guiTexture(MonoObject* self);
MonoObject* GameObject_get_guiElement(MonoObject* self);
MonoObject* Component_get_guiText(MonoObject* self);

// The managed record, laid out as InternalDrawTextureArguments.
struct DrawTextureArguments {
  Rectf screenRect;
  MonoObject* texture;
  Rectf sourceRect;
  int leftBorder, rightBorder, topBorder, bottomBorder;
  ColorRGBA32 color;
  MonoObject* material;
};
void Graphics_DrawTexture(const DrawTextureArguments* arguments);
