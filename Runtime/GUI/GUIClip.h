#pragma once
// The GUI's stack of clip rectangles: groups, scroll views and windows push
// a rectangle with a scroll offset, and everything drawn or hit-tested
// inside works in coordinates local to it and is clipped to it. The stack
// also holds the GUI matrix (applied to all GUI drawing) and its inverse,
// the current event's absolute mouse position and whether the mouse lies
// inside the top rectangle. Each push, pop and matrix change rewrites the
// event's mouse position and delta into the new local space and, for a
// repaint, loads the projection, viewport and clip rectangle that put local
// coordinates on the right screen pixels. Main thread.
#include <vector>

#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct GUIClipEntry {
  // Clipped, in absolute GUI coordinates (before the GUI matrix).
  Rectf physicalRect;
  // Added to local coordinates to reach physicalRect's origin; includes the
  // part of the pushed rectangle cut off at the left and top.
  Vector2f scrollOffset;
  // Subtracted from physicalRect's origin for the repaint projection.
  Vector2f renderOffset;
};

class GUIClipState {
 public:
  // Starts a script's GUI pass: the root entry (local = absolute
  // coordinates), the identity matrix, the event's mouse as the absolute one.
  void Begin(GUIInputEvent& event, int type);
  // Closes the pass; an unbalanced stack is reported unless the event was
  // ignored or used, and one entry is removed.
  void End(int type);
  // After a script's GUI code threw: empties the stack silently.
  void EndThroughException();

  void Push(GUIInputEvent& event, int type, const Rectf& screenRect, const Vector2f& scrollOffset,
            const Vector2f& renderOffset, bool resetOffset);
  void Pop(GUIInputEvent& event, int type);

  // A matrix without an inverse is refused and the previous one kept.
  void SetMatrix(GUIInputEvent& event, int type, const Matrix4x4f& matrix);
  const Matrix4x4f& GetMatrix() const { return m_Matrix; }

  // Absolute to local coordinates of the top entry and back; zero with an
  // empty stack. The rectangle form ignores the GUI matrix.
  Vector2f Clip(const Vector2f& absolute) const;
  Vector2f Unclip(const Vector2f& local) const;
  Rectf Unclip(const Rectf& local) const;

  const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
  bool GetEnabled() const { return m_ClipEnabled; }
  const Rectf& GetVisibleRect() const { return m_VisibleRect; }
  const std::vector<GUIClipEntry>& GetStack() const { return m_Stack; }

 private:
  void Apply(GUIInputEvent& event, int type);
  void LoadRepaintDeviceState(const GUIClipEntry& entry);

  std::vector<GUIClipEntry> m_Stack;
  Matrix4x4f m_Matrix = Matrix4x4f::identity;
  Matrix4x4f m_InverseMatrix = Matrix4x4f::identity;
  Vector2f m_AbsoluteMousePosition;
  Vector2f m_AbsoluteLastMousePosition;
  Rectf m_VisibleRect;
  bool m_ClipEnabled = false;
};

// The one clip stack.
GUIClipState& GetGUIClipState();
