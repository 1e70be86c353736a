#pragma once
// The GUI clip rectangle and the clip texture that applies it: the clip
// shaders sample a 16 x 16 texture, blank on its outermost ring, at texture
// coordinates generated from the drawn geometry through the clip texture
// matrix, which maps the clip rectangle onto the texture's inner part.
// Main thread.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Texture2D;

// The matrix taking GUI pixel coordinates to clip texture coordinates: the
// rectangle lands on 0.0625 .. 0.9375; the z row is zero with translation 1.
// A rectangle without area maps every point onto the blank ring, so nothing
// inside it draws.
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect);
// Stores the rectangle and, with a device, loads its matrix as the device's
// "_GUIClipTextureMatrix".
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();

// Makes the clip texture and publishes it as the global "_GUIClipTexture"
// once; again when the texture was destroyed. Needs a device.
void InitializeGUIClipTexture();
// Null before InitializeGUIClipTexture or after the texture went.
Texture2D* GetGUIClipTexture();
// Destroys the clip texture before its device goes; the next
// InitializeGUIClipTexture makes it again.
void CleanupGUIClipTexture();
