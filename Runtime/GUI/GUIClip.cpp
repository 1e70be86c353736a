/*
 * Keeps the stack of GUI clip rectangles for one event. Begin seeds a root entry, and Push and Pop
 * nest entries; after each change, Apply moves the event's mouse position and delta into the top
 * entry's local space. On a repaint, Apply also loads the clip rect, the viewport and the
 * projection for that entry. SetMatrix stores the GUI matrix and its inverse, which Clip and
 * Unclip use with the top entry's local origin.
 */
#include "Runtime/GUI/GUIClip.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GUI/GUIClipRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Offset from an entry's physical origin to its local origin.
Vector2f LocalOrigin(const GUIClipEntry& e) {
  // The local origin is the physical corner plus the scroll offset, so scrolling by -10 draws
  // content 10 pixels further left.
  return Vector2f(e.physicalRect.x + e.scrollOffset.x, e.physicalRect.y + e.scrollOffset.y);
}

bool Contains(const Rectf& r, const Vector2f& p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

GUIClipState& GetGUIClipState() {
  static GUIClipState state;
  return state;
}

void GUIClipState::Begin(GUIInputEvent& event, int type) {
  m_AbsoluteMousePosition = Vector2f(event.mousePositionX, event.mousePositionY);
  m_AbsoluteLastMousePosition = m_AbsoluteMousePosition - Vector2f(event.deltaX, event.deltaY);
  m_Stack.clear();
  m_Matrix = Matrix4x4f::identity;
  m_InverseMatrix = Matrix4x4f::identity;
  GUIClipEntry root;
  // The root spans -10000 to 30000, and its scroll of 10000 puts the local origin at (0, 0), so
  // root-local coordinates equal absolute ones.
  root.physicalRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
  root.scrollOffset = Vector2f(10000.0f, 10000.0f);
  m_Stack.push_back(root);
  Apply(event, type);
}

void GUIClipState::End(int type) {
  const size_t count = m_Stack.size();
  // Only one entry, the root, should be left; events of the ignore and used types skip the balance
  // check.
  if (count != 1 && type != GUIInputEvent::kIgnore && type != GUIInputEvent::kUsed) {
    // An empty stack means more pops than pushes, and then there is nothing left to pop.
    if (count < 2) {
      ErrorString(
          "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced (type:" +
          std::to_string(type) + ")");
      return;
    }
    ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced (type:" +
                std::to_string(type) + ")");
  }
  // After a push-balance error, only the top entry is removed.
  if (!m_Stack.empty()) m_Stack.pop_back();
}

void GUIClipState::EndThroughException() { m_Stack.clear(); }

void GUIClipState::Push(GUIInputEvent& event, int type, const Rectf& screenRect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset) {
  if (m_Stack.empty()) {
    ErrorString("GUIClip pushing empty stack not allowed.");
    return;
  }
  const GUIClipEntry& top = m_Stack.back();
  const Vector2f origin = LocalOrigin(top);
  float x = screenRect.x + origin.x;
  float y = screenRect.y + origin.y;
  float right = x + screenRect.width;
  float bottom = y + screenRect.height;
  Vector2f scroll = scrollOffset;
  // Moving the left edge in also moves the scroll by the same amount, so the content stays where
  // it was asked for. Example: x = -20 against a parent at 0 gives x = 0 and scroll.x - 20, which
  // keeps the local origin at -20.
  if (x < top.physicalRect.x) {
    scroll.x += x - top.physicalRect.x;
    x = top.physicalRect.x;
  }
  if (y < top.physicalRect.y) {
    scroll.y += y - top.physicalRect.y;
    y = top.physicalRect.y;
  }
  right = std::min(right, top.physicalRect.GetXMax());
  bottom = std::min(bottom, top.physicalRect.GetYMax());
  GUIClipEntry entry;
  // Clamped to the parent. A rectangle wholly outside it gets zero width or height.
  entry.physicalRect = Rectf(x, y, std::max(right, x) - x, std::max(bottom, y) - y);
  entry.scrollOffset = scroll;
  // With a reset, the render offset is the new local origin plus renderOffset; otherwise it is
  // inherited from the parent.
  entry.renderOffset = resetOffset
                           ? Vector2f(x + scroll.x + renderOffset.x, y + scroll.y + renderOffset.y)
                           : top.renderOffset;
  m_Stack.push_back(entry);
  Apply(event, type);
}

void GUIClipState::Pop(GUIInputEvent& event, int type) {
  // The root may only be removed by End.
  if (m_Stack.size() <= 1) {
    ErrorString("Invalid GUIClip stack popping");
    return;
  }
  m_Stack.pop_back();
  Apply(event, type);
}

void GUIClipState::SetMatrix(GUIInputEvent& event, int type, const Matrix4x4f& matrix) {
  Matrix4x4f inverse;
  // Only an invertible matrix is accepted; a failure keeps the previous pair.
  if (!Matrix4x4f::Invert_Full(matrix, inverse)) {
    ErrorString(
        "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on "
        "Z-axis?");
    return;
  }
  m_Matrix = matrix;
  m_InverseMatrix = inverse;
  if (!m_Stack.empty()) Apply(event, type);
}

Vector2f GUIClipState::Clip(const Vector2f& absolute) const {
  if (m_Stack.empty()) return Vector2f();
  const Vector3f p = m_InverseMatrix.MultiplyPoint3(Vector3f(absolute.x, absolute.y, 0.0f));
  return Vector2f(p.x, p.y) - LocalOrigin(m_Stack.back());
}

Vector2f GUIClipState::Unclip(const Vector2f& local) const {
  if (m_Stack.empty()) return Vector2f();
  const Vector3f p = m_Matrix.MultiplyPoint3(Vector3f(local.x, local.y, 0.0f));
  return Vector2f(p.x, p.y) + LocalOrigin(m_Stack.back());
}

Rectf GUIClipState::Unclip(const Rectf& local) const {
  if (m_Stack.empty()) return Rectf();
  const Vector2f origin = LocalOrigin(m_Stack.back());
  return Rectf(local.x + origin.x, local.y + origin.y, local.width, local.height);
}

void GUIClipState::Apply(GUIInputEvent& event, int type) {
  const GUIClipEntry& e = m_Stack.back();
  const Vector2f mouse = Clip(m_AbsoluteMousePosition);
  event.mousePositionX = mouse.x;
  event.mousePositionY = mouse.y;
  const Vector3f inverse =
      m_InverseMatrix.MultiplyPoint3(Vector3f(m_AbsoluteMousePosition.x, m_AbsoluteMousePosition.y, 0.0f));
  // Clipping is enabled while the mouse, brought through the inverse matrix, lies inside the top
  // entry's physical rectangle.
  m_ClipEnabled = Contains(e.physicalRect, Vector2f(inverse.x, inverse.y));
  // Scroll-wheel events keep their delta as it came; the other events get the delta between the
  // two clipped positions.
  if (type != GUIInputEvent::kScrollWheel) {
    const Vector2f last = Clip(m_AbsoluteLastMousePosition);
    event.deltaX = mouse.x - last.x;
    event.deltaY = mouse.y - last.y;
  }
  // The physical rectangle expressed in local coordinates: its corner lies at minus the scroll
  // offset.
  m_VisibleRect = Rectf(-e.scrollOffset.x, -e.scrollOffset.y, e.physicalRect.width, e.physicalRect.height);
  if (type == GUIInputEvent::kRepaint && IsGfxDevice()) LoadRepaintDeviceState(e);
}

void GUIClipState::LoadRepaintDeviceState(const GUIClipEntry& e) {
  GfxDevice& device = GetGfxDevice();
  const ScreenManager* screen = GetScreenManagerPtr();
  const float W = screen ? static_cast<float>(screen->GetWidth()) : 0.0f;
  const float H = screen ? static_cast<float>(screen->GetHeight()) : 0.0f;
  // The entry's corner relative to its render offset, rounded to the nearest pixel.
  const float ix = std::floor(e.physicalRect.x - e.renderOffset.x + 0.5f);
  const float iy = std::floor(e.physicalRect.y - e.renderOffset.y + 0.5f);
  // The clip rect is set even when there is no screen size; the viewport and matrices are not.
  SetGUIClipRect(m_VisibleRect);
  if (W <= 0.0f || H <= 0.0f) return;
  Vector3f p;
  PerspectiveMultiplyPoint3(m_Matrix, Vector3f(ix, iy, 0.0f), p);
  SetViewportRectf(device, Rectf(0.0f, 0.0f, W, H));
  // The screen's pixels, with the entry's local origin moved onto its
  // place: a local point L lands on pixel (ix + scroll + L) under the
  // identity matrix. Written over the whole screen rather than the entry's
  // rounded size, so an entry without area still gets a finite projection.
  const Vector3f q = m_Matrix.MultiplyPoint3(Vector3f(-e.scrollOffset.x, -e.scrollOffset.y, 0.0f));
  Matrix4x4f projection;
  projection.SetOrtho(q.x, q.x + W, q.y + H, q.y, -1.0f, 100.0f);
  Matrix4x4f translation;
  translation.SetTranslate(Vector3f(p.x, p.y, 0.0f));
  projection *= translation;
  projection *= m_Matrix;
  if (device.UsesHalfTexelOffset() && W > 0.0f && H > 0.0f) {
    Matrix4x4f offset;
    // In clip space one pixel spans 2 / W, so this shifts by half a pixel, left and up.
    offset.SetTranslate(Vector3f(-1.0f / W, 1.0f / H, 0.0f));
    offset *= projection;
    projection = offset;
  }
  device.SetProjectionMatrix(projection);
  device.SetViewMatrix(Matrix4x4f::identity);
}
